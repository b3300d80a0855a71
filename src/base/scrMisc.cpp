/*
 * Converts between orbit angles and seconds, judges presses with those conversions, and offers
 * helpers for random draws, object transforms and debug captions. GetHitMargin reduces two angles
 * to one signed error in degrees and compares it with three windows, each the larger of a fixed
 * angle and a minimum time turned into an angle. Arrow keys, floor queries, vibration and captions
 * go through function slots that are tested for being set before they are called.
 */
#include "base/scrMisc.h"

#include "base/KrConstants.h"
#include "platform/log.h"
#include "platform/object.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Seeded from the system on first use. GetRandInt and GetNewRandInt draw from this one generator,
// so SetRandomSeed fixes the sequence of both.
std::mt19937& generator() {
    static std::mt19937 g{std::random_device{}()};
    return g;
}

}  // namespace

// fmod keeps the sign of x, so m is added and the sum folded again: mod(-1, 4) is fmod(-1 + 4, 4)
// = 3, and mod(5, 4) is fmod(1 + 4, 4) = 1.
float scrMisc::mod(float x, float m) { return std::fmod(std::fmod(x, m) + m, m); }

int scrMisc::ModInt(int x, int m) { return ((x % m) + m) % m; }

float scrMisc::incrementAngle(float startangle, float increment) { return mod(startangle + increment, TWO_PI); }

float scrMisc::getAcuteAngle(float x, float y) {
    float d = std::fabs(x - y);
    // For 6.2 and 0.1 the direct difference is 6.1, so the way across zero, about 0.18, wins.
    return mod(std::min(d, TWO_PI - d), TWO_PI);
}

bool scrMisc::isAcuteDiffInMargin(float x, float y, float margin) {
    float d = std::fabs(x - y);
    return std::min(d, TWO_PI - d) < margin;
}

bool scrMisc::isDiffInMargin(double x, double y, double margin) { return std::fabs(x - y) < margin; }

bool scrMisc::IsFirstAngleOnLeft(float x, float y) { return mod(y - x, TWO_PI) < PI; }

float scrMisc::GetAngleMoved(float entryAngle, float exitAngle, bool isCW) {
    // The sign is flipped before wrapping: from 0 to π/2 is π/2 clockwise but 3π/2 the other way.
    // Equal angles give 0, not a full turn.
    return mod((exitAngle - entryAngle) * (isCW ? 1.f : -1.f), TWO_PI);
}

float scrMisc::GetTimeBetweenAngles(float entryAngle, float exitAngle, float speed, float bpm, bool isCW) {
    // Half a turn is one beat: at 120 bpm and speed 1, an angle of π takes 60 / 120 = 0.5 s.
    return (60.f / bpm / speed) * GetAngleMoved(entryAngle, exitAngle, isCW) / PI;
}

float scrMisc::AngleToTime(float angle, float bpmOverSpeed) { return (60.f / bpmOverSpeed) * mod(angle, TWO_PI) / PI; }

float scrMisc::TimeToAngle(float time, float bpmTimesSpeed, float conductorPitch) {
    // Unlike AngleToTime this does not wrap, so a long time gives more than one turn. At 150 bpm
    // and pitch 1, 0.04 s is 0.1π, or 18 degrees.
    return time * conductorPitch * PI / (60.f / bpmTimesSpeed);
}

float scrMisc::bpm2crotchet(float bpm) { return 60.f / bpm; }

engine::Vec2 scrMisc::getVectorFromAngle(float angle, float radius) {
    return {std::sin(angle) * radius, std::cos(angle) * radius};
}

float scrMisc::getXFromAngleAndRadius(float angle, float radius) { return std::sin(angle) * radius; }

float scrMisc::getYFromAngleAndRadius(float angle, float radius) { return std::cos(angle) * radius; }

float scrMisc::Remap(float from, float fromMin, float fromMax, float toMin, float toMax) {
    // Nothing is clamped, so a value outside the source range lands outside the target range.
    // fromMin and fromMax must differ.
    return (from - fromMin) / (fromMax - fromMin) * (toMax - toMin) + toMin;
}

float scrMisc::MinimumSeconds(Window window) {
    // IsMobile is asked before each read, as the judgment has always done.
    float t = 0;
    switch (window) {
        case Window::Counted:
            t = IsMobile() ? GCS::HITMARGIN_MINIMUM_SECONDS_MOBILE : GCS::HITMARGIN_MINIMUM_SECONDS;
            break;
        case Window::Perfect:
            t = IsMobile() ? GCS::HITMARGIN_PERFECT_MINIMUM_SECONDS_MOBILE : GCS::HITMARGIN_PERFECT_MINIMUM_SECONDS;
            break;
        case Window::Pure:
            t = IsMobile() ? GCS::HITMARGIN_PURE_MINIMUM_SECONDS_MOBILE : GCS::HITMARGIN_PURE_MINIMUM_SECONDS;
            break;
    }
    // The floor comes last, so it holds for both platform sets: with the start values, the desktop
    // pure time of 0.02 s becomes 0.025 s.
    return std::max(t, GCS::HITMARGIN_ABSOLUTE_MINIMUM_SECONDS);
}

