// Scenery that reacts to the music without any level events: on-beat pulses,
// colour, opacity and picture changes; volume trackers that follow one bin of the
// spectrum; parallax layers; swinging lanterns; and the jitter that shakes any
// object. The on-beat components tag their object "Beat" so the conductor's beat
// reaches them.
#pragma once

#include "core/VorloBase.h"
#include "platform/math.h"
#include "platform/render/sprite.h"

#include <vector>

/// Base of the on-beat components: joins the beat and calls OnBeat().
class OnBeatComponent : public VorloBase {
public:
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void awake() override;
    virtual void OnBeat() = 0;

protected:
    engine::Sprite* sprite() const { return gameObject().getComponent<engine::Sprite>(); }
};

class scrPulseOnBeat : public OnBeatComponent {
public:
    engine::Vec2 startingscale{1, 1};
    float pulsewidth = 1.2f, time = 0.3f;
    void start() override { startingscale = gameObject().localScale; }
    void OnBeat() override;
};

class scrColorChangeOnBeat : public OnBeatComponent {
public:
    std::vector<engine::Color> arrcolors;
    int currcolor = 0;
    void OnBeat() override;
};

class scrOpacityChangeOnBeat : public OnBeatComponent {
public:
    std::vector<float> arrOpacity;
    int counter = 0;
    void OnBeat() override;
};

class scrFlipOnBeat : public OnBeatComponent {
public:
    std::vector<engine::SpriteArt> sprites;
    int counter = 0;
    void OnBeat() override;
};

class scrOnBeatColor : public OnBeatComponent {
public:
    engine::Color colorOn = engine::Color::white(), colorOff = engine::Color::clear();
    float transitionDuration = 0.3f;
    void OnBeat() override;
};

class scrOnSpecificBeat : public VorloBase {
public:
    float timetotrigger = 0;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
};

/// The natural log of a spectrum level, floored so silence gives a finite value.
float FlooredLog(float level);

class scrVolumeTrackerScale : public VorloBase {
public:
    int freq = 20;
    float minmultiplier = 1, maxmultiplier = 1.5f;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void awake() override { remembered_ = gameObject().localScale; }
    void update() override;

private:
    engine::Vec2 remembered_{1, 1};
};

class scrVolumeTrackerFade : public VorloBase {
public:
    int freq = 20;
    float minmultiplier = 1, maxmultiplier = 1.2f;
    float orifade = 1;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
    void update() override;
};

class scrParallax : public VorloBase {
public:
    engine::Vec2 posCamAtStart{};
    bool relativeToCamera = false, dontalter_x = false, dontalter_y = false;
    float multiplier_x = 0.5f, multiplier_y = 0.5f;
    engine::Vec2 startpos{};
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    int updateOrder() const override { return 500; }
    void start() override;
    void lateUpdate() override;
    void SetNewStartPosition(engine::Vec2 p) { startpos = p; }
};

class scrLanternShake : public VorloBase {
public:
    float swingoffsetpct = 0;
    double c = 0;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
    void update() override;
};

class scrThingShake : public VorloBase {
public:
    float thingJitterTime = 0, thingJitterAmountX = 20, thingJitterAmountY = 20;
    float saveThingX = 0, saveThingY = 0;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void activateThingJitter(int jitterCount, float jitterAmount);
    void activateThingJitter(float duration, float amountX, float amountY);
    void StopShake();
    void update() override;
};

class scrBackgroundSizeFollowCamera : public VorloBase {
public:
    float startObjScale = 1.1f, startCamScale = 5;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
    void update() override;
};

class scrBGCamNoRotate : public VorloBase {
public:
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    int updateOrder() const override { return 500; }
    void lateUpdate() override;
};

/// Share of the game camera's view an object's sprite covers (0 without either).
float ScreenShareOf(const engine::GameObject& o);
/// The colour a sprite may change to on a beat, through the flash limiter.
engine::Color LimitedColourChange(const engine::Component& c, engine::Color from, engine::Color to);

/// A random number in [0, 1) from the run's generator (deterministic headless runs).
float DecorationRandom();
