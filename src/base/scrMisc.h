// Angle and timing conventions, the judgment of a press, and small shared helpers.
//
// Orbit angles are radians, 0 pointing up, π/2 pointing right; the point at angle a
// and distance r is (sin a · r, cos a · r), so a growing angle turns clockwise.
// One beat lasts 60 / bpm seconds and the orbiting planet turns π · speed per beat.
// Everything here computes in single precision with the fixed constants below, so
// that stored angles and times match across the game exactly.
#pragma once

#include "base/GameConstants.h"
#include "platform/math.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace engine {
class GameObject;
class RectTransform;
}

class scrMisc {
public:
    static constexpr float TWO_PI = 6.2831855f;
    static constexpr float PI = 3.1415927f;
    static constexpr float HALF_PI = 1.5707964f;
    static constexpr float RAD2DEG = 57.29578f;
    static constexpr float DEG2RAD = 0.017453292f;

    /// The platform the game runs on (set by the first play scene).
    static inline Platform platform = Platform::Windows;

    // --- Angle and time conversions
    /// Remainder of x by m in [0, m) for positive m, also for negative x.
    static float mod(float x, float m);
    /// Integer remainder in [0, m) for positive m.
    static int ModInt(int x, int m);
    /// mod(startangle + increment, 2π).
    static float incrementAngle(float startangle, float increment);
    /// Unsigned smaller angle between two angles that each lie within one turn.
    static float getAcuteAngle(float x, float y);
    /// The smaller angle between x and y is below margin (strict).
    static bool isAcuteDiffInMargin(float x, float y, float margin);
    /// |x − y| < margin, without wrap-around (for continuous orbit angles).
    static bool isDiffInMargin(double x, double y, double margin);
    /// mod(y − x, 2π) < π.
    static bool IsFirstAngleOnLeft(float x, float y);
    /// Angle travelled from entry to exit in the orbit direction, in [0, 2π).
    static float GetAngleMoved(float entryAngle, float exitAngle, bool isCW);
    /// Seconds needed to travel from entry to exit at that speed and tempo.
    static float GetTimeBetweenAngles(float entryAngle, float exitAngle, float speed, float bpm, bool isCW);
    /// (60 / bpmOverSpeed) · mod(angle, 2π) / π.
    static float AngleToTime(float angle, float bpmOverSpeed);
    /// Radians travelled in `time` wall-clock seconds at that tempo, speed and pitch.
    static float TimeToAngle(float time, float bpmTimesSpeed, float conductorPitch);
    /// Seconds per beat.
    static float bpm2crotchet(float bpm);
    /// (sin angle · radius, cos angle · radius).
    static engine::Vec2 getVectorFromAngle(float angle, float radius);
    static float getXFromAngleAndRadius(float angle, float radius);
    static float getYFromAngleAndRadius(float angle, float radius);
    /// Linear remap of `from` from one range to another.
    static float Remap(float from, float fromMin, float fromMax, float toMin, float toMax);

    // --- Judgment
    /// Judgment of a press at orbit angle `hitangle` when the ideal exit angle is `refangle`.
    static HitMargin GetHitMargin(float hitangle, float refangle, bool isCW, float bpmTimesSpeed, float conductorPitch);

    /// Which minimum time of the hit windows.
    enum class Window { Counted, Perfect, Pure };
    /// The minimum time of a window for the platform in use (mobile set when IsMobile,
    /// desktop set otherwise), raised to HITMARGIN_ABSOLUTE_MINIMUM_SECONDS. The play
    /// loop's acceptance window uses the counted one, so it agrees with GetHitMargin.
    static float MinimumSeconds(Window window);

    // --- Platform and input queries
    /// True when judging as on a phone: on the desktop only with KrC.forceMobile.
    /// Logs "isMobile: true" each time it answers true.
    static bool IsMobile();
    static bool MobileDeviceNeedsToGoToCalibration() { return true; }
    /// This build never runs in a web-browser player.
    static bool IsWeb() { return false; }
    /// None of the four arrow keys went down in this frame.
    static bool InputNoArrows();
    /// A collider of the layer "Floor" overlaps the point.
    static bool IsFloorHere(float x, float y);
    /// Vibrates for that long when GCS.d_vibrate is set.
    static void Vibrate(int milliseconds);

