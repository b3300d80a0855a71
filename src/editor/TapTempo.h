// Tap tempo: the tempo and the beat's phase of a song from a level maker tapping
// along with it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace Vorlo {

struct TapTempo {
    /// Taps used at most: the last ones, so a drifting start is forgotten.
    static constexpr size_t kWindow = 16;
    /// Taps needed before there is a tempo.
    static constexpr size_t kMinTaps = 4;
    /// A pause this long (seconds) starts a new series of taps (a missed tap at the
    /// slowest tempo is a pause of two beats, which stays well under it).
    static constexpr double kRestart = 3.0;

    struct Result {
        float bpm = 0;
        /// Seconds per beat.
        double beat = 0;
        /// Where in the beat the taps fall, in [0, beat): the beats lie at
        /// phase + k · beat on the taps' clock.
        double phase = 0;
    };
    /// Adds a tap at `time`, dropping the series when the pause before it is too long
    /// or time went back (the song started again).
    static void Add(std::vector<double>& taps, double time);
    /// The tempo and phase of the taps, or nothing with fewer than kMinTaps.
    static std::optional<Result> Estimate(const std::vector<double>& taps);
    /// The level offset (milliseconds) that puts the beat grid on the taps: of the beats
    /// at the phase, the one nearest to `currentMs`, never before the song's start.
    static int32_t OffsetNear(const Result& r, int32_t currentMs);
};

}  // namespace Vorlo
