// Checks for programmer errors: a call the engine cannot honour, such as a voice slot
// or a generator id that is not one of its own. In debug builds and in the tests'
// builds a failed check stops the program with its message; in a release build the
// check is left out and the call is ignored, so a player's game goes on.
//
//   VORLO_ASSERT(slot >= 0 && slot < count, "Mixer: a command for a voice slot it does not have");
//   if (slot < 0 || slot >= count) return;  // release builds stay safe
#pragma once

#if !defined(NDEBUG) || defined(VORLO_TEST_BUILD)
#define VORLO_ASSERTS 1
#else
#define VORLO_ASSERTS 0
#endif

namespace engine::detail {
/// Writes the failed check to stderr and aborts.
[[noreturn]] void assertFailed(const char* condition, const char* message, const char* file, int line);
}  // namespace engine::detail

#if VORLO_ASSERTS
#define VORLO_ASSERT(cond, msg) \
    ((cond) ? static_cast<void>(0) : ::engine::detail::assertFailed(#cond, msg, __FILE__, __LINE__))
#else
// Not evaluated, but its names still count as used.
#define VORLO_ASSERT(cond, msg) static_cast<void>(sizeof(!(cond)))
#endif
