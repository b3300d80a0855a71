// What the game layer hands each play scene: the ports its rhythm model talks through.
// It is the scene's first object ("PlayContext"); the conductor, the planets and the
// controller take their ports from it. A port left empty answers as a scene without
// that system would: the look shows nothing, and without stored progress a run reads
// the default settings and records nothing.
#pragma once

#include "core/Pausing.h"
#include "core/PlayEffects.h"
#include "core/ProgressPort.h"
#include "platform/object.h"

namespace engine {
class Scene;
}

class PlayContext : public engine::Component {
public:
    /// The look of play (camera, flashes, bars, judgment texts).
    PlayEffectsPort* look = nullptr;
    /// The player's stored progress and settings.
    ProgressPort* progress = nullptr;
    /// What shows while the run is paused; null: nothing (Escape resumes).
    PauseView* pauseView = nullptr;
    /// The controller's pause, published by the controller while it lives.
    PauseControl* pause = nullptr;

    PlayEffectsPort& effects() const;
    ProgressPort& stored() const;

    /// The scene's context; one with every port empty when the scene has none.
    static const PlayContext& Of(const engine::Scene& scene);
};
