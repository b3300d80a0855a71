// The calibration scene's small parts: the marker dropped at each press, the line
// that points at the average press, and the slowly turning ring.
#pragma once

#include "platform/object.h"
#include "platform/tween.h"

namespace engine {
class Sprite;
}

/// A marker at the place of one press. It lands big and pale and settles.
class scrCalibrax : public engine::Cloneable<scrCalibrax> {
public:
    /// The offset of a press at orbit angle `anglerad` at `bpm` (see CalibrationMeasurement).
    static float GetOffset(double anglerad, float bpm);

    void awake() override;
    void start() override;
};

/// The line from the centre towards the average press position.
class scrCalibrationLine : public engine::Component {
public:
    /// The scene's line, or null.
    static scrCalibrationLine* instance;
    engine::Sprite* sprite = nullptr;
    /// Angle of the average press on the orbit (radians, clockwise from up).
    float avgangleoffset = 0;

    void awake() override;
    void onDestroy() override;
    void update() override;
    /// Shows the hidden line, fading it in from transparent over 0.6 s.
    void FadeIn();
};

/// Turns slowly clockwise at a steady pace, whatever the frame rate.
class scrCalibrationRing : public engine::Component {
public:
    /// Half a degree per frame at 60 frames a second.
    static constexpr float DegreesPerSecond = 30.f;
    void update() override;
};
