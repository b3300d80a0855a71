// The input offset a run suggests: after at least kMinPresses accepted presses (a
// press outside the acceptance window is left out), the median of their signed
// timing errors, applied through the offsets' one rule (OffsetRule).
#pragma once

#include <optional>
#include <vector>

namespace OffsetAdvice {

/// Fewer accepted presses than this say nothing reliable.
inline constexpr int kMinPresses = 16;

/// The median of `errors` (seconds; the middle pair's mean for an even count).
double Median(std::vector<double> errors);

/// Seconds by which accepting the advice moves `offset` (the rule's rounding and
/// limits applied); nothing when the run had too few presses or the offset would
/// stay as it is.
std::optional<float> Adjustment(const std::vector<double>& errors, float offset);

}  // namespace OffsetAdvice