    /// Services of later layers that the queries above call. Thin stand-in: the input
    /// layer, the 2D overlap query, the device layer and the controller's caption
    /// install these; unset ones answer "no arrow pressed", "no floor" and do nothing.
    struct Services {
        std::function<bool()> anyArrowKeyDown;
        std::function<bool(float x, float y)> floorAt;
        std::function<void(int milliseconds)> vibrate;
        std::function<void(std::string_view text)> writeStatus;
    };
    static Services& services();

    // --- Random numbers
    /// Uniform integer from 0 to max inclusive.
    static int GetRandInt(int max);
    /// Draws GetRandInt(max) until the result differs from `current`; 0 (with a log line) when max ≤ 0.
    static int GetNewRandInt(int max, int current);
    /// Reseeds the generator (tests use it for repeatable draws).
    static void SetRandomSeed(uint32_t seed);

    // --- Small display utilities
    /// Local rotation about the view axis := rotation degrees.
    static void Rotate2D(engine::GameObject& object, float rotation);
    /// Local rotation := −rotation (clockwise).
    static void Rotate2DCW(engine::GameObject& object, float rotation);
    /// World rotation := −rotation.
    static void RotateWorld2DCW(engine::GameObject& object, float rotation);
    /// Local scale := (scale, scale).
    static void ScaleSymmetric2D(engine::GameObject& object, float scale);
    static engine::Color SetAlpha(engine::Color colour, float alpha) { return colour.withAlpha(alpha); }
    static engine::Vec2 setX(engine::Vec2 v, float x) { return {x, v.y}; }
    static engine::Vec2 setY(engine::Vec2 v, float y) { return {v.x, y}; }
    /// The vector or number with `amount` added; the result is echoed to the status caption.
    static engine::Vec2 incrementX(engine::Vec2 v, float amount);
    static engine::Vec2 incrementY(engine::Vec2 v, float amount);
    static float incrementFloat(float value, float amount);
    static int setInt(int value);
    /// Writes into the controller's caption, only in debug mode.
    static void WriteFloatToStatus(float value);
    static void WriteStringToStatus(std::string_view text);
    /// Replace one coordinate of an object's world position.
    static void PositionX(engine::GameObject& object, float x);
    static void PositionY(engine::GameObject& object, float y);
    /// Replace one coordinate of a UI element's anchored position.
    static void AnchorPosX(engine::RectTransform& element, float x);
    static void AnchorPosY(engine::RectTransform& element, float y);
    /// Any vector with a depth (the camera's positions): `z` replaced, or `amount`
    /// added to it and the result echoed to the status caption.
    template <class V>
    static V setZ(V v, float z) {
        v.z = z;
        return v;
    }
    template <class V>
    static V incrementZ(V v, float amount) {
        v.z += amount;
        WriteFloatToStatus(v.z);
        return v;
    }

    // --- The colour an object is drawn in (its sprite, else its UI graphic, else its
    // text); objects with none are left alone.
    /// Its opacity := 0 / 1.
    static void Disappear(engine::GameObject& object);
    static void Appear(engine::GameObject& object);
    /// Shows it white at `startalpha`, then after `delay` s fades to its own colour at
    /// full opacity over 0.5 s (in-out quadratic); `shouldscale` also shrinks it from
    /// (5, 5) back to its scale over 0.5 s. The tweens take 0.5 s whatever `duration`.
    static void FadeIn(engine::GameObject& object, float delay, float duration, float startalpha, bool shouldscale);
    /// Fades it to opacity 0 over 0.5 s (in-out quadratic); `shouldscale` also grows it
    /// to (5, 5). `delay` and `duration` do not change the timing.
    static void FadeOut(engine::GameObject& object, float delay, float duration, bool shouldscale);
};
