// The scenes that are not levels: the splash, the level select and the loading
// scene, registered with the engine under their names.
#pragma once

#include "menus/InstalledLevels.h"
#include "progress/Replay.h"

#include <functional>
#include <string>

namespace engine {
class Engine;
class Scene;
}  // namespace engine

/// What the menu scenes ask of the game above them.
struct MenuServices {
    /// Makes `replay` the next run's (its level checked, its modes applied); false with
    /// the reason in `error` when it cannot be played. Unset: no replay can be watched.
    std::function<bool(const Replay& replay, std::string& error)> watchReplay;
    /// The installed levels and what can be done with them (unset: an empty list).
    InstalledLevelsServices installedLevels;
};

namespace MenuScenes {

/// Registers "scnSplash", "scnMobileMenu", "scnLoading" and "scnInstalledLevels".
void Register(engine::Engine& engine, MenuServices services = {});

void BuildSplash(engine::Scene& scene);
void BuildLevelSelect(engine::Scene& scene, const MenuServices& services = {});
void BuildLoading(engine::Scene& scene);

}  // namespace MenuScenes
