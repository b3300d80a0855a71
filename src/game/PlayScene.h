// Builds a play scene: from a level scene record (content/levels) or from a ".vorlo"
// file, with the song, the floors, the two planets, the camera and the controller.
//
// The scene registry (GameScenes.h) registers one factory per level; a factory reads
// nothing from disk but the song, so a restart rebuilds the same scene.
#pragma once

#include "audio/KrAudioLoadResult.h"
#include "core/LevelScene.h"
#include "core/scrController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Scene;
}
namespace Vorlo {
class LevelData;
}

/// How the host of the game wants every play scene set up.
struct PlayRunOptions {
    /// Input offset to play with (seconds); NaN: the saved one.
    float inputOffset = std::numeric_limits<float>::quiet_NaN();
    /// Schedule a kick on every floor during play.
    bool hitsounds = false;
    /// Host-clock seconds to audio-clock seconds (the headless run's identity); null:
    /// the relation of the two clocks at each frame.
    std::function<double(double)> hostToAudioTime;
    /// Add the look (camera, tiles, planets' looks, background, texts, pause menu);
    /// off, the scene holds the play loop alone (benchmarks, logic tests).
    bool withLook = true;
    /// Called with each new controller before its first frame (the host hooks its
    /// observer there).
    std::function<void(scrController&)> onController;
    /// No player is there to answer (autoplay or scripted presses): a level whose song
    /// did not load plays on without it instead of asking.
    bool unattended = false;
};

/// One level to play: its scene settings and where its song is.
struct PlaySource {
    LevelSceneData scene;
    /// The song file; empty or unreadable: the level plays silent on the audio clock.
    std::string songPath;
    /// Played from a file outside the game (never writes progress).
    bool customLevel = false;
    /// The level document of a ".vorlo" file (its speed and twirl events), else null.
    std::shared_ptr<const Vorlo::LevelData> document;
    /// How loading the song went when the scene's build loaded it; unset when it was
    /// already loaded (or there is none). A failure is shown before the run.
    std::optional<KrAudioLoadResult> songLoad;
    /// Set once the player chose to play on without the song: the scene's later builds
    /// (restarts) do not ask again.
    std::shared_ptr<bool> playingWithoutSong;
};

/// Fills `scene` with a playable level.
void BuildPlayScene(engine::Scene& scene, const PlaySource& source, const PlayRunOptions& options);

/// The name a ".vorlo" level goes by (its scene name and caption): the song's name,
/// else the file's base name without extension; never a folder.
std::string CustomLevelName(const Vorlo::LevelData& document, const std::string& path);

/// A level scene record for the ".vorlo" document read from `path`: its name, path
/// string, tempo, offset and volume, the three-beat lead-in, and a win on its last floor.
LevelSceneData LevelSceneFromDocument(const Vorlo::LevelData& document, const std::string& path);
