/*
 * Suggests a new input offset from the median of a player's timing errors.
 */
#include "core/OffsetAdvice.h"

#include "core/OffsetRule.h"

#include <algorithm>

double OffsetAdvice::Median(std::vector<double> errors) {
    if (errors.empty()) return 0;
    const size_t mid = errors.size() / 2;
    std::nth_element(errors.begin(), errors.begin() + long(mid), errors.end());
    const double upper = errors[mid];
    if (errors.size() % 2 == 1) return upper;
    // nth_element leaves nothing larger before mid, so that half's maximum is the other middle
    // value: 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5.
    const double lower = *std::max_element(errors.begin(), errors.begin() + long(mid));
    return (lower + upper) / 2;
}

std::optional<float> OffsetAdvice::Adjustment(const std::vector<double>& errors, float offset) {
    if (int(errors.size()) < kMinPresses) return std::nullopt;
    const float moved = OffsetRule::Moved(offset, float(Median(errors)));
    if (moved == OffsetRule::Limited(offset)) return std::nullopt;
    return moved - offset;
}
