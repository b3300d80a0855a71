/*
 * Chooses a scene name that exists, starts loading it in the background from awake, then polls the
 * load each frame until it can be made active. A second component places an object on a circle
 * around its partner.
 */
#include "menus/scrLoader.h"

#include "base/GameConstants.h"
#include "platform/log.h"
#include "platform/time.h"

#include <cmath>

void scrLoader::awake() {
    if (planets) planets->setActive(false);
    if (canvas) canvas->setActive(false);
    engine::Engine* e = engine::Engine::current();
    if (!e) return;
    std::string target = GCS::sceneToLoad;
    if (target.empty()) {
        // Nothing to load would leave the player on this screen for good.
        engine::log::warningf("The loading scene has no scene to load; going to the level select");
        target = GCNS::sceneLevelSelect;
    } else if (!e->hasScene(target)) {
        engine::log::errorf("There is no scene \"{}\" to load; going to the level select", target);
        target = GCNS::sceneLevelSelect;
    }
    // Also covers the fallback name chosen above. Returning here leaves load_ null, so update
    // still reveals the visuals but never switches scene.
    if (!e->hasScene(target)) {
        engine::log::errorf("There is no level select scene \"{}\" either; staying on the loading scene", target);
        return;
    }
    GCS::sceneToLoad = target;
    load_ = e->loadSceneAsync(target);
}

void scrLoader::update() {
    if (!shownVisuals_) {
        timeElapsed += float(engine::Time::unscaledDeltaTime);
        if (timeElapsed > kShowVisualsAfter) {
            shownVisuals_ = true;
            if (planets) planets->setActive(true);
            if (canvas) canvas->setActive(true);
        }
    }
    if (load_ && load_->isDone) {
        // load_ stays set after it is done, so switching this object off is what ends the polling.
        gameObject().setActive(false);
        if (engine::Engine* e = engine::Engine::current())
            if (engine::Scene* loaded = e->findScene(load_->name)) e->setActiveScene(*loaded);
    }
}

void scrLoadingPlanet::place() {
    if (!other) return;
    // Taken from the clock, not accumulated, so frame rate cannot make it drift: the offset is (0,
    // radius) at 0 s, (radius, 0) at 0.5 s and (0, -radius) at 1 s.
    const float angle = float(engine::Time::unscaledTime) * engine::kPi;
    gameObject().setPosition(other->position() + engine::Vec2{std::sin(angle) * radius, std::cos(angle) * radius});
}
