#include "platform/server_clock.h"

#include <algorithm>

namespace engine {
namespace {
// A run of late events this long and this many, with none on time between them, is
// a server clock drifting back from ours rather than a stalled frame.
constexpr int64_t kLateRunMs = 1000;
constexpr int kLateRunEvents = 16;
// The first events may reach the host late (the window opens before the loop pumps):
// the estimate counts as settled, and an early event as a jump, only once it has held
// within a few milliseconds over this many events and this long.
constexpr double kSettleSlack = 0.002;
constexpr int kSettleEvents = 8;
constexpr int64_t kSettleMs = 1000;
// The server truncates to whole milliseconds: its event happened on average half a
// millisecond after the time it names.
constexpr double kHalfMillisecond = 0.0005;
}  // namespace

int64_t ServerClockMap::unwrap(uint32_t serverMs) {
    if (!lastServerMs_) {
        lastServerMs_ = serverMs;
    } else {
        // The step since the last event, read as signed: small steps back (events of
        // different kinds arrive slightly out of order) stay small.
        const auto step = int32_t(serverMs - uint32_t(*lastServerMs_));
        *lastServerMs_ += step;
    }
    return *lastServerMs_;
}

void ServerClockMap::observe(uint32_t serverMs, double seen) {
    if (!trusted_) return;
    const int64_t ms = unwrap(serverMs);
    const double diff = seen - double(ms) / 1000.0;
    if (!offset_ || (!settled_ && diff < *offset_ - kSettleSlack)) {
        offset_ = diff;
        heldSinceMs_ = ms;
        heldEvents_ = 0;
        lateRun_ = 0;
        return;
    }
    if (!settled_ && ++heldEvents_ >= kSettleEvents && ms - heldSinceMs_ >= kSettleMs) settled_ = true;
    if (diff < *offset_ - kJump) {
        // Only reachable once settled: earlier, a lower difference just lowers the estimate.
        trusted_ = false;
        return;
    }
    if (diff > *offset_ + kJump) {
        if (lateRun_ == 0) lateSinceMs_ = ms;
        ++lateRun_;
        if (lateRun_ >= kLateRunEvents && ms - lateSinceMs_ >= kLateRunMs) trusted_ = false;
        return;
    }
    lateRun_ = 0;
    offset_ = std::min(*offset_, diff);
}

double ServerClockMap::stamp(uint32_t serverMs, double seen) {
    observe(serverMs, seen);
    if (!trusted_ || !offset_) return seen;
    const double mapped = double(*lastServerMs_) / 1000.0 + *offset_ + kHalfMillisecond;
    return std::min(mapped, seen);
}

}  // namespace engine
