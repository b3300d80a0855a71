/*
 * Runs a hold-to-erase timer and words the text that goes with it. Each update() passes the key
 * state and frame time to Tick, which sets the shared clearwarning, adds up the time and calls
 * PartialClear once the hold is long enough. Text takes the warning state and level as arguments,
 * so it reads no shared state itself.
 */
#include "progress/scrSaveLoader.h"

#include "base/GameConstants.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/time.h"
#include "progress/Persistence.h"

#include <SDL.h>

bool scrSaveLoader::Tick(bool rHeld, float dt) {
    if (!rHeld) {
        clearwarning = 0;
        timer = 0;
        return false;
    }
    clearwarning = 1;
    // Releasing the key for one frame restarts the count. With R down, 3.2 s gives state 2 without
    // erasing, and 3.6 s erases.
    timer += dt;
    if (timer > 3.f) clearwarning = 2;
    if (timer > 3.5f) {
        // Restarting the timer stops the erase from repeating in the next frame; a key still held
        // must last another full 3.5 s.
        timer = 0;
        PartialClear();
        return true;
    }
    return false;
}

void scrSaveLoader::PartialClear() {
    engine::log::info("cleared data");
    // The run-time copy and the stored value are both zeroed so that they agree.
    GCS::maxlevel = 0;
    auto& store = engine::Preferences::instance();
    store.setInt(Persistence::keyMaxLevel, 0);
    store.setInt(Persistence::keyIsBonusUnlocked, 0);
    store.flush();
}

void scrSaveLoader::update() {
    const engine::Input* in = engine::Input::current();
    // With no current input the key counts as released, which resets the hold.
    const bool held = in && in->getKey(SDLK_r);
    if (Tick(held, float(engine::Time::deltaTime))) {
        if (engine::Engine* e = engine::Engine::current()) e->loadScene("scnIntro");
    }
}

std::string scrMaxLevelTracker::Text(int clearwarning, int maxlevel,
                                     const std::function<std::string(std::string_view)>& localize) {
    auto text = [&](std::string_view key) { return localize ? localize(key) : std::string(key); };
    // 18 is the last level of the browser build: the player has seen all of it.
    const bool complete = maxlevel >= 18;
    // A level of 17 picks the plain wording and 18 the complete one.
    if (clearwarning == 1) return text(complete ? "webgl.holdingComplete" : "webgl.holding");
    if (clearwarning == 2) return text(complete ? "webgl.erasedComplete" : "webgl.erased");
    return "Highest Level Reached: " + std::to_string(maxlevel);
}
