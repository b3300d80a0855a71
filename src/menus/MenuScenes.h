// The scenes that are not levels: the splash, the level select and the loading
// scene, registered with the engine under their names.
#pragma once

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace MenuScenes {

/// Registers "scnSplash", "scnMobileMenu" and "scnLoading".
void Register(engine::Engine& engine);

void BuildSplash(engine::Scene& scene);
void BuildLevelSelect(engine::Scene& scene);
void BuildLoading(engine::Scene& scene);

}  // namespace MenuScenes
