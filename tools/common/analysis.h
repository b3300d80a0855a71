// Measurements the content tools make on rendered sound: level statistics and onsets.
#pragma once

#include "common/audio_io.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace tools {

/// Level figures of a whole clip, over all channels.
struct LevelStats {
    double peak = 0.0;       ///< largest |sample|
    double rms = 0.0;        ///< root mean square over all samples
    double dcOffset = 0.0;   ///< largest per-channel mean
    size_t clipped = 0;      ///< samples at or beyond full scale (|x| >= 32767/32768)

    /// Peak in dBFS (-inf for silence).
    double peakDb() const;
    /// RMS in dBFS (-inf for silence).
    double rmsDb() const;
};

LevelStats measureLevels(const Audio& audio);

/// Converts a linear amplitude to dBFS and back.
double toDb(double amplitude);
double fromDb(double db);

/// First frame at which any channel exceeds `threshold` in magnitude; nothing for a clip that
/// never does. With silence before a sound this is where the sound starts.
std::optional<size_t> firstAbove(const Audio& audio, double threshold);

/// Finds the onset of a percussive attack near `expected` (frames) in a mono signal of one
/// instrument that may still carry the tail of its previous note: the first frame within
/// +-`radius` where the short-time energy jumps well above the level just before it, walked
/// back to the first sample that leaves that level. Nothing when no attack stands out.
std::optional<size_t> transientOnset(const std::vector<float>& mono, size_t expected, size_t radius);

/// Lag (frames, b relative to a) that best lines up `b` with `a` around frame `centre`,
/// searched within +-`maxLag`. Used to show that an encoded file is not shifted.
long bestLag(const std::vector<float>& a, const std::vector<float>& b, size_t centre, long maxLag);

/// Mixes all channels into one.
std::vector<float> mixToMono(const Audio& audio);

}  // namespace tools
