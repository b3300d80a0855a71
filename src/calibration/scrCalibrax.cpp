#include "calibration/scrCalibrax.h"

#include "calibration/CalibrationMeasurement.h"
#include "core/Pausing.h"
#include "platform/audio/audio_engine.h"
#include "platform/render/sprite.h"
#include "platform/time.h"

#include <cmath>

float scrCalibrax::GetOffset(double anglerad, float bpm) { return CalibrationMeasurement::GetOffset(anglerad, bpm); }

// A scene entered from a paused run runs at full speed with its sound.
void scrCalibrax::awake() { Pausing::Set(false); }

void scrCalibrax::start() {
    engine::GameObject& o = gameObject();
    auto* sprite = o.getComponent<engine::Sprite>();
    o.localScale = {5, 5};
    auto seq = engine::tween::sequence(&o);
    seq.append(engine::tween::scale(o, 1.f, 0.5, "InOutQuad"));
    if (sprite) {
        const engine::Color own = sprite->color;
        sprite->color = engine::Color::white().withAlpha(0.5f);
        seq.join(engine::tween::to([sprite] { return sprite->color; }, [sprite](engine::Color c) { sprite->color = c; },
                                   own, 0.5, "InOutQuad", &o));
    }
}

scrCalibrationLine* scrCalibrationLine::instance = nullptr;

void scrCalibrationLine::awake() {
    instance = this;
    sprite = gameObject().getComponent<engine::Sprite>();
}

void scrCalibrationLine::onDestroy() {
    if (instance == this) instance = nullptr;
}

void scrCalibrationLine::update() {
    // Orbit angles turn clockwise from up; object rotation is counter-clockwise.
    gameObject().localRotation = -avgangleoffset * 57.29578f;
}

void scrCalibrationLine::FadeIn() {
    if (!sprite || sprite->enabled) return;
    sprite->enabled = true;
    sprite->color.a = 0;
    engine::Sprite* s = sprite;
    engine::tween::to([s] { return s->color.a; }, [s](float a) { s->color.a = a; }, 1.f, 0.6, "Linear", &gameObject());
}

void scrCalibrationRing::update() {
    // By time, not by frame: a fixed step per frame spins four times as fast at 240 Hz.
    // Kept within one turn so the angle never loses precision in a long stay.
    float r = gameObject().localRotation - DegreesPerSecond * float(engine::Time::deltaTime);
    gameObject().localRotation = std::fmod(r, 360.f);
}
