// The rule of the input and visual offsets, with one owner: a change lands on the
// hundredth of a second and within ±1 s. The play keys ([ and ]), the settings
// entries and the adjustment offered after a run all go through it
// (scrConductor::MoveInputOffset and MoveVisualOffset).
#pragma once

namespace OffsetRule {

inline constexpr float kMin = -1.0f;
inline constexpr float kMax = 1.0f;
/// One press of [ or ], or of an entry's arrow.
inline constexpr float kStep = 0.01f;

/// `value` limited to kMin..kMax; a value that is not a number reads as 0.
float Limited(float value);
/// `value` moved by `delta` seconds, on the hundredths (steps never drift), within
/// kMin..kMax.
float Moved(float value, float delta);

}  // namespace OffsetRule
