// Counting allocator: every heap allocation of the program, counted while
// `t_counting` is set. It replaces the global operator new and delete, so include
// it in exactly one file of a benchmark program. VORLO_BENCH_TRAP_ALLOC=1 traps on
// the first counted allocation, to find it under a debugger.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {
thread_local bool t_counting = false;
thread_local uint64_t t_allocations = 0;
void* allocate(std::size_t n) {
    if (t_counting) {
        ++t_allocations;
        if (std::getenv("VORLO_BENCH_TRAP_ALLOC")) __builtin_trap();
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace
void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
