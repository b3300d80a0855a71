/*
 * Makes scenery react to the beat, the spectrum, the camera or a request to jitter. Beat
 * components register a handler in awake() and change scale, colour, alpha or art in OnBeat(); the
 * others work in their frame updates. Where a rest value is saved, frames are computed from it and
 * not from the last result, so errors do not build up. Colour jumps on a beat pass through
 * LimitedColourChange(), which weighs them by ScreenShareOf().
 */
#include "fx/scrBeatDecorations.h"

#include "core/scrConductor.h"
#include "core/scrController.h"
#include "fx/FlashLimiter.h"
#include "fx/scrCamera.h"
#include "platform/host.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_graphics.h"
#include "platform/time.h"
#include "platform/tween.h"

#include <algorithm>
#include <cmath>
#include <random>

float DecorationRandom() {
    static std::mt19937 fallback(7);
    std::mt19937& g = engine::TweenManager::current() ? engine::TweenManager::current()->random() : fallback;
    return std::uniform_real_distribution<float>(0.f, 1.f)(g);
}

// A UI rectangle counts as the full window while the window size is unknown. A sprite 2 by 2 at
// scale 2 covers 16 of the 160 square units in a view 16 by 10, so 0.1.
float ScreenShareOf(const engine::GameObject& o) {
    if (const auto* rt = o.getComponent<engine::RectTransform>(); rt && !o.getComponent<engine::Sprite>()) {
        // A UI element: its rectangle on the window.
        const engine::Host* host = engine::Host::current();
        const SDL_Point win = host ? host->windowSize() : SDL_Point{0, 0};
        const engine::Rect r = rt->screenRect();
        return win.x > 0 && win.y > 0 ? std::min(1.f, std::abs(r.w * r.h) / float(win.x * win.y)) : 1.f;
    }
    const engine::Sprite* s = o.getComponent<engine::Sprite>();
    scrCamera* c = scrCamera::instance();
    if (!s || !c || !c->camobj) return 0;
    const engine::Rect b = s->localBounds();
    const engine::Vec2 k = o.lossyScale();
    const float h = 2 * c->camobj->orthographicSize, w = h * c->camobj->aspect();
    return w > 0 && h > 0 ? std::abs(b.w * k.x * b.h * k.y) / (w * h) : 0;
}

engine::Color LimitedColourChange(const engine::Component& c, engine::Color from, engine::Color to) {
    // The larger alpha is used so that fading in from clear weighs as much as fading out.
    const float change = std::abs(FlashLimiter::Luminance(to) - FlashLimiter::Luminance(from)) * std::max(to.a, from.a);
    return engine::Color::lerp(from, to, FlashLimiter::Admit(change, ScreenShareOf(c.gameObject())));
}

void OnBeatComponent::awake() {
    if (!gameObject().hasTag("Beat")) gameObject().addTag("Beat");
    handle("OnBeat", [this](const engine::Message&) { OnBeat(); });
}

void scrPulseOnBeat::OnBeat() {
    engine::GameObject& o = gameObject();
    // A tween left from the last beat would go on writing the scale. The new scale is pulsewidth
    // itself, not a factor on startingscale.
    engine::tween::kill(&o);
    o.localScale = {pulsewidth, pulsewidth};
    engine::tween::scale(o, startingscale, time);
}

void scrColorChangeOnBeat::OnBeat() {
    if (arrcolors.empty()) return;
    const int n = int(arrcolors.size());
    if (n == 1) currcolor = 0;
    else {
        // A different index from the present one, every other one equally likely.
        int pick = std::min(n - 2, int(DecorationRandom() * float(n - 1)));
        // With 4 colours and colour 1 showing, picks 0, 1 and 2 become 0, 2 and 3.
        currcolor = pick >= currcolor ? pick + 1 : pick;
    }
    if (engine::Sprite* s = sprite()) s->color = LimitedColourChange(*this, s->color, arrcolors[size_t(currcolor)]);
}

void scrOpacityChangeOnBeat::OnBeat() {
    if (arrOpacity.empty()) return;
    // Counts before reading, so from a counter of 0 three entries play as 1, 2, 0.
    ++counter;
    if (engine::Sprite* s = sprite()) s->color.a = arrOpacity[size_t(counter % int(arrOpacity.size()))];
}

void scrFlipOnBeat::OnBeat() {
    if (sprites.empty()) return;
    ++counter;
    if (engine::Sprite* s = sprite()) s->setArt(sprites[size_t(counter % int(sprites.size()))]);
}

void scrOnBeatColor::OnBeat() {
    // The UI image it colours, else the object's sprite.
    engine::Color* colour = nullptr;
    // The component is the tween's id, so the kill below ends the last fade of this colour. The
    // tween writes through the raw colour pointer, so the component must outlive it.
    const void* id = nullptr;
    if (auto* image = gameObject().getComponent<engine::UIImage>()) colour = &image->color, id = image;
    else if (engine::Sprite* s = sprite()) colour = &s->color, id = s;
    if (!colour) return;
    engine::tween::kill(id);
    *colour = LimitedColourChange(*this, *colour, colorOn);
    engine::tween::to([colour] { return *colour; }, [colour](engine::Color c) { *colour = c; }, colorOff,
                      transitionDuration, engine::tween::kDefaultEase, &gameObject())
        .setUnscaled()
        .setId(id);
}

// --- Volume trackers

float FlooredLog(float level) { return std::log(std::max(std::isfinite(level) ? level : 0.f, 1e-7f)); }

