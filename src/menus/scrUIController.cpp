/*
 * Runs scene transitions by changing the pivot, horizontal scale and alpha of one black image.
 * Wipes move the scale between 0 and 1, the fade moves only the alpha, and each of these tweens
 * ends by loading the loading scene or by hiding the panel. They share the panel and its tween, so
 * starting one stops the one before. A level's entry is spread over frames: EnterWithWipe covers
 * the screen and update starts the wipe later.
 */
#include "menus/scrUIController.h"

#include "base/GameConstants.h"
#include "base/KrConstants.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_graphics.h"
#include "platform/time.h"
#include "text/KrString.h"

namespace {
constexpr const char* kEase = "InOutQuint";
// Above every other canvas of a scene.
constexpr int kPanelSortOrder = 1000;
}  // namespace

// The cast gives null when the current PlayInterface is of another class, so callers must check
// the result.
scrUIController* scrUIController::instance() { return dynamic_cast<scrUIController*>(PlayInterface::current()); }

scrUIController& scrUIController::ForScene(engine::Scene& scene) {
    if (auto* ui = scene.findComponent<scrUIController>()) return *ui;
    return scene.createObject("UIController").addComponent<scrUIController>();
}

void scrUIController::awake() {
    becomeCurrent();
    engine::Scene& s = scene();
    // A panel already assigned is kept as it is; otherwise a canvas and a hidden panel are built
    // under this object.
    if (transitionPanel) return;
    engine::GameObject& canvasObject = s.createObject("TransitionCanvas", &gameObject());
    canvasObject.addComponent<engine::Canvas>().sortOrder = kPanelSortOrder;
    engine::GameObject& panel = s.createObject("TransitionPanel", &canvasObject);
    auto& rect = panel.addComponent<engine::RectTransform>();
    rect.setAnchor(engine::RectTransform::Anchor::Stretch);
    // A little past every edge: the smoothed edge of the box must fall off screen.
    rect.stretch(-4, -4, -4, -4);
    transitionPanel = &panel.addComponent<engine::UIImage>();
    transitionPanel->color = engine::Color::black();
    transitionPanel->raycastTarget = false;
    panel.setActive(false);
}

void scrUIController::onDestroy() {
    stopBeingCurrent();
}

void scrUIController::update() {
    // Waits for the frame counter to pass the one stored by EnterWithWipe: stored at frame 100,
    // the wipe starts at 101.
    if (wipeInPending_ && engine::Time::frameCount > wipeInAfterFrame_) {
        wipeInPending_ = false;
        WipeFromBlack();
    }
    // The string table has no online copy; in debug mode F5 reads the file again.
    if (const engine::Input* in = engine::Input::current(); in && KrC::debug() && in->getKeyDown(SDLK_F5))
        KrString::DownloadStringsFromWeb();
}

engine::GameObject* scrUIController::panelObject() const {
    return transitionPanel ? &transitionPanel->gameObject() : nullptr;
}

// At a trial speed of 1.5 a wipe lasts 0.3 / 1.5 = 0.2 seconds. The test for a speed above zero
// keeps the division valid.
float scrUIController::transitionTime() {
    if (GCS::speedTrialMode && GCS::currentSpeedRun > 0) return TransitionDuration / GCS::currentSpeedRun;
    return TransitionDuration;
}

void scrUIController::killPanelTweens() {
    if (engine::GameObject* p = panelObject()) engine::tween::kill(p);
    tween_ = {};
}

// The pivot is the edge that stays put while the scale changes: 1 holds the right edge, 0 the
// left. Alpha is set each time because a fade may have left it at 0.
void scrUIController::showPanel(float pivotX, float scaleX, float alpha) {
    engine::GameObject* p = panelObject();
    if (!p) return;
    if (auto* rect = p->getComponent<engine::RectTransform>()) rect->pivot = {pivotX, 0.5f};
    p->localScale = {scaleX, 1};
    transitionPanel->color = engine::Color::black().withAlpha(alpha);
    p->setActive(true);
}

// The first call wins. It also cancels an entry wipe still waiting for its frame, which would
// otherwise shrink the panel again while it grows.
void scrUIController::WipeToBlack(WipeDirection direction) {
    if (triggeredWipeToBlack) return;
    wipeInPending_ = false;
    engine::GameObject* p = panelObject();
    if (!p) return;
    wipeDirection = direction;
    triggeredWipeToBlack = true;
    showPanel(direction == WipeDirection::StartsFromRight ? 1.f : 0.f, 0, 1);
    killPanelTweens();
    tween_ = engine::tween::to([p] { return p->localScale.x; }, [p](float v) { p->localScale.x = v; }, 1.f,
                               transitionTime(), kEase, p)
                 .setUnscaled()
                 .onComplete([] {
                     // The scene changes only when the panel has reached full width, so the switch
                     // happens behind black.
                     if (engine::Engine* e = engine::Engine::current()) e->loadScene(std::string(GCNS::sceneLoading));
                 });
}

void scrUIController::WipeFromBlack() {
    engine::GameObject* p = panelObject();
    if (!p) return;
    // The black leaves through the edge opposite the one it came from.
    showPanel(wipeDirection == WipeDirection::StartsFromRight ? 0.f : 1.f, 1, 1);
    killPanelTweens();
    tween_ = engine::tween::to([p] { return p->localScale.x; }, [p](float v) { p->localScale.x = v; }, 0.f,
                               transitionTime(), kEase, p)
                 .setUnscaled()
                 .onComplete([p] { p->setActive(false); });
}

// The pivot of 0 is provisional: WipeFromBlack sets it again from wipeDirection before the panel
// starts to shrink.
void scrUIController::PrepareWipeFromBlack() { showPanel(0, 1, 1); }

void scrUIController::EnterWithWipe() {
    PrepareWipeFromBlack();
    wipeInAfterFrame_ = engine::Time::frameCount;
    wipeInPending_ = true;
}

// The fade starts from the alpha the image has now, not from a forced 1. The scale is reset first,
// since a wipe may have left the panel narrow.
void scrUIController::FadeFromBlack(float duration) {
    wipeInPending_ = false;
    engine::GameObject* p = panelObject();
    if (!p) return;
    ResetScale();
    p->setActive(true);
    killPanelTweens();
    engine::UIImage* img = transitionPanel;
    tween_ = engine::tween::to([img] { return img->color.a; }, [img](float a) { img->color.a = a; }, 0.f, duration,
                               "Linear", p)
                 .setUnscaled()
                 .onComplete([p] { p->setActive(false); });
}

void scrUIController::SetToBlack() { setPanelShown(true); }

void scrUIController::SetToTransparent() { setPanelShown(false); }

// Stops any wipe and leaves the black panel at rest, shown or hidden.
void scrUIController::setPanelShown(bool shown) {
    wipeInPending_ = false;
    engine::GameObject* p = panelObject();
    if (!p) return;
    ResetScale();
    p->setActive(shown);
    killPanelTweens();
    // A fade stopped part way leaves the image half transparent, so opaque black is restored even
    // when the panel is being hidden.
    transitionPanel->color = engine::Color::black();
}

void scrUIController::ResetScale() {
    if (engine::GameObject* p = panelObject()) p->localScale = {1, 1};
}

// Relies on the wipe from black and the fade deactivating the panel when they end; an invisible
// but active panel would still count as showing.
bool scrUIController::transitionShowing() const {
    engine::GameObject* p = panelObject();
    return p && p->activeInHierarchy();
}
