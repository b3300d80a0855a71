/*
 * Remembers the times of admitted flashes in a small ring and scales a change down once three of
 * them lie within the last second. For an overlay, colour and opacity are first turned into a
 * luminance change, and the answer then multiplies the opacity. All callers share one state, so
 * Reset clears the count for everyone but keeps the setting.
 */
#include "fx/FlashLimiter.h"

#include "platform/time.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct State {
    bool enabled = false;
    std::array<double, FlashLimiter::MaxPerSecond> times{};  // the last admitted flashes
    int count = 0;                                          // how many of `times` are set
    int next = 0;
};
State state;

double now() { return engine::Time::unscaledTime; }

float linear(float c) {
    c = std::clamp(c, 0.f, 1.f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

}  // namespace

void FlashLimiter::SetEnabled(bool on) { state.enabled = on; }
bool FlashLimiter::Enabled() { return state.enabled; }
void FlashLimiter::Reset() {
    const bool on = state.enabled;
    state = {};
    state.enabled = on;
}

float FlashLimiter::Luminance(engine::Color c) {
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float FlashLimiter::ChangeOf(engine::Color overlay) {
    const float l = Luminance(overlay);
    return std::clamp(overlay.a, 0.f, 1.f) * std::max(l, 1 - l);
}

int FlashLimiter::RecentFlashes() {
    int n = 0;
    for (int i = 0; i < state.count; ++i) n += now() - state.times[size_t(i)] < 1.0;
    return n;
}

float FlashLimiter::Admit(float change, float share) {
    // The negated comparisons also return 1 for NaN. With three recent flashes, a change of 0.5
    // gets 0.09 / 0.5 = 0.18, and this softened change is not counted.
    if (!state.enabled || !(change >= LuminanceStep) || !(share > ScreenShare)) return 1;
    if (RecentFlashes() < MaxPerSecond) {
        state.times[size_t(state.next)] = now();
        state.next = (state.next + 1) % MaxPerSecond;
        state.count = std::min(state.count + 1, MaxPerSecond);
        return 1;
    }
    // Just below a flash.
    return LuminanceStep * 0.9f / change;
}

engine::Color FlashLimiter::AdmitOverlay(engine::Color overlay, float share) {
    overlay.a *= Admit(ChangeOf(overlay), share);
    return overlay;
}
