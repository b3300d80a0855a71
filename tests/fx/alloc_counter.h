// Counts heap allocations made on this thread while an AllocCounter is alive (the
// test program's operator new reports to it).
#pragma once

#include <cstdint>

class AllocCounter {
public:
    AllocCounter();
    ~AllocCounter();
    AllocCounter(const AllocCounter&) = delete;
    AllocCounter& operator=(const AllocCounter&) = delete;
    /// Allocations since construction.
    uint64_t allocations() const;

private:
    uint64_t start_;
};
