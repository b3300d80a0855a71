// The loading scene's behaviour: it builds GCS.sceneToLoad in the background beside
// itself and makes it the active scene when done. Its planets and text appear only
// when a load takes longer than a second, so a quick load never shows them.
#pragma once

#include "platform/engine.h"
#include "platform/object.h"

#include <memory>

class scrLoader : public engine::Component {
public:
    /// The planets and the canvas are given at construction: awake hides them, and it
    /// runs inside addComponent, before any field set afterwards.
    scrLoader(engine::GameObject* planets, engine::GameObject* canvas) : planets(planets), canvas(canvas) {}

    /// Shown after a second of loading (both children of the loader's object or not).
    engine::GameObject* planets = nullptr;
    engine::GameObject* canvas = nullptr;
    float timeElapsed = 0;
    static constexpr float kShowVisualsAfter = 1.f;

    void awake() override;
    void update() override;

    /// The background load under way (null when nothing could be loaded).
    const std::shared_ptr<engine::AsyncSceneLoad>& load() const { return load_; }
    bool shownVisuals() const { return shownVisuals_; }

private:
    std::shared_ptr<engine::AsyncSceneLoad> load_;
    bool shownVisuals_ = false;
};

/// Circles its partner at half a turn per second of real time.
class scrLoadingPlanet : public engine::Component {
public:
    engine::GameObject* other = nullptr;
    float radius = 1;

    void awake() override { place(); }
    void update() override { place(); }

private:
    void place();
};
