/*
 * Computes easing curves and translates between curves and their names. evaluate() handles the
 * ends itself and picks a formula for the values between them. Name lookup reduces both the table
 * and the input to one plain spelling before comparing. The table's order ties the parts together,
 * since a name's index is used as the value of Ease.
 */
#include "platform/ease.h"

#include <array>
#include <cmath>
#include <string>

namespace engine {
namespace {

constexpr float kHalfPi = 1.5707963267948966f;
constexpr float kPiF = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

float outBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// The three shapes of a power curve.
float inPow(float t, float p) { return std::pow(t, p); }
// The in curve turned half a circle: 1 - inPow(1 - t, p).
float outPow(float t, float p) { return 1 - std::pow(1 - t, p); }
float inOutPow(float t, float p) {
    return t < 0.5f ? std::pow(2 * t, p) / 2 : 1 - std::pow(-2 * t + 2, p) / 2;
}

// Must stay in the order of Ease, because easeName and easeFromName convert between index and
// value directly.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InElastic", "OutElastic", "InOutElastic",
    "InBack", "OutBack", "InOutBack",
    "InBounce", "OutBounce", "InOutBounce",
};

// Lower case without separators; long family names shortened ("quadratic" -> "quad").
std::string normalise(std::string_view name) {
    std::string s;
    for (char c : name) {
        if (c == ' ' || c == '-' || c == '_') continue;
        s += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    static constexpr std::pair<std::string_view, std::string_view> kLong[] = {
        {"quadratic", "quad"}, {"cubical", "cubic"}, {"quartic", "quart"}, {"quintic", "quint"},
        {"exponential", "expo"}, {"circular", "circ"}, {"sinusoidal", "sine"},
    };
    for (auto [longName, shortName] : kLong) {
        size_t at = s.find(longName);
        // A long name is replaced only at the end: "In_Out-Exponential" becomes "inoutexponential"
        // and then "inoutexpo".
        if (at != std::string::npos && at + longName.size() == s.size()) {
            s.replace(at, longName.size(), shortName);
            break;
        }
    }
    return s;
}

}  // namespace

// Input outside 0..1 is held to the ends, but results between them may leave that range: OutBack
// at 0.5 is about 1.088 and InBack about -0.088.
float evaluate(Ease ease, float t) {
    if (!(t > 0)) return 0;  // also catches NaN
    // Also makes the ends exact: the InExpo formula alone would give 2^-10, about 0.001, at 0.
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kHalfPi);
        case Ease::OutSine: return std::sin(t * kHalfPi);
        case Ease::InOutSine: return -(std::cos(kPiF * t) - 1) / 2;
        case Ease::InQuad: return inPow(t, 2);
        case Ease::OutQuad: return outPow(t, 2);
        case Ease::InOutQuad: return inOutPow(t, 2);
        case Ease::InCubic: return inPow(t, 3);
        case Ease::OutCubic: return outPow(t, 3);
        case Ease::InOutCubic: return inOutPow(t, 3);
        case Ease::InQuart: return inPow(t, 4);
        case Ease::OutQuart: return outPow(t, 4);
        case Ease::InOutQuart: return inOutPow(t, 4);
        case Ease::InQuint: return inPow(t, 5);
        case Ease::OutQuint: return outPow(t, 5);
        case Ease::InOutQuint: return inOutPow(t, 5);
        case Ease::InExpo: return std::pow(2.f, 10 * t - 10);
        case Ease::OutExpo: return 1 - std::pow(2.f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.f, 20 * t - 10) / 2 : (2 - std::pow(2.f, -20 * t + 10)) / 2;
        // The roots in the Circ curves need t within 0..1, which the checks above ensure.
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
        case Ease::InElastic:
            // The offset 10.75 makes the sine -1 at t = 1, so the curve arrives at exactly 1
            // there.
            return -std::pow(2.f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPiF / 3));
        case Ease::OutElastic:
            return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPiF / 3)) + 1;
        case Ease::InOutElastic: {
            // At t = 0.5 the angle is -1.125 * c, a quarter turn back, so both halves give 0.5 and
            // join without a jump.
            const float c = 2 * kPiF / 4.5f;
            return t < 0.5f ? -(std::pow(2.f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2
                            : (std::pow(2.f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c)) / 2 + 1;
        }
        case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            float u = t - 1;
            return 1 + (kBack + 1) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack:
            return t < 0.5f ? (4 * t * t * ((kBackInOut + 1) * 2 * t - kBackInOut)) / 2
                            : ((2 * t - 2) * (2 * t - 2) * ((kBackInOut + 1) * (t * 2 - 2) + kBackInOut) + 2) / 2;
        // The bounce played backwards and upside down; InOutBounce fits one of each into half the
        // range, so t = 0.25 gives (1 - 0.765625) / 2, about 0.117.
        case Ease::InBounce: return 1 - outBounce(1 - t);
        case Ease::OutBounce: return outBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    }
    // Reached by a value that is no named Ease, which then acts as Linear.
    return t;
}

std::optional<Ease> easeFromName(std::string_view name) {
    // Built on the first call and kept, so later lookups normalise just the input.
    static const std::array<std::string, kEaseCount> keys = [] {
        std::array<std::string, kEaseCount> k;
        for (int i = 0; i < kEaseCount; ++i) k[size_t(i)] = normalise(kNames[size_t(i)]);
        return k;
    }();
    std::string key = normalise(name);
    // Input that is empty or holds nothing but separators ends here.
    if (key.empty()) return std::nullopt;
    for (int i = 0; i < kEaseCount; ++i)
        if (keys[size_t(i)] == key) return Ease(i);
    return std::nullopt;
}

std::string_view easeName(Ease ease) {
    int i = int(ease);
    // An Ease outside the table is named "Linear", matching what evaluate does with it. The view
    // points at a literal, so it stays valid.
    return i >= 0 && i < kEaseCount ? kNames[size_t(i)] : std::string_view("Linear");
}

}  // namespace engine
