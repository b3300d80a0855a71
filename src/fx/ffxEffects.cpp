/*
 * Carries out the floor effects: each doEffect() applies its component's settings to the camera,
 * the flash overlay, a scenery object or the controller. An effect whose camera or object pointer
 * is null does nothing. Gradual changes are handed to tweens that go on after doEffect() returns,
 * so their callbacks hold pointers to what they change instead of reading the effect's fields.
 * Named actions go through one table, which both the list of names and the lookup read.
 */
#include "fx/ffxEffects.h"

#include "core/scrController.h"
#include "core/scrPlanet.h"
#include "fx/scrCamera.h"
#include "fx/scrFlash.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/render/diced_sprite.h"
#include "platform/render/sprite.h"
#include "platform/tween_path.h"

#include <cmath>

namespace {

engine::Vec2 chosenPlanet(const ffxBase& e) {
    scrController* c = e.controller();
    if (c && c->chosenplanet) return c->chosenplanet->gameObject().position();
    return {};
}

// The camera turn: the object's rotation, its target and start all at `degrees`.
void setCameraTurn(scrCamera& cam, float degrees) {
    cam.gameObject().localRotation = degrees;
    cam.rot = cam.torot = cam.fromrot = degrees;
}

// Squash of a turn out of the screen; never quite flat, so the picture stays findable.
float squash(float degrees) {
    // 60 degrees gives 0.5 and 120 gives -0.5, which mirrors the picture. At 89.9 the cosine,
    // about 0.0017, is raised to 0.01 with its sign kept.
    float c = std::cos(degrees * engine::kDeg2Rad);
    return std::abs(c) < 0.01f ? std::copysign(0.01f, c == 0 ? 1.f : c) : c;
}

// The base scale and out-of-screen turn of an object that ffxSpriteRotate turns.
class SquashTurn : public engine::Component {
public:
    // The scale from before the first turn. apply() multiplies from it each time, so repeated
    // calls do not compound the squash.
    engine::Vec2 baseScale{1, 1};
    float x = 0, y = 0;
    // The axes cross over: a turn about y narrows the width, and a turn about x the height.
    void apply() { gameObject().localScale = {baseScale.x * squash(y), baseScale.y * squash(x)}; }
};

}  // namespace

// --- Camera

void ffxBgColor::doEffect() {
    if (!cam || !cam->Bgcamstatic) return;
    cam->Bgcamstatic->backgroundColor = color;
    cam->staticColourHeld = true;
}

void ffxCamInst::doEffect() {
    if (cam) cam->ViewObjectInstant(chosenPlanet(*this), false);
}

void ffxCamMove::doEffect() {
    if (cam) cam->SetMoveTweening(follow);
}

void ffxCamRestore::doEffect() {
    if (!cam) return;
    cam->isPulsing = true;
    cam->SetMoveTweening(true);
    setCameraTurn(*cam, 0);
    if (cam->BGcam) cam->BGcam->grayscale = false, cam->BGcam->blur.enabled = false;
    if (cam->Bgcamstatic) cam->Bgcamstatic->grayscale = false;
}

void ffxCamSetParams::doEffect() {
    if (!cam) return;
    cam->isPulsing = isPulsing;
    cam->SetMoveTweening(isMoving);
    // A duration of 0 writes the size directly, with no tween.
    if (tweenDuration != 0) cam->setCamSizeSmooth(size, tweenDuration);
    else cam->camsizenormal = size;
}

void ffxCamShake::doEffect() {
    if (!cam) return;
    // The previous shake ends first, since it would go on writing the same offset; the offset is
    // then zeroed so the new shake does not start from a leftover one.
    tween.kill();
    scrCamera* c = cam;
    c->shake = {};
    tween = engine::tween::shake([c] { return engine::Vec2{c->shake.x, c->shake.y}; },
                                 [c](engine::Vec2 v) { c->shake.x = v.x, c->shake.y = v.y; }, duration,
                                 {strength, strength}, 10, 90, true, &c->gameObject());
}

void ffxJerkCam::doEffect() {
    if (!cam) return;
    cam->isPulsing = false;
    cam->SetMoveTweening(false);
    cam->setCamSizeInstant(size);
    // With the default size the camera starts at 5 and drifts to 4.7.
    cam->setCamSizeLerp(size, size - 0.3f, 1);
    cam->ViewObjectInstant(chosenPlanet(*this), false);
    if (shouldSkewAngle) cam->SetRotAngleLerp(2.5f, 5, 1);
    if (cam->BGcam) cam->BGcam->grayscale = true;
}

