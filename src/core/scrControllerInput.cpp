// The controller's raw input outside the judgment: whether the frame holds a press,
// pausing and resuming, the hidden key sequences, the world map's number keys and
// the debug keys.
#include "core/scrController.h"

#include "audio/AudioManager.h"
#include "base/KrConstants.h"
#include "core/Pausing.h"
#include "core/PlayEffects.h"
#include "core/scrDebugHUDMessage.h"
#include "input/KrControllerKeys.h"
#include "input/KrInput.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/time.h"

bool scrController::ValidInputWasTriggered() {
    const engine::Input* in = engine::Input::current();
    if (!in) return false;
    KrInput::MainPressesThisFrame(*in, pressContext(), presses_);
    return !presses_.empty();
}

bool scrController::CheckForSpecialInputKeysOrPause() const {
    const engine::Input* in = engine::Input::current();
    return in ? KrInput::CheckForSpecialInputKeysOrPause(*in, paused) : paused;
}

bool scrController::audioPaused() const {
    const engine::AudioEngine* a = engine::AudioEngine::current();
    return a && a->paused();
}

bool scrController::TogglePauseGame(bool goToSettings) {
    // Nothing changes while a wipe covers or uncovers the screen, nor before a held
    // start (its notice offers the way back).
    if (PlayEffects::TransitionShowing() || startHeld_) return paused;
    if (GCS::d_boothDisablePossibleMessUpButtons || GCS::webVersion) QuitToMainMenu();
    paused = !paused;
    // Outside the editor the pause menu shows over a still of the game; resuming closes it.
    Pausing::Set(paused);
    if (PauseView* view = isLevelEditor() ? nullptr : context().pauseView) {
        if (paused) view->ShowPaused(scene(), goToSettings);
        else view->HidePaused(scene());
    }
    return paused;
}

void scrController::OnFocusChanged(bool focused) {
    pauseWhenPossible_ = false;
    if (focused || paused || startHeld_) return;  // a held start waits for the player anyway
    // Only a run that is going on pauses; a finished one waits for a press anyway.
    if (currentState == States::Start || currentState == States::Countdown || currentState == States::Checkpoint ||
        currentState == States::PlayerControl) {
        // During a wipe the pause is refused: it is taken as soon as the wipe is over,
        // so a player who looked away never comes back to a run that went on.
        if (!TogglePauseGame(false)) pauseWhenPossible_ = true;
    }
}

void scrController::readUnpausedKeys() {
    if (debounceTimer > 0) debounceTimer -= float(engine::Time::deltaTime);
    const engine::Input* in = engine::Input::current();
    if (!in) return;

    // Every detector sees every frame, whichever completes.
    const bool debugCode = debugModeCheatCode.CheckCheatCode(*in);
    const bool typingCode = typingModeCheatCode.CheckCheatCode(*in);
    const bool practiceCode = practiceModeCheatCode.CheckCheatCode(*in);
    const bool bonusCode = bonusLevelCheatCode.CheckCheatCode(*in);
    if (debugCode) {
        KrC::setDebug(!KrC::debug());
        scrDebugHUDMessage::Announce(KrC::debug() ? "Debug Mode on" : "Debug Mode off");
    }
    if (typingCode) {
        GCS::typingMode = !GCS::typingMode;
        PlayEffects::Flash(*this, engine::Color::white(), 1);
    }
    if (practiceCode) {
        GCS::practiceMode = !GCS::practiceMode;
        PlayEffects::Flash(*this, engine::Color::white(), 1);
        Restart();
        return;
    }

    // The desktop always pauses on Escape or a pad's Start (quitting from the map is the menu's job).
    bool pauseKey = KrInput::cancelPressed();
    for (SDL_Keycode k : in->keysDown()) pauseKey = pauseKey || keyBindings.isPauseKey(k);
    if (pauseKey && !paused) TogglePauseGame(false);

    if (KrC::debug() && !gameworld && bonusCode) loadScene("B-X", true);

    if (!gameworld) {
        KrWorldMapKey k = KrControllerKeys::WorldMapKeyThisFrame(*in);
        if (k.origin) JumpToWorldPortal(-1, false);
        else if (k.world >= 0) JumpToWorldPortal(k.world, false);
    }
    debugKeys();
}

void scrController::debugKeys() {
    const engine::Input* in = engine::Input::current();
    if (!in) return;
    switch (KrControllerKeys::DebugKeyThisFrame(*in, KrC::debug(), gameworld, GCS::lofiVersion)) {
        case KrDebugKey::AutoPlay: KrC::setAutoPlay(!KrC::autoPlay()); break;
        case KrDebugKey::Restart: Restart(); break;
        case KrDebugKey::HitSounds:
            GCS::d_hitsounds = !GCS::d_hitsounds;
            if (!GCS::d_hitsounds)
                if (AudioManager* am = AudioManager::Instance()) am->StopAllSounds();
            scrDebugHUDMessage::LogBool(GCS::d_hitsounds, "Hit Sounds");
            break;
        case KrDebugKey::ScrubBack: ScrubAdjacent(false); break;
        case KrDebugKey::ScrubForward: ScrubAdjacent(true); break;
        case KrDebugKey::ScrubToCheckpoint: Scrub(customCheckpoint); break;
        case KrDebugKey::PortalTravel:
            OnLandOnPortal(PortalDestination::EndOfLevel, {});
            PortalTravelAction(-999);
            break;
        case KrDebugKey::PreviousLevel:
            if (std::string prev = GetPreviousLevelName(); !prev.empty()) loadScene(prev, false);
            break;
        case KrDebugKey::Stationary:
            GCS::d_stationary = !GCS::d_stationary;
            scrDebugHUDMessage::LogBool(GCS::d_stationary, "Stationary");
            break;
        case KrDebugKey::Background:
            if (background) background->setActive(!background->activeSelf());
            break;
        case KrDebugKey::None: break;
    }
}
