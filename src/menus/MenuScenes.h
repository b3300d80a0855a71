// The scenes that are not play scenes: the splash and the loading scene, registered
// with the engine under their names.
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

/// Registers "scnSplash", "scnLoading" and "scnInstalledLevels" (the level selects
/// are play scenes of content/menus) and keeps `services` for the level selects.
void Register(engine::Engine& engine, MenuServices services = {});
/// The services given to the last Register.
const MenuServices& Services();

void BuildSplash(engine::Scene& scene);
void BuildLoading(engine::Scene& scene);

}  // namespace MenuScenes
