#include "platform/assert.h"

#include <cstdio>
#include <cstdlib>

namespace engine::detail {

// stderr only: the check may fail on the audio thread, where the log must not be written.
void assertFailed(const char* condition, const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: %s (check failed: %s)\n", file, line, message, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace engine::detail
