// A bounded single-producer single-consumer queue, lock-free and allocation-free
// after construction (the main thread sends commands to the audio thread with it).
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

namespace engine {

template <class T>
class SpscQueue {
public:
    /// Holds up to `capacity` items (rounded up to a power of two).
    explicit SpscQueue(size_t capacity) {
        size_t n = 2;
        while (n < capacity) n *= 2;
        items_.resize(n);
        mask_ = n - 1;
    }

    /// Producer side: false when full (the item is not queued).
    bool push(const T& item) {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) > mask_) return false;
        items_[tail & mask_] = item;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    /// Consumer side: false when empty.
    bool pop(T& out) {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        out = items_[head & mask_];
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

    size_t capacity() const { return mask_ + 1; }

private:
    std::vector<T> items_;
    size_t mask_ = 0;
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace engine
