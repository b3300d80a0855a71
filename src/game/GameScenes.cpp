#include "game/GameScenes.h"

#include "audio/SongPreload.h"
#include "base/GameConstants.h"
#include "editor/scnEditor.h"
#include "level/LevelData.h"
#include "level/LevelFile.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine.h"
#include "platform/host.h"
#include "platform/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

// Builds a play scene once its song is loaded (on the audio worker, see SongPreload),
// so loading a level in the background never stalls a frame; how the load went goes
// to the build, which tells the player of a custom level's song that failed.
engine::Engine::SteppedSceneFactory PlaySceneFactory(PlaySource source, PlayRunOptions options) {
    auto preload = std::make_shared<SongPreload>();
    source.playingWithoutSong = std::make_shared<bool>(false);
    return [source = std::move(source), options = std::move(options), preload](engine::Scene& scene) {
        if (!preload->ready(source.songPath)) return false;
        PlaySource built = source;
        built.songLoad = preload->result();
        BuildPlayScene(scene, built, options);
        return true;
    };
}

void LoadFirstScene(engine::Engine& engine, const std::string& first, bool throughLoadingScene) {
    const std::string loading(GCNS::sceneLoading);
    if (throughLoadingScene && first != loading && engine.hasScene(loading)) {
        GCS::sceneToLoad = first;
        engine.loadScene(loading);
        return;
    }
    engine.loadScene(first);
}

std::vector<std::string> RegisterLevelScenes(engine::Engine& engine, const ContentFolders& folders,
                                             const PlayRunOptions& options) {
    std::vector<std::string> names;
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folders.levels, ec))
        if (entry.path().extension() == ".json" && entry.is_regular_file(ec)) files.push_back(entry.path());
    if (ec) engine::log::warningf("The level folder '{}' cannot be read: {}", folders.levels, ec.message());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        PlaySource source;
        Vorlo::LevelFileResult r = ReadLevelSceneFile(file.string(), source.scene);
        for (const auto& p : r.problems)
            if (p.severity == Vorlo::LevelProblem::Severity::Warning)
                engine::log::warningf("{}: {}", file.string(), p.describe());
        if (!r.ok) {
            engine::log::errorf("Level scene not loaded: {}", r.summary);
            continue;
        }
        if (!IsSafeContentName(source.scene.name)) {
            engine::log::errorf("Level scene '{}' has a name the game cannot use", file.string());
            continue;
        }
        if (!source.scene.song.empty()) source.songPath = (fs::path(folders.songs) / (source.scene.song + ".ogg")).string();
        const std::string name = source.scene.name;
        engine.registerSteppedScene(name, PlaySceneFactory(source, options));
        names.push_back(name);
    }
    return names;
}

bool RegisterLevelFileScene(engine::Engine& engine, const std::string& path, const PlayRunOptions& options,
                            std::string& error, std::string& sceneName) {
    auto doc = std::make_shared<Vorlo::LevelData>();
    Vorlo::LevelFileResult r = Vorlo::ReadLevelFile(path, *doc);
    if (!r.ok) {
        error = r.summary;
        return false;
    }
    PlaySource source;
    source.scene = LevelSceneFromDocument(*doc, path);
    source.customLevel = true;
    source.document = doc;
    // The song is a bare file name beside the level (refused otherwise on reading).
    if (!doc->songFilename.empty() && Vorlo::LevelData::IsSafeSongFilename(doc->songFilename))
        source.songPath = (fs::path(path).parent_path() / doc->songFilename).string();
    // A level may share its name with a built-in one ("1-1"): it must not replace it.
    std::string name = source.scene.name;
    for (int n = 2; engine.hasScene(name); ++n) name = fmt::format("{} ({})", source.scene.name, n);
    source.scene.name = name;
    engine.registerSteppedScene(name, PlaySceneFactory(source, options));
    sceneName = name;
    return true;
}

void RegisterEditorScene(engine::Engine& engine, const PlayRunOptions& options,
                         std::function<void(scrController&)> onPlaytest) {
    engine.registerScene(std::string(GCNS::sceneEditor), [options, onPlaytest](engine::Scene& scene) {
        // The editor opens its document itself; the scene starts from a new one.
        auto blank = std::make_shared<Vorlo::LevelData>();
        PlaySource source;
        source.scene = LevelSceneFromDocument(*blank, std::string());
        source.customLevel = true;
        source.document = blank;
        PlayRunOptions editing = options;
        editing.onController = onPlaytest;  // a playtest writes no replay
        BuildPlayScene(scene, source, editing);
        if (auto* ctrl = scene.findComponent<scrController>()) ctrl->HoldStart();
        scene.createObject("Editor").addComponent<Vorlo::scnEditor>();
    });
}
