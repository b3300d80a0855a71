// The tempos a level may have: the one rule the file reader, `vorlo check`, the level
// scenes and the editor share, so that no floor time, crotchet or entry time can
// overflow or stand still.
#pragma once

#include <string>

namespace Vorlo {

struct TempoRange {
    /// Shortest and longest beat, seconds (60,000 and 0.1 bpm).
    static constexpr float kMinSecondsPerBeat = 0.001f;
    static constexpr float kMaxSecondsPerBeat = 600.f;
    static constexpr float kMinBpm = 60.f / kMaxSecondsPerBeat;
    static constexpr float kMaxBpm = 60.f / kMinSecondsPerBeat;

    /// Seconds per beat at `bpm` with the speed multiplier `speed`, computed in float
    /// as the song clock and the floor times compute it: 60 / bpm / speed.
    static float SecondsPerBeat(float bpm, float speed = 1.f);

    /// The beat at `bpm` and `speed` is finite and from 0.001 to 600 seconds.
    static bool IsPlayable(float bpm, float speed = 1.f);

    /// The multiplier a SetSpeed to `newBpm` gives on a level of `levelBpm`.
    static float SpeedOf(float newBpm, float levelBpm) { return newBpm / levelBpm; }

    /// The reader's message for a refused tempo under `key`: "\"bpm\" must be …".
    static std::string Refusal(const std::string& key);
};

}  // namespace Vorlo
