// The scene registry of the game: one play scene per level scene file, and a scene
// for a ".vorlo" file given on the command line.
#pragma once

#include "game/PlayScene.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

/// Where the built-in content is.
struct ContentFolders {
    std::string levels;  ///< level scene files (NAME.json)
    std::string songs;   ///< generated songs (NAME.ogg)
};

/// A play scene built once its song is loaded, on the audio worker (see SongPreload):
/// each call is one step of the build, false until the song is ready.
std::function<bool(engine::Scene&)> PlaySceneFactory(PlaySource source, PlayRunOptions options);

/// Starts the run's first scene. A level (or calibration), when `throughLoadingScene`,
/// goes through the loading scene as from the level select: its song decodes on the
/// audio worker while frames keep coming, and the loading scene shows its indicator if
/// that takes long. Built directly, the scene would wait for its song inside one frame
/// (a window that neither draws nor answers).
void LoadFirstScene(engine::Engine& engine, const std::string& first, bool throughLoadingScene);

/// Registers a scene for every readable level scene file in `folders.levels`; a file
/// that does not read is skipped with its problem logged. Returns the names.
std::vector<std::string> RegisterLevelScenes(engine::Engine& engine, const ContentFolders& folders,
                                             const PlayRunOptions& options);

/// Registers the level editor's scene (GCNS::sceneEditor): the play loop of a level,
/// held in its paused state, with the editor over it. `onPlaytest` gets its controller
/// instead of `options.onController` (a playtest writes no replay).
void RegisterEditorScene(engine::Engine& engine, const PlayRunOptions& options,
                         std::function<void(scrController&)> onPlaytest = nullptr);

/// Registers the ".vorlo" file at `path` as a play scene named after the level
/// (CustomLevelName, made unique among the registered scenes) and gives that name in
/// `sceneName`. False (with the problem in `error`) when the file does not read.
bool RegisterLevelFileScene(engine::Engine& engine, const std::string& path, const PlayRunOptions& options,
                            std::string& error, std::string& sceneName);
