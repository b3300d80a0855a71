/*
 * Computes the length of a beat and tests it against the limits that Refusal quotes to the user.
 */
#include "level/TempoRange.h"

#include <fmt/format.h>

#include <cmath>

namespace Vorlo {

// 120 bpm at speed 2 gives 60 / 120 / 2 = 0.25 seconds; a negative tempo gives a negative beat,
// which IsPlayable refuses.
float TempoRange::SecondsPerBeat(float bpm, float speed) { return 60.f / bpm / speed; }

bool TempoRange::IsPlayable(float bpm, float speed) {
    const float spb = SecondsPerBeat(bpm, speed);
    // NaN fails both comparisons; an infinite beat fails the upper one.
    return std::isfinite(spb) && spb >= kMinSecondsPerBeat && spb <= kMaxSecondsPerBeat;
}

std::string TempoRange::Refusal(const std::string& key) {
    return fmt::format("\"{}\" must give a beat of {:g} to {:g} seconds ({:g} to {:g} bpm)", key, double(kMinSecondsPerBeat),
                       double(kMaxSecondsPerBeat), double(kMinBpm), double(kMaxBpm));
}

}  // namespace Vorlo