HitMargin scrMisc::GetHitMargin(float hitangle, float refangle, bool isCW, float bpmTimesSpeed, float conductorPitch) {
    float acute = getAcuteAngle(hitangle, refangle);
    // Clockwise with the ideal at 90 degrees, a press at 80 gives side 1 and direction -1, so d =
    // -10; a press at 100 wraps to 350, giving side -1 and d = 10.
    float side = mod(refangle - hitangle, TWO_PI) < PI ? 1.f : -1.f;
    float direction = isCW ? -1.f : 1.f;
    // Negative: the press came before the ideal angle (early); positive: late.
    float d = direction * side * acute * RAD2DEG;

    // The time part takes over at fast tempos. With the desktop start values and pitch 1, 0.04 s
    // is 18 degrees at 150 bpm, so 60 stands, but 72 degrees at 600 bpm.
    float counted = std::max(GCS::HITMARGIN_COUNTED,
                             TimeToAngle(MinimumSeconds(Window::Counted), bpmTimesSpeed, conductorPitch) * RAD2DEG);
    float perfect = std::max(GCS::HITMARGIN_PERFECT,
                             TimeToAngle(MinimumSeconds(Window::Perfect), bpmTimesSpeed, conductorPitch) * RAD2DEG);
    float pure = std::max(GCS::HITMARGIN_PURE,
                          TimeToAngle(MinimumSeconds(Window::Pure), bpmTimesSpeed, conductorPitch) * RAD2DEG);

    // Strict tests in this order: an error exactly on a late threshold gets the better
    // judgment, exactly on an early one the worse.
    if (d > counted) return HitMargin::TooLate;
    if (d > perfect) return HitMargin::VeryLate;
    if (d > pure) return HitMargin::LatePerfect;
    // With windows of 60, 45 and 30, d = 30 is Perfect while d = -30 falls through to
    // EarlyPerfect.
    if (d > -pure) return HitMargin::Perfect;
    if (d > -perfect) return HitMargin::EarlyPerfect;
    if (d > -counted) return HitMargin::VeryEarly;
    return HitMargin::TooEarly;
}

bool scrMisc::IsMobile() {
    // GetHitMargin gets here once per window, so each judged press logs three lines while
    // forceMobile is on.
    bool mobile = KrC::forceMobile();
    if (mobile) engine::log::info("isMobile: true");
    return mobile;
}

scrMisc::Services& scrMisc::services() {
    static Services s;
    return s;
}

bool scrMisc::InputNoArrows() {
    auto& f = services().anyArrowKeyDown;
    return !(f && f());
}

bool scrMisc::IsFloorHere(float x, float y) {
    auto& f = services().floorAt;
    return f && f(x, y);
}

void scrMisc::Vibrate(int milliseconds) {
    if (!GCS::d_vibrate) return;
    if (auto& f = services().vibrate) f(milliseconds);
}

int scrMisc::GetRandInt(int max) {
    // The distribution requires its lower bound not to exceed the upper one, so a negative max
    // must not reach it.
    if (max <= 0) return 0;
    return std::uniform_int_distribution<int>(0, max)(generator());
}

int scrMisc::GetNewRandInt(int max, int current) {
    if (max <= 0) {
        engine::log::info("tried to get a different int when max was zero :/");
        return 0;
    }
    int r;
    // With max at least 1 there are two or more candidates, so a differing one exists. A current
    // outside 0 to max matches nothing and the first draw stands.
    do r = GetRandInt(max);
    while (r == current);
    return r;
}

void scrMisc::SetRandomSeed(uint32_t seed) { generator().seed(seed); }

void scrMisc::Rotate2D(engine::GameObject& object, float rotation) { object.localRotation = rotation; }

void scrMisc::Rotate2DCW(engine::GameObject& object, float rotation) { object.localRotation = -rotation; }

void scrMisc::RotateWorld2DCW(engine::GameObject& object, float rotation) { object.setRotation(-rotation); }

void scrMisc::ScaleSymmetric2D(engine::GameObject& object, float scale) { object.localScale = {scale, scale}; }

// v is a copy, so the caller has to store the returned vector for the change to take effect.
engine::Vec2 scrMisc::incrementX(engine::Vec2 v, float amount) {
    v.x += amount;
    WriteFloatToStatus(v.x);
    return v;
}

engine::Vec2 scrMisc::incrementY(engine::Vec2 v, float amount) {
    v.y += amount;
    WriteFloatToStatus(v.y);
    return v;
}

float scrMisc::incrementFloat(float value, float amount) {
    value += amount;
    WriteFloatToStatus(value);
    return value;
}

int scrMisc::setInt(int value) {
    WriteFloatToStatus(float(value));
    return value;
}

void scrMisc::WriteFloatToStatus(float value) {
    // Testing here spares the formatting outside debug mode; WriteStringToStatus tests again
    // because it can be called directly.
    if (KrC::debug()) WriteStringToStatus(fmt::format("{}", value));
}

void scrMisc::WriteStringToStatus(std::string_view text) {
    if (!KrC::debug()) return;
    if (auto& f = services().writeStatus) f(text);
}

void scrMisc::PositionX(engine::GameObject& object, float x) {
    // The current position is read first so that y can be written back unchanged.
    engine::Vec2 p = object.position();
    object.setPosition({x, p.y});
}

void scrMisc::PositionY(engine::GameObject& object, float y) {
    engine::Vec2 p = object.position();
    object.setPosition({p.x, y});
}
