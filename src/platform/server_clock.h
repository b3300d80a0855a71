// Maps the times a display server puts on its events (whole milliseconds on the
// server's clock) onto the host clock.
//
// The offset between the two clocks is estimated as the running minimum of
// (time the host saw an event - the server's time of it): every event reaches the
// host a little after the server stamped it, so the smallest difference is the
// closest to the true offset. A server time then maps to server + offset, moved to
// the middle of its millisecond (the server truncates), and never later than the
// moment the host saw the event.
//
// A server whose clock is not the host's monotonic clock shows itself by the
// estimate jumping: once the estimate has settled, an event far earlier than it
// allows (the server clock stepped forward) or, for a whole second, every event far later (it
// stepped back or runs slow). From then on the map is not trusted and every event
// keeps the time the host saw it.
#pragma once

#include <cstdint>
#include <optional>

namespace engine {

class ServerClockMap {
public:
    /// A jump of the estimate beyond this (seconds) means the clocks are not the same.
    static constexpr double kJump = 0.050;

    /// Learns from an event the server stamped `serverMs` that the host saw at host
    /// time `seen` (seconds), and returns the host time of that event: the mapped
    /// server time, or `seen` when the map is not trusted.
    double stamp(uint32_t serverMs, double seen);
    /// Learns from an event without asking for its stamp.
    void observe(uint32_t serverMs, double seen);

    /// Whether server times are used (false after a jump).
    bool trusted() const { return trusted_; }
    /// The current estimate of (host time - server time), seconds; empty before the first event.
    std::optional<double> offset() const { return offset_; }

private:
    /// Server milliseconds without the 32-bit wrap (the server's counter wraps every 49.7 days).
    int64_t unwrap(uint32_t serverMs);

    std::optional<double> offset_;
    std::optional<int64_t> lastServerMs_;
    bool trusted_ = true;
    // Until settled, the estimate may fall freely (see kSettleEvents).
    bool settled_ = false;
    int64_t heldSinceMs_ = 0;
    int heldEvents_ = 0;
    // Events in a row seen later than offset + kJump: how many, since which server time.
    int lateRun_ = 0;
    int64_t lateSinceMs_ = 0;
};

}  // namespace engine