namespace {
// One restore of the pulse magnitude may be waiting per camera: a second firing
// before it runs keeps the value from before the first.
struct PulseRestore {
    scrCamera* camera = nullptr;
    float value = 0;
    int token = 0;
};
// Shared by all ffxPulseMag components, because effects on different floors can change the same
// camera.
PulseRestore pulseRestore;
}  // namespace

void ffxPulseMag::doEffect() {
    if (!cam) return;
    cam->isPulsing = true;
    const bool waiting = pulseRestore.camera == cam && pulseRestore.token != 0;
    // If the magnitude was 0.1 and a waiting firing has made it 0.2, this one still remembers 0.1,
    // so the temporary value is never taken for the original.
    oldPulseMag = waiting ? pulseRestore.value : cam->pulsemagnitude;
    cam->pulsemagnitude = pulsemag;
    if (!justOnce) {
        // Emptying the record also cancels the waiting call: it finds a null camera and returns.
        if (waiting) pulseRestore = {};  // the new value stays
        return;
    }
    // While a restore waits, a new firing raises the token, say from 1 to 2. The earlier call then
    // finds a mismatch, and the magnitude lasts the full time from the later firing.
    const int token = pulseRestore.token + 1;
    pulseRestore = {cam, oldPulseMag, token};
    scrCamera* c = cam;
    engine::tween::delayedCall(JustOnceSeconds, [c, token] {
        if (pulseRestore.camera != c || pulseRestore.token != token) return;
        c->pulsemagnitude = pulseRestore.value;
        pulseRestore = {};
    }, &c->gameObject());
}

void ffxSetOffset::doEffect() {
    if (!cam) return;
    cam->SetYOffset(yoffset);
    cam->SetXOffset(xoffset);
}

// --- Flash overlay

void ffxFlash::doEffect() {
    // The color matters only to Flash and Reverse, and timeInCrotchets only to Reverse.
    switch (flashstyle) {
        case ffxFlashStyle::Flash: scrFlash::Flash(color, -1); break;
        case ffxFlashStyle::Reverse: scrFlash::FlashReverse(color, timeInCrotchets); break;
        case ffxFlashStyle::StayBlack: scrFlash::FlashBlackStay(); break;
        case ffxFlashStyle::Kill: scrFlash::FlashKill(); break;
    }
}

// --- Scenery objects

void FadeSpritesBelow(engine::GameObject& root, float alpha, float seconds, float from) {
    ForEachBelow(root, [&](engine::GameObject& o) {
        for (engine::Sprite* s : o.getComponents<engine::Sprite>()) {
            o.setActive(true);
            // A negative value, the default, fades from the current opacity; ffxFlashSprite passes
            // 1 to jump to opaque before fading to 0.
            if (from >= 0) s->color.a = from;
            engine::tween::to([s] { return s->color.a; }, [s](float a) { s->color.a = a; }, alpha, seconds,
                              engine::tween::kDefaultEase, &o)
                .setId(s);
        }
        for (engine::DicedSprite* d : o.getComponents<engine::DicedSprite>()) {
            o.setActive(true);
            if (from >= 0) d->tint.a = from;
            engine::tween::fade(*d, alpha, seconds);
        }
    });
    // Direct children become active even without a sprite; deeper objects without one keep their
    // state.
    for (engine::GameObject* child : root.children()) child->setActive(true);
}

void ffxFadeIn::doEffect() {
    if (!objFade) return;
    objFade->setActive(true);
    FadeSpritesBelow(*objFade, value, time);
}

void ffxFlashSprite::doEffect() {
    if (!objFade) return;
    objFade->setActive(true);
    FadeSpritesBelow(*objFade, 0, time, 1);
}

void ffxHueSpriteTween::doEffect() {
    if (!spriteObject) return;
    spriteObject->setActive(true);
    // The whole color is tweened, alpha included, so the sprite's opacity also moves to the
    // setting's. Diced sprites are left alone.
    const engine::Color to = color;
    ForEachBelow(*spriteObject, [&](engine::GameObject& o) {
        for (engine::Sprite* s : o.getComponents<engine::Sprite>()) {
            o.setActive(true);
            engine::tween::to([s] { return s->color; }, [s](engine::Color c) { s->color = c; }, to, time,
                              engine::tween::kDefaultEase, &o)
                .setId(s);
        }
    });
    for (engine::GameObject* child : spriteObject->children()) child->setActive(true);
}

