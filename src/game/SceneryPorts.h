// The scenery's ports: the component kinds of every folder in the one registry, and
// the scenery reader as the level scenes' checker. Installed once at start-up (and by
// anything that builds a play scene), so `vorlo check` and the game read alike.
#pragma once

struct LevelSceneData;
namespace engine {
class Scene;
}

/// Registers the kinds and the checker; safe to call any number of times.
void InstallScenery();

/// Builds the scene's scenery into a play scene whose floors exist (nothing without
/// objects). At Low visual quality the decorations and particles are left out.
void BuildSceneScenery(engine::Scene& scene, const LevelSceneData& level);
