/*
 * Keeps one shared colour fade and paints it on a full-screen image. The static calls rewrite the
 * fade's ends, clock and duration, and a later call simply takes over from an earlier one. update
 * advances the clock and shows what CurrentColor interpolates.
 */
#include "fx/scrFlash.h"

#include "base/GameConstants.h"
#include "core/scrConductor.h"
#include "fx/DrawOrder.h"
#include "fx/FlashLimiter.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_graphics.h"
#include "platform/scene.h"
#include "platform/time.h"

#include <algorithm>

void scrFlash::Flash(engine::Color color, float duration) {
    if (!GCS::d_flash) return;
    if (duration == -1) duration = defaultcolorduration;
    colorStart = FlashLimiter::AdmitOverlay(color);
    colorEnd = engine::Color::clear();
    colortimer = 0;
    colorduration = duration;
}

void scrFlash::FlashReverse(engine::Color color, float timeincrotchets) {
    // Must come before colorEnd is overwritten, so the new fade starts from the colour the last
    // one was heading for.
    colorStart = colorEnd;
    colortimer = 0;
    scrConductor* cond = scrConductor::instance();
    double crotchet = cond ? cond->crotchet : 0.6;  // 100 bpm without a song clock
    colorduration = float(crotchet * timeincrotchets);
    // A slow fade is no flash; a quick one is.
    colorEnd = colorduration < 0.5f ? FlashLimiter::AdmitOverlay(color) : color;
}

// With both ends equal the clock no longer matters; black holds until another call changes an end.
void scrFlash::FlashBlackStay() { colorStart = colorEnd = engine::Color::black(); }

void scrFlash::FlashKill() {
    colortimer = 0;
    colorStart = colorEnd = engine::Color::clear();
    colorduration = defaultcolorduration;
}

void scrFlash::OnDamage() {
    // The fade in progress jumps half way either way; the red itself is a flash and
    // stays off with the flash switch.
    colortimer = colorduration / 2;
    // colorEnd and the duration are kept: in a 0.4 s fade the clock lands on 0.2 s, leaving 0.2 s
    // to reach the end colour.
    if (GCS::d_flash) colorStart = FlashLimiter::AdmitOverlay(engine::Color{1, 0, 0, 0.5f});
}

void scrFlash::OffDamage() { Flash(engine::Color{0, 1, 0, 1}); }

engine::Color scrFlash::CurrentColor() {
    // A zero duration counts as finished, which avoids the division; the clamp holds the end
    // colour once the clock runs past it.
    float t = colorduration > 0 ? std::clamp(colortimer / colorduration, 0.f, 1.f) : 1.f;
    return engine::Color::lerp(colorStart, colorEnd, t);
}

void scrFlash::Reset() {
    colorStart = engine::Color::white();
    colorEnd = engine::Color::clear();
    colorduration = defaultcolorduration;
    // The fade starts finished: nothing is shown until someone flashes.
    colortimer = colorduration;
}

void scrFlash::start() {
    // The state is static and outlives a scene, so a fade left over from the previous one is
    // dropped here.
    Reset();
    image_ = gameObject().getComponent<engine::UIImage>();
    if (image_) image_->color = engine::Color::clear();
}

void scrFlash::update() {
    colortimer += float(engine::Time::deltaTime);
    if (image_) image_->color = CurrentColor();
}

engine::GameObject& scrFlash::Create(engine::Scene& scene) {
    engine::GameObject& root = scene.createObject("Flash");
    auto& canvas = root.addComponent<engine::Canvas>();
    canvas.sortOrder = CanvasOrder::Flash;
    canvas.fitWorldArea = true;
    engine::GameObject& overlay = scene.createObject("FlashOverlay", &root);
    auto& image = overlay.addComponent<engine::UIImage>();
    image.raycastTarget = false;
    image.color = engine::Color::clear();
    // Has to sit on the same object as the image, since start looks the image up there.
    overlay.addComponent<scrFlash>();
    return root;
}
