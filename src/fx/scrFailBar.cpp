/*
 * Adds up rejected presses, drains the total as the song advances and ends the run through the
 * controller once it passes 1. Damage can add to value at any time, while update waits out the
 * arming delay before it drains and tests. updateLook then chases value with its own smoothed
 * copies, so the picture does not feed back into the rule. Create builds the object tree and sets
 * the pointers updateLook draws through.
 */
#include "fx/scrFailBar.h"

#include "base/GameConstants.h"
#include "core/scrConductor.h"
#include "core/scrController.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_graphics.h"
#include "platform/scene.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kWidth = 320, kHeight = 8, kTop = 30;  // canvas units at 1280 × 720
constexpr engine::Color kTrack = engine::Color::hexa(0x0a0b16a0);
constexpr engine::Color kLow = engine::Color::hex(0xffd166);
constexpr engine::Color kHigh = engine::Color::hex(0xff3b5c);

}  // namespace

namespace {
scrFailBar* g_bar = nullptr;
}

scrFailBar* scrFailBar::instance() { return g_bar; }

void scrFailBar::awake() { g_bar = this; }

void scrFailBar::onDestroy() {
    if (g_bar == this) g_bar = nullptr;
}

void scrFailBar::arm() {
    activateBar = false;
    armTimer_ = 0;
}

void scrFailBar::start() {
    value = 0;
    arm();
}

void scrFailBar::Rewind() {
    value = 0;
    failCalled = false;
    arm();
}

void scrFailBar::Damage() {
    // Two quick hits of 0.5 reach exactly 1 and survive, because the test is for more than 1; the
    // third fails. With the drum setting a hit adds about 0.29, so it takes four.
    value += GCS::d_drumcontroller ? damageval / 1.7f : damageval;
    hitGlow_ = 1;
}

void scrFailBar::update() {
    float dt = float(engine::Time::deltaTime);
    if (!activateBar) {
        // Armed after a second of real time, whatever the time scale.
        armTimer_ += float(engine::Time::unscaledDeltaTime);
        if (armTimer_ >= ArmDelay) activateBar = true;
    }
    if (isactive && activateBar) {
        // One crotchet of song drains 0.2 / 0.5 = 0.4, so a single hit is gone after 1.25
        // crotchets at any tempo. The crotchet check keeps the division from meeting zero.
        if (scrConductor* cond = scrConductor::instance(); cond && cond->crotchet > 0)
            value = std::max(0.f, value - float(cond->deltaSongPos * cooldownval / (cond->crotchet * 0.5)));
        // failCalled latches, so FailAction is not repeated each frame while value stays high.
        // Damage taken during arming is kept and can fail the run on the frame the bar arms.
        if (value > 1 && !failCalled) {
            failCalled = true;
            if (scrController* c = controller()) c->FailAction(true);
        }
    }
    updateLook(dt);
}

void scrFailBar::updateLook(float dt) {
    // The look's pointers stay null unless Create made the bar; fill_ is tested on behalf of them
    // all.
    if (!fill_) return;
    // The fill eases towards the value (fast on damage, so a hit reads at once).
    float k = 1 - std::exp(-dt * (value > shown_ ? 30.f : 10.f));
    // The exponential step keeps the easing independent of frame rate: at 1/60 s a rise closes
    // about 39% of the gap, a fall about 15%.
    shown_ += (value - shown_) * k;
    float target = (isactive && value > 0.001f) || failCalled ? 1.f : 0.f;
    opacity_ += (target - opacity_) * (1 - std::exp(-dt * 8.f));
    hitGlow_ = std::max(0.f, hitGlow_ - dt * 3.f);

    float fill = std::clamp(shown_, 0.f, 1.f);
    group_->alpha = opacity_;
    fillRect_->sizeDelta.x = kWidth * fill;
    // Pure kLow up to a fill of about 0.14, half way at 0.5, pure kHigh from about 0.86.
    engine::Color c = engine::Color::lerp(kLow, kHigh, std::clamp(fill * 1.4f - 0.2f, 0.f, 1.f));
    fill_->color = engine::Color::lerp(c, engine::Color::white(), hitGlow_ * 0.6f);
    glow_->color = c.withAlpha(0.25f + 0.5f * hitGlow_);
    fill_->gameObject().setActive(fill > 0.002f);
}

scrFailBar& scrFailBar::Create(engine::Scene& scene) {
    engine::GameObject& root = scene.createObject("FailBar");
    auto& canvas = root.addComponent<engine::Canvas>();
    canvas.sortOrder = 100;
    canvas.fitWorldArea = true;
    auto& bar = root.addComponent<scrFailBar>();

    engine::GameObject& frame = scene.createObject("Bar", &root);
    auto& rt = frame.addComponent<engine::RectTransform>();
    rt.setAnchor(engine::RectTransform::Anchor::Top);
    rt.pivot = {0.5f, 1};
    rt.anchoredPosition = {0, -kTop};
    rt.sizeDelta = {kWidth, kHeight};
    bar.group_ = &frame.addComponent<engine::UIGroup>();
    bar.group_->alpha = 0;
    bar.group_->interactable = false;

    // A soft halo, the track, then the fill from the left.
    engine::GameObject& glow = scene.createObject("Glow", &frame);
    auto& grt = glow.addComponent<engine::RectTransform>();
    grt.stretch(-6, -6, -6, -6);
    bar.glow_ = &glow.addComponent<engine::UIImage>();
    bar.glow_->cornerRadius = kHeight / 2 + 6;
    bar.glow_->raycastTarget = false;

    engine::GameObject& track = scene.createObject("Track", &frame);
    auto& track_img = track.addComponent<engine::UIImage>();
    track_img.color = kTrack;
    track_img.cornerRadius = kHeight / 2;
    track_img.raycastTarget = false;

    engine::GameObject& fill = scene.createObject("Fill", &frame);
    bar.fillRect_ = &fill.addComponent<engine::RectTransform>();
    // Pinned to the frame's left edge over its full height, so sizeDelta.x alone sets the width
    // and the fill grows rightwards.
    bar.fillRect_->anchorMin = {0, 0};
    bar.fillRect_->anchorMax = {0, 1};
    bar.fillRect_->pivot = {0, 0.5f};
    bar.fillRect_->anchoredPosition = {0, 0};
    bar.fillRect_->sizeDelta = {0, 0};
    bar.fill_ = &fill.addComponent<engine::UIImage>();
    bar.fill_->cornerRadius = kHeight / 2;
    bar.fill_->raycastTarget = false;
    fill.setActive(false);
    return bar;
}
