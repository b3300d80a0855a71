/*
 * Replaces the global operator new and delete with malloc and free, counting a thread's
 * allocations while an AllocCounter lives on it. Each counter keeps the running total from its
 * construction and reports the difference, so counters can nest.
 */
#include "alloc_counter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local uint64_t t_allocations = 0;
thread_local int t_counting = 0;

void* allocate(std::size_t n) {
    if (t_counting > 0) ++t_allocations;
    // malloc(0) may return null without having failed; asking for one byte makes null mean only
    // failure.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

AllocCounter::AllocCounter() : start_(t_allocations) { ++t_counting; }
AllocCounter::~AllocCounter() { --t_counting; }
uint64_t AllocCounter::allocations() const { return t_allocations - start_; }

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (t_counting > 0) ++t_allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    if (t_counting > 0) ++t_allocations;
    return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
