// The effects a level scene places on its floors (each a registered component kind,
// see EffectKinds.cpp). Each does its one thing in doEffect(); the fields are the
// scene's settings.
#pragma once

#include "fx/ffxBase.h"
#include "platform/math.h"
#include "platform/tween.h"

#include <string>
#include <vector>

// --- Camera
class ffxBgColor : public ffxBase {
public:
    engine::Color color = engine::Color::black();
    void doEffect() override;
};
class ffxCamInst : public ffxBase {
public:
    void doEffect() override;
};
class ffxCamMove : public ffxBase {
public:
    bool follow = true;
    void doEffect() override;
};
class ffxCamRestore : public ffxBase {
public:
    void doEffect() override;
};
class ffxCamSetParams : public ffxBase {
public:
    float size = 5, tweenDuration = 0;
    bool isPulsing = true, isMoving = true;
    void doEffect() override;
};
class ffxCamShake : public ffxBase {
public:
    float strength = 0.3f, duration = 0.5f;
    void doEffect() override;
    engine::Tween tween;
};
class ffxJerkCam : public ffxBase {
public:
    float size = 5;
    bool shouldSkewAngle = false;
    void doEffect() override;
};
class ffxPulseMag : public ffxBase {
public:
    float pulsemag = 0.2f;
    bool justOnce = false;
    float oldPulseMag = 0;
    /// Seconds a justOnce magnitude lasts.
    static constexpr float JustOnceSeconds = 0.03f;
    void doEffect() override;
};
class ffxSetOffset : public ffxBase {
public:
    float xoffset = 0, yoffset = 0;
    void doEffect() override;
};

// --- Flash overlay
enum class ffxFlashStyle { Flash = 0, Reverse = 1, StayBlack = 2, Kill = 3 };
class ffxFlash : public ffxBase {
public:
    ffxFlashStyle flashstyle = ffxFlashStyle::Flash;
    float timeInCrotchets = 1;
    engine::Color color = engine::Color::white();
    void doEffect() override;
};

// --- Scenery objects
class ffxFadeIn : public ffxBase {
public:
    engine::GameObject* objFade = nullptr;
    float time = 1, value = 1;
    void doEffect() override;
};
class ffxFlashSprite : public ffxBase {
public:
    engine::GameObject* objFade = nullptr;
    float time = 1;
    void doEffect() override;
};
class ffxHueSpriteTween : public ffxBase {
public:
    engine::GameObject* spriteObject = nullptr;
    engine::Color color = engine::Color::white();
    float time = 1;
    void doEffect() override;
};
class ffxSpriteRotate : public ffxBase {
public:
    engine::GameObject* spriteObject = nullptr;
    /// x and y turn the picture out of the screen: drawn as a squash by their cosine.
    float angleX = 0, angleY = 0, angleZ = 0;
    float time = 1;
    void doEffect() override;
};
class ffxSpriteScale : public ffxBase {
public:
    engine::GameObject* spriteObject = nullptr;
    engine::Vec2 scale{1, 1};
    float time = 1;
    void doEffect() override;
};
class ffxScriptEnable : public ffxBase {
public:
    engine::GameObject* path = nullptr;
    bool enable = true;
    void doEffect() override;
};

// --- Play state
class ffxSetMenuPhase : public ffxBase {
public:
    int phase = 0;
    void doEffect() override;
};
class ffxSpeed : public ffxBase {
public:
    float speed = 1;
    void doEffect() override;
};
/// Runs named actions of the fixed action list (EffectActions).
class ffxCallFunction : public ffxBase {
public:
    std::vector<std::string> actions;
    void doEffect() override;
};
/// Marks the intro's locked floor; does nothing.
class scrIntroFloorLock : public ffxBase {};

/// The named actions ffxCallFunction may run.
namespace EffectActions {
const std::vector<std::string>& Names();
/// Runs one; false for an unknown name.
bool Run(std::string_view name, ffxBase& caller);
}  // namespace EffectActions

/// Tweens the opacity of every sprite and diced sprite on `root` and below to `alpha`
/// over `seconds` (from `from` when given), activating each object that has one.
void FadeSpritesBelow(engine::GameObject& root, float alpha, float seconds, float from = -1);
