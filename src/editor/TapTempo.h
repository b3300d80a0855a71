// Tap tempo: the tempo of a song from a level maker tapping along with it.
#pragma once

#include <optional>
#include <vector>

namespace Vorlo {

struct TapTempo {
    /// Taps used at most: the last ones, so a drifting start is forgotten.
    static constexpr size_t kWindow = 16;
    /// Taps needed before there is a tempo.
    static constexpr size_t kMinTaps = 4;
    /// A pause this long (seconds) starts a new series of taps.
    static constexpr double kRestart = 2.0;

    struct Result {
        float bpm = 0;
        /// Phase of the taps: the time (seconds, in the taps' clock) of the beat nearest
        /// to 0 that the taps fall on, from a least-squares line through them.
        double phase = 0;
    };
    /// Adds a tap at `time`, dropping the series when the pause before it is too long.
    static void Add(std::vector<double>& taps, double time);
    /// The tempo of the last taps, or nothing with fewer than kMinTaps.
    static std::optional<Result> Estimate(const std::vector<double>& taps);
};

}  // namespace Vorlo