namespace {
float spectrumAt(scrConductor* c, int freq) {
    if (!c) return 0;
    return c->spectrum()[size_t(std::clamp(freq, 0, 1023))];
}
}  // namespace

void scrVolumeTrackerScale::update() {
    float level = spectrumAt(conductor(), freq);
    if (!(level > 0)) return;  // silence keeps the present scale
    // At level 1 the log is 0 and m is minmultiplier; quieter levels go below it. With the
    // defaults, 0.01 gives 1 - 0.46 * 0.5 = 0.77.
    float m = minmultiplier + FlooredLog(level) / 10 * (maxmultiplier - minmultiplier);
    if (m > 0) gameObject().localScale = remembered_ * m;
}

void scrVolumeTrackerFade::start() {
    if (engine::Sprite* s = gameObject().getComponent<engine::Sprite>()) orifade = s->color.a;
}

void scrVolumeTrackerFade::update() {
    engine::Sprite* s = gameObject().getComponent<engine::Sprite>();
    if (!s) return;
    // Silence is floored, not skipped: ln(1e-7) is about -16.1, so the defaults leave 0.68 of the
    // starting alpha.
    float m = minmultiplier + FlooredLog(spectrumAt(conductor(), freq)) / 10 * (maxmultiplier - minmultiplier);
    s->color.a = std::clamp(m * orifade, 0.f, 1.f);
}

// --- Parallax, lanterns, jitter

namespace {
engine::Vec2 gameCameraPosition() {
    if (scrCamera* c = scrCamera::instance()) return c->gameObject().position();
    return {};
}
}  // namespace

void scrParallax::start() { startpos = gameObject().localPosition; }

// Works in lateUpdate() because scrCamera moves in update(). With a multiplier of 0.5, a layer
// that began at x 3 stands at 8 once the camera has moved 10. An axis marked dontalter keeps what
// others wrote.
void scrParallax::lateUpdate() {
    const engine::Vec2 cam = gameCameraPosition();
    engine::Vec2 p = gameObject().localPosition;
    if (!dontalter_x) p.x = startpos.x + (cam.x - posCamAtStart.x) * multiplier_x + (relativeToCamera ? posCamAtStart.x : 0);
    if (!dontalter_y) p.y = startpos.y + (cam.y - posCamAtStart.y) * multiplier_y + (relativeToCamera ? posCamAtStart.y : 0);
    gameObject().localPosition = p;
}

void scrLanternShake::start() { swingoffsetpct = DecorationRandom(); }

void scrLanternShake::update() {
    scrConductor* cond = conductor();
    // Summing song time by speed lets a speed change alter the pace without a jump in angle.
    // Without a conductor the lantern holds still.
    c += (cond ? cond->deltaSongPos : 0.0) * d_speed();
    // Clockwise degrees; the engine turns counter-clockwise.
    gameObject().localRotation = -10 * float(std::sin(5 * c + swingoffsetpct * engine::kPi));
}

// Counts are frames of 1/60 s: 30 make half a second.
void scrThingShake::activateThingJitter(int jitterCount, float jitterAmount) {
    activateThingJitter(float(jitterCount) / 60.f, jitterAmount, jitterAmount);
}

void scrThingShake::activateThingJitter(float duration, float amountX, float amountY) {
    if (!std::isfinite(duration) || !std::isfinite(amountX) || !std::isfinite(amountY)) return;
    // Saves the rest place just when no jitter runs; during one, the position already holds a
    // random offset. One greater axis is enough to replace a running jitter: (6, 1) takes over
    // from (5, 5).
    if (thingJitterTime <= 0) {
        saveThingX = gameObject().localPosition.x;
        saveThingY = gameObject().localPosition.y;
    } else if (!(amountX > thingJitterAmountX || amountY > thingJitterAmountY)) {
        return;  // a weaker jitter never shortens or weakens the present one
    }
    thingJitterAmountX = amountX;
    thingJitterAmountY = amountY;
    thingJitterTime = duration;
}

void scrThingShake::StopShake() {
    thingJitterTime = 0;
    gameObject().localPosition = {saveThingX, saveThingY};
}

// Each frame is offset from the saved place, so the object does not wander and the end puts it
// back exactly. Unscaled time lets the jitter run out even when game time is slowed.
void scrThingShake::update() {
    if (thingJitterTime <= 0) return;
    thingJitterTime -= float(engine::Time::unscaledDeltaTime);
    if (thingJitterTime <= 0) return StopShake();
    auto sign = [] { return DecorationRandom() < 0.5f ? -1.f : 1.f; };
    gameObject().localPosition = {saveThingX + sign() * DecorationRandom() * thingJitterAmountX,
                                  saveThingY + sign() * DecorationRandom() * thingJitterAmountY};
}

// --- Background companions

void scrBackgroundSizeFollowCamera::start() {
    if (scrCamera* c = scrCamera::instance()) startCamScale = c->camsizenormal;
}

void scrBackgroundSizeFollowCamera::update() {
    scrCamera* c = scrCamera::instance();
    if (!c || !c->camobj || !(startCamScale > 0)) return;
    // Keeps the object's share of the view: with the defaults, a camera size of 10 gives 2.2.
    const float s = c->camobj->orthographicSize * startObjScale / startCamScale;
    gameObject().localScale = {s, s};
}

void scrBGCamNoRotate::lateUpdate() {
    // Cancels the parent's turn: under a parent at 30 degrees, the local -30 gives 0.
    if (engine::GameObject* p = gameObject().parent()) gameObject().localRotation = -p->rotation();
}