void ffxSpriteRotate::doEffect() {
    if (!spriteObject) return;
    spriteObject->setActive(true);
    engine::GameObject* o = spriteObject;
    // The component stays on the object, so a later firing continues from the angles already
    // reached and does not mistake a squashed localScale for the base scale.
    SquashTurn* turn = o->getComponent<SquashTurn>();
    if (!turn) {
        turn = &o->addComponent<SquashTurn>();
        turn->baseScale = o->localScale;
    }
    // The shortest way round to each target angle.
    auto shortest = [](float from, float to) { return from + std::remainder(to - from, 360.f); };
    // From 350 to 10 the remainder is 20, so the target becomes 370 and the turn does not run back
    // through 340 degrees.
    const float fz = o->localRotation, tz = shortest(fz, angleZ);
    const float fx = turn->x, tx = shortest(fx, angleX), fy = turn->y, ty = shortest(fy, angleY);
    // The turn component serves as the tween's id, so a new firing stops the old turn; otherwise
    // both would write the same angles.
    engine::tween::kill(turn);
    // One tween from 0 to 1 drives all three angles, so they arrive together and the scale is
    // applied once per step.
    engine::tween::fromTo(0, 1, time, [o, turn, fz, tz, fx, tx, fy, ty](float t) {
        o->localRotation = fz + (tz - fz) * t;
        turn->x = fx + (tx - fx) * t, turn->y = fy + (ty - fy) * t;
        turn->apply();
    }, engine::tween::kDefaultEase, o).setId(turn);
}

void ffxSpriteScale::doEffect() {
    if (!spriteObject) return;
    spriteObject->setActive(true);
    engine::tween::scale(*spriteObject, scale, time);
}

void ffxScriptEnable::doEffect() {
    if (!path) return;
    auto* anim = path->getComponent<engine::PathAnimation>();
    if (!anim) return;
    if (enable) anim->play();
    else anim->pause();
}

// --- Play state

void ffxSetMenuPhase::doEffect() {
    if (scrController* c = controller()) c->menuPhase = phase;
}

void ffxSpeed::doEffect() {
    if (scrController* c = controller()) c->d_speed = speed;
}

void ffxCallFunction::doEffect() {
    // Names run in list order, and an unknown one is logged without stopping those after it.
    for (const std::string& a : actions)
        if (!EffectActions::Run(a, *this)) engine::log::warningf("There is no effect action \"{}\"", a);
}

// --- Named actions

namespace {
struct Action {
    const char* name;
    void (*run)(ffxBase&);
};
// The lambdas capture nothing, which lets them convert to plain function pointers; what they need
// comes through the calling effect.
const Action kActions[] = {
    {"camera.pulse", [](ffxBase& e) { if (e.cam) e.cam->Pulse(); }},
    {"camera.zoomOut", [](ffxBase& e) { if (e.cam) e.cam->ZoomOut(); }},
    {"camera.viewPlanet", [](ffxBase& e) { if (e.cam) e.cam->ViewObjectInstant(chosenPlanet(e), false); }},
    {"camera.flashBackground", [](ffxBase& e) { if (e.cam) e.cam->FlashBg(); }},
    {"flash.white", [](ffxBase&) { scrFlash::Flash(engine::Color::white(), -1); }},
    {"flash.kill", [](ffxBase&) { scrFlash::FlashKill(); }},
    {"speed.reset", [](ffxBase& e) { if (scrController* c = e.controller()) c->d_speed = 1; }},
};
}  // namespace

const std::vector<std::string>& EffectActions::Names() {
    // Built from the table on the first call and kept, so the returned reference stays valid and a
    // new row appears here without further edits.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Action& a : kActions) n.emplace_back(a.name);
        return n;
    }();
    return names;
}

bool EffectActions::Run(std::string_view name, ffxBase& caller) {
    for (const Action& a : kActions)
        if (name == a.name) {
            // True means the name was found, not that something changed: a camera action with no
            // camera still counts as run.
            a.run(caller);
            return true;
        }
    return false;
}
