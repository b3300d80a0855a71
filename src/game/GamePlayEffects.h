// The game's look of play: core's effects port (core/PlayEffects.h) carried out by the
// camera, flashes and texts of fx (PlayLook) and the heads-up display (PlayHud); and
// what a paused run shows (core/Pausing.h): the pause menu over a still of the game.
#pragma once

#include "core/Pausing.h"
#include "core/PlayEffects.h"

struct LevelSceneData;
namespace engine {
class Scene;
}

/// The port every play scene with a look is given; it keeps no state (each call finds
/// its piece in the running scene and does nothing without it).
PlayEffectsPort& GamePlayEffects();

/// The pause menu of the scene (progress/PauseMenu.h), shown over the still its
/// TakeScreenshot captures. Keeps no state.
PauseView& GamePauseView();

/// Adds the look of a play scene: camera, planets' look, tiles, background, texts.
void BuildPlayLook(engine::Scene& scene, const LevelSceneData& level);
