// Acceptance and judgment of one press, from one signed timing error.
//
// A press is measured once, as the signed angle between the orbit and the ideal exit
// angle in the direction of travel (negative: early), without wrapping: orbit angles
// are continuous, so a press two beats early reads −360°, not 0°. That one number
// decides both whether the press is accepted and how it is judged, with the same
// thresholds GetHitMargin computes for the tempo, so the two can never disagree:
// an accepted press is never TooEarly or TooLate, a rejected one always is.
//
// The window is the counted threshold; in perfect-only mode the perfect threshold.
// It never reaches the late-miss point half a turn past the exit angle, so at any
// tempo a late press is refused (and the run fails) in that order, never the
// reverse.
#pragma once

#include "base/GameConstants.h"

struct HitWindow {
    /// Widest acceptance, in degrees: the window closes a tenth of a beat (18° at
    /// speed 1) before the late miss, so the rounding of a floor's entry time in
    /// single precision can never let the miss come first.
    static constexpr double kMaxAcceptDegrees = 162.0;
    /// Range of a custom counted margin (the difficulty setting): from a hair-thin
    /// window up to the widest acceptance.
    static constexpr float kMinCountedDegrees = 6.f;
    static constexpr float kMaxCountedDegrees = float(kMaxAcceptDegrees);
    /// `degrees` brought into that range.
    static float ClampCountedMargin(float degrees);

    float counted = 60, perfect = 45, pure = 30;  ///< judgment thresholds, degrees
    double accept = 60;                           ///< acceptance half-width, degrees

    /// The thresholds for a tempo (bpm × speed) and song pitch, with the process's
    /// margins (GCS) and minimum times (scrMisc::MinimumSeconds).
    static HitWindow For(float bpmTimesSpeed, float pitch, bool perfectOnly = GCS::perfectOnlyMode);

    /// Signed error in degrees of a press at orbit angle `angle` (radians) against
    /// `target`: positive when late in the direction of travel.
    static double SignedErrorDegrees(double angle, double target, bool isCW);

    /// The press is accepted: |error| below the window (strict).
    bool Accepts(double errorDegrees) const;
    /// The judgment of a press with this error.
    HitMargin Judge(double errorDegrees) const;
};
