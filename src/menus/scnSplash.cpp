/*
 * Runs a title screen that update polls until a key, the autoplay timer or the clock ends it, and
 * GoToMenu then leaves for the level select. The finishedPlaying flag is shared by both paths out:
 * once it is set, update does nothing and GoToMenu returns early, so a fade in progress is not
 * started again. The phone scene skips all of this by loading from awake.
 */
#include "menus/scnSplash.h"

#include "base/GameConstants.h"
#include "base/KrConstants.h"
#include "core/scrController.h"
#include "fx/FlashLimiter.h"
#include "progress/Persistence.h"
#include "base/SceneNames.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/render/ui_graphics.h"
#include "platform/time.h"
#include "platform/tween.h"

void scnSplash::awake() {
    if (scene().name() == SceneNames::splashMobile) {
        GCNS::sceneLevelSelect = std::string(GCNS::sceneLevelSelectMobile);
        if (engine::Engine* e = engine::Engine::current()) e->loadScene(GCNS::sceneLevelSelect);
        finishedPlaying = true;
    }
}

void scnSplash::update() {
    if (finishedPlaying) return;
    // A negative value means no frame has run yet. The autoplay delay counts from this first
    // update, while kWaitSeconds is compared with the clock itself: with a first update at 2 s,
    // autoplay presses at 3.5 s.
    if (shownSince_ < 0) shownSince_ = engine::Time::unscaledTime;
    const engine::Input* in = engine::Input::current();
    const bool autoplay = KrC::autoPlay() || scrController::autoplayFromCommandLine;
    const bool keyDown = in && in->anyKeyDown();
    const bool pressed = keyDown || (autoplay && engine::Time::unscaledTime - shownSince_ >= kAutoplayPressAfter);
    if (flashNotice && flashNotice->activeSelf()) {
        // Held until a key answers; the key that answers also goes on.
        if (!pressed) return;
        if (keyDown) AnswerFlashNotice(in->getKeyDown(kReduceFlashingKey));
        else flashNotice->setActive(false);  // an autoplayed run leaves the question open
        GoToMenu();
        return;
    }
    // There is no video: the title animation is what plays, and it never holds the
    // splash past the wait.
    if (pressed || engine::Time::unscaledTime > kWaitSeconds) GoToMenu();
}

void scnSplash::AnswerFlashNotice(bool reduce) {
    if (reduce) {
        Persistence::SetReducedFlashing(true);
        FlashLimiter::SetEnabled(true);
    }
    Persistence::SetFlashNoticeAnswered();
    engine::Preferences::instance().flush();
    if (flashNotice) flashNotice->setActive(false);
}

void scnSplash::GoToMenu() {
    if (finishedPlaying) return;  // already on the way
    finishedPlaying = true;
    auto load = [] {
        if (engine::Engine* e = engine::Engine::current()) e->loadScene(GCNS::sceneLevelSelect);
    };
    if (!fade) {
        load();
        return;
    }
    engine::UIImage* img = fade;
    // Made transparent before it is activated, so the image cannot show at an old alpha. The load
    // waits for the tween to complete, when the screen is fully black.
    img->color = engine::Color::black().withAlpha(0);
    img->gameObject().setActive(true);
    engine::tween::to([img] { return img->color.a; }, [img](float a) { img->color.a = a; }, 1.f, fadeDuration,
                      fadeEase, &img->gameObject())
        .setUnscaled()
        .onComplete(load);
}
