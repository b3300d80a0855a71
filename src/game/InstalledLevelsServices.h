// The game's side of the installed-levels list: reading the levels folder (manifest,
// level file, its length and difficulty) and playing, practising, editing or removing
// one of its levels.
#pragma once

#include "menus/InstalledLevels.h"

#include <filesystem>

namespace engine {
class Engine;
}
struct PlayRunOptions;

/// The levels installed under `root`, one per folder holding a manifest and its level
/// file, sorted by title; a folder that does not read is left out with a warning, and
/// the hidden folders of an import under way are skipped.
std::vector<InstalledLevel> ScanInstalledLevels(const std::filesystem::path& root);

/// The services of the list over $XDG_DATA_HOME/vorlo/levels: a level plays as a
/// level file does (registered as a scene of `engine`), the editor opens its file.
InstalledLevelsServices MakeInstalledLevelsServices(engine::Engine& engine, const PlayRunOptions& run);
