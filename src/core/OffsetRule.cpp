// The offsets' rule, and the conductor's routines that change an offset by it.
#include "core/OffsetRule.h"

#include "core/scrConductor.h"

#include <algorithm>
#include <cmath>

float OffsetRule::Limited(float value) {
    if (!std::isfinite(value)) return std::isnan(value) ? 0.0f : value > 0 ? kMax : kMin;
    return std::clamp(value, kMin, kMax);
}

float OffsetRule::Moved(float value, float delta) {
    const float moved = std::round((Limited(value) + delta) * 100.f) / 100.f;
    return Limited(moved);
}

namespace {
// Moves `field` by the rule; saves and says so only when it changed.
template <class Save>
bool move(float& field, float delta, Save save) {
    const float next = OffsetRule::Moved(field, delta);
    if (next == field) return false;
    field = next;
    save(next);
    return true;
}
}  // namespace

bool scrConductor::MoveInputOffset(float delta) { return move(calibration_i, delta, [this](float v) { SaveOffset(v); }); }

bool scrConductor::MoveVisualOffset(float delta) { return move(calibration_v, delta, [this](float v) { SaveVisualOffset(v); }); }

void scrConductor::ReduceOffset() { MoveInputOffset(-OffsetRule::kStep); }
void scrConductor::IncreaseOffset() { MoveInputOffset(OffsetRule::kStep); }
void scrConductor::ReduceVisualOffset() { MoveVisualOffset(-OffsetRule::kStep); }
void scrConductor::IncreaseVisualOffset() { MoveVisualOffset(OffsetRule::kStep); }
