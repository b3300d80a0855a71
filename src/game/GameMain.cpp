#include "game/GameMain.h"
#include "game/SceneryPorts.h"
#include "base/DataFolders.h"

#include "audio/AudioManager.h"
#include "calibration/CalibrationScene.h"
#include "base/GameConstants.h"
#include "game/GameOnline.h"
#include "game/GameScenes.h"
#include "core/PlaySummary.h"
#include "core/PressTimes.h"
#include "core/RecordingTail.h"
#include "game/InstalledLevelsServices.h"
#include "game/ReplayRun.h"
#include "core/scrConductor.h"
#include "core/scrController.h"
#include "editor/scnEditor.h"
#include "fx/FlashLimiter.h"
#include "audio/KrEditorUtils.h"
#include "level/EventDefinitions.h"
#include "menus/MenuScenes.h"
#include "menus/scrWorldMap.h"
#include "base/SceneNames.h"
#include "text/KrString.h"
#include "platform/audio/audio_engine.h"
#include "platform/device.h"
#include "platform/dialogs.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render/renderer.h"
#include "progress/LevelSelectChoice.h"
#include "progress/PauseMenuScreen.h"
#include "progress/Persistence.h"
#include "progress/ReplayStore.h"
#include "share/PackInstall.h"

#include <chrono>
#include <optional>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>

namespace {


// Key events at the song times of a press-times file, once the song is scheduled.
void schedulePresses(engine::Host& host, const scrController& ctrl, const std::vector<double>& times) {
    const scrConductor* cond = ctrl.conductor();
    if (!cond) return;
    SDL_Event down{}, up{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_SPACE;
    down.key.keysym.scancode = SDL_SCANCODE_SPACE;
    down.key.state = SDL_PRESSED;
    up = down;
    up.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    // Song time t (input offset not yet removed) plays at the conductor's audio time
    // for it; headless, audio time is host time.
    auto stamp = [&](double t) { return cond->AudioTimeOfSongTime(t); };
    for (size_t i = 0; i < times.size(); ++i) {
        double at = stamp(times[i]);
        double next = i + 1 < times.size() ? stamp(times[i + 1]) : at + 1;
        host.pushScriptedEvent(down, at);
        // Released before the next press, so every press is a key going down.
        host.pushScriptedEvent(up, std::min(at + 0.01, (at + next) / 2));
    }
}

// Texts of the level model and the editor's sound services come from the string table.
void InstallLocalization() {
    Vorlo::EventRegistry::localize = [](const std::string& key) { return KrString::Get(key); };
    EditorAudioContext::current().localize = [](std::string_view key) { return KrString::Get(key); };
}

// The files the command line names: a replay (which names its level and presses by
// itself) and press times. False, with the message written, when one is refused.
bool readRunFiles(GameOptions& options, std::optional<Replay>& replay, PressTimesResult& presses) {
    if (!options.replayFile.empty()) {
        ReplayReadResult read = ReadReplayFile(options.replayFile);
        if (!read.replay) {
            std::cerr << "vorlo: " << read.error << "\n";
            return false;
        }
        if (!options.level.empty() && !SameReplayLevel(options.level, read.replay->level)) {
            std::cerr << "vorlo: " << options.replayFile << " is a replay of \"" << read.replay->level
                      << "\", not of \"" << options.level << "\"\n";
            return false;
        }
        if (!options.pressTimesFile.empty() || options.autoplay) {
            std::cerr << "vorlo: --replay plays its own presses (no --press-times or --autoplay with it)\n";
            return false;
        }
        if (options.speed) {
            std::cerr << "vorlo: --replay plays at the speed it was recorded at (no --speed with it)\n";
            return false;
        }
        options.level = read.replay->level;
        replay = std::move(read.replay);
    }
    if (!options.pressTimesFile.empty()) {
        presses = ReadPressTimesFile(options.pressTimesFile);
        if (!presses.ok) {
            std::cerr << "vorlo: " << presses.error << "\n";
            return false;
        }
    }
    return true;
}

engine::HostConfig hostConfigFor(const GameOptions& options) {
    engine::HostConfig hc;
    hc.headless = options.headless;
    hc.fps = options.fps;
    hc.maxFrames = options.frames;
    hc.screenshots = options.screenshots;
    hc.width = options.width;
    hc.height = options.height;
    hc.pixelScale = options.pixelScale;
    hc.fullscreen = options.fullscreen;
    return hc;
}

// How every play scene of this run is set up (without the per-controller wiring).
PlayRunOptions playRunOptionsFor(const GameOptions& options, engine::AudioEngine& audio) {
    PlayRunOptions run;
    if (options.offsetMs) run.inputOffset = float(*options.offsetMs) / 1000.f;
    else if (options.headless) run.inputOffset = 0;
    run.hitsounds = options.hitsounds;
    // Autoplay and press times play without a player to answer a question.
    run.unattended = options.autoplay || !options.pressTimesFile.empty();
    if (options.headless) {
        // The offline mix follows the host clock sample for sample, except while the
        // audio is paused: then the audio clock stands still and the host's goes on.
        run.hostToAudioTime = [&audio](double hostStamp) {
            return hostStamp - (audio.outputTime() - audio.audioTime());
        };
    }
    return run;
}

// Offline on the host's virtual clock when headless (ending the run once a recording's
// tail has died away), else on the sound device; recording when asked.
void openAudio(const GameOptions& options, engine::AudioEngine& audio, engine::Host& host, engine::Engine& engine,
               RecordingTail& tail) {
    if (options.headless) {
        // The mix follows the host's virtual clock exactly: audio time is host time.
        audio.openOffline();
        host.beforeFrame = [&audio, &tail, &engine](double now) {
            audio.renderOffline(now);
            if (tail.started() && tail.done(now, audio.takeOutputPeak())) engine.quit(0);
        };
    } else {
        audio.openDevice();
    }
    if (!options.recordAudio.empty() && !audio.startRecording(options.recordAudio))
        engine::log::warningf("Not recording the audio to '{}'", options.recordAudio);
    AudioManager::Instance();
}

ContentFolders contentFoldersOf(const GameOptions& options) {
    ContentFolders folders;
    folders.levels = options.levelsFolder.empty() ? (DataFolders::content() / "levels").string() : options.levelsFolder;
    folders.songs = options.songsFolder.empty() ? DataFolders::songs().string() : options.songsFolder;
    return folders;
}

std::ostream& summaryOut(const GameOptions& options) { return options.summaryOut ? *options.summaryOut : std::cout; }

// The levels, the menus, calibration and the editor (a headless run of calibration is fed from --press-times
// and ends when it is left), the string table's texts and the chat presence.
void registerScenes(engine::Engine& engine, engine::Host& host, const GameOptions& options,
                    const ContentFolders& folders, const PlayRunOptions& run, const PressTimesResult& presses,
                    const std::function<void()>& endRun) {
    RegisterLevelScenes(engine, folders, run);
    // The play scenes that are menus (the world map, the world menu), in the same format
    // as the levels; a run on a levels folder of its own finds its menus there. Which
    // one is the level select is decided after (LevelSelectChoice).
    if (options.levelsFolder.empty()) {
        ContentFolders menus = folders;
        menus.levels = (DataFolders::content() / "menus").string();
        RegisterLevelScenes(engine, menus, run);
    }
    MenuServices menuServices;
    menuServices.watchReplay = [](const Replay& r, std::string& error) { return ReplayRun::Watch(r, error); };
    scrWorldMap::watchReplay = menuServices.watchReplay;
    menuServices.installedLevels = MakeInstalledLevelsServices(engine, run);
    MenuScenes::Register(engine, std::move(menuServices));
    CalibrationSceneOptions calibration;
    calibration.songsFolder = folders.songs;
    calibration.hostToAudioTime = run.hostToAudioTime;
    if (options.headless && options.level == CalibrationScene::kName && presses.ok)
        CalibrationScene::FeedPressTimes(calibration, host, presses.times, [&options, endRun](bool saved) {
            summaryOut(options) << CalibrationScene::SummaryLine(saved) << std::endl;
            endRun();
        });
    CalibrationScene::Register(engine, calibration);
    // A headless editor run given press times plays them in each playtest from floor 0,
    // as `--level FILE --press-times` plays them, and writes how the playtest went in
    // the same summary line: the two can be compared.
    std::function<void(scrController&)> onPlaytest;
    if (options.headless && presses.ok && !presses.times.empty())
        onPlaytest = [&host, &presses, &options](scrController& ctrl) {
            scrController* c = &ctrl;
            const auto started = std::chrono::steady_clock::now();
            c->observer.onSongScheduled = [&host, &presses, c] {
                if (GCS::checkpointNum == 0) schedulePresses(host, *c, presses.times);
            };
            c->observer.onRunEnded = [&options, c, started](bool won) {
                const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
                summaryOut(options) << PlaySummaryLine(*c, options.editorFile, won, wall) << std::endl;
            };
        };
    RegisterEditorScene(engine, run, std::move(onPlaytest));
    InstallLocalization();
    // The chat presence outlives every scene of the run; headless runs have it too.
    InstallChatPresence(engine);
}

uint64_t lastScreenshotFrame(const GameOptions& options) {
    uint64_t last = 0;
    for (const auto& shot : options.screenshots) last = std::max<uint64_t>(last, shot.first);
    return last;
}

// A finished run's replay goes to the replay folder, and to --save-replay's file.
void keepReplayOf(const scrController& c, const ReplayRun::RunStart& start, bool won, const GameOptions& options,
                  const ContentFolders& folders, const std::filesystem::path& replaysFolder) {
    const bool store = ReplayRun::ShouldStore(c);
    if (c.replayPresses || (!store && options.saveReplayFile.empty())) return;
    std::string why;
    // A level file goes by its path (the scene inside it has a name of its own).
    const std::string& level = c.customLevel && !options.level.empty() ? options.level : c.levelName;
    std::optional<std::string> hash = ReplayRun::ContentHashOf(level, folders, &why);
    if (!hash) {
        engine::log::warningf("No replay of this run: {}", why);
        return;
    }
    Replay r = ReplayRun::Record(c, level, start, won, *hash, options.gameVersion);
    if (store && !ReplayStore::Save(r, replaysFolder, &why)) engine::log::warningf("Replay not kept: {}", why);
    if (!options.saveReplayFile.empty() && !WriteReplayFile(options.saveReplayFile, r, &why))
        engine::log::errorf("Replay not written: {}", why);
}

void wireWindowEvents(engine::Host& host) {
    // F11 and Alt+Enter change the window mode that the next start restores, as the
    // settings menu's switch does; kept at once, since no menu closes to flush it.
    host.onFullscreenToggled = [](bool on) {
        SaveWindowMode(on, std::nullopt);
        engine::Preferences::instance().flush();
    };
    host.onFocusChanged = [](bool focused) {
        if (scrController* c = scrController::instance()) c->OnFocusChanged(focused);
    };
}

// What a run's controllers report: the presses of --press-times fed once the song is
// scheduled, the replay kept, and the headless summary lines (with --level one, and
// the run ends; from the splash one per level played, until --frames).
struct RunReports {
    const GameOptions& options;
    const PressTimesResult& presses;
    engine::Host& host;
    const ContentFolders& folders;
    const std::filesystem::path& replaysFolder;
    std::function<void()> endRun;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    bool summaryWritten = false;

    bool summarise() const { return options.headless && !options.level.empty(); }
    bool summariseEach() const { return options.headless && options.level.empty(); }

    void wire(scrController& ctrl) {
        scrController* c = &ctrl;
        const ReplayRun::RunStart start = ReplayRun::CaptureStart();
        // A replay plays in the first run after it was chosen; the flow after it is the player's.
        ReplayRun::AttachWatched(ctrl);
        if (presses.ok && !presses.times.empty())
            c->observer.onSongScheduled = [this, c] { schedulePresses(host, *c, presses.times); };
        c->observer.onRunEnded = [this, c, start](bool won) { ended(*c, start, won); };
        WireWebPortals(*c);
    }

    void ended(const scrController& c, const ReplayRun::RunStart& start, bool won) {
        keepReplayOf(c, start, won, options, folders, replaysFolder);
        if (c.replayPresses) ReplayRun::EndWatch();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (summariseEach()) {
            summaryOut(options) << PlaySummaryLine(c, c.levelName, won, wall) << std::endl;
            return;
        }
        if (!summarise() || summaryWritten) return;
        summaryWritten = true;
        summaryOut(options) << PlaySummaryLine(c, options.level, won, wall) << std::endl;
        endRun();
    }
};

// The scene the run starts in: the splash, a level of the build, or a level file
// (from a pack, unpacked into `pack`) registered as a scene. Empty, with `error` set,
// when there is no such level.
std::string firstSceneOf(const GameOptions& options, engine::Engine& engine, const PlayRunOptions& run,
                         std::optional<LevelShare::UnpackedPack>& pack, std::string& error) {
    namespace fs = std::filesystem;
    std::string first = options.level.empty() ? std::string(SceneNames::splash) : options.level;
    if (options.editor) {
        first = std::string(GCNS::sceneEditor);
        Vorlo::scnEditor::fileToOpen = options.editorFile;
    }
    if (fs::path(first).extension() == LevelShare::kPackExtension && !engine.hasScene(first)) {
        pack = LevelShare::UnpackedPack::unpack(first, error);
        if (!pack) return {};
        first = pack->levelFile().string();
    }
    if (engine.hasScene(first)) return first;
    const bool isFile = fs::path(first).extension() == ".vorlo";
    std::string sceneName;
    if (!isFile || !RegisterLevelFileScene(engine, first, run, error, sceneName)) {
        if (!isFile) error = "there is no level \"" + first + "\"";
        return {};
    }
    return sceneName;
}

}  // namespace

int runGame(const GameOptions& given) {
    InstallScenery();
    namespace fs = std::filesystem;

    GameOptions options = given;
    std::optional<Replay> replay;
    PressTimesResult presses;
    if (!readRunFiles(options, replay, presses)) return 1;

    std::string error;
    auto host = engine::Host::create(hostConfigFor(options), error);
    if (!host) {
        std::cerr << "vorlo: " << error << "\n";
        return 1;
    }
    host->scheduleInputScript(options.inputScript);

    // Declared so that they go in the reverse order: the scenes (and their sounds)
    // before the audio engine, the renderer before the engine it draws.
    engine::Preferences prefs(engine::Preferences::defaultFile());
    FlashLimiter::SetEnabled(Persistence::GetReducedFlashing());
    engine::AudioEngine audio;
    engine::Engine engine;
    engine::Input input;
    // A headless run draws only when it has pictures to take: nobody sees the others,
    // and drawing on the CPU costs far more than playing.
    std::optional<engine::Renderer> renderer;
    if (!options.headless || !options.screenshots.empty()) renderer.emplace(engine, *host);
    if (!options.headless && !options.fullscreen) {
        // The window as the player left it (the settings menu keeps its mode).
        PauseMenuScreen screen = PauseMenuScreen::forHost(host.get());
        RestoreSavedWindowMode(screen);
    }

    // A recorded headless run goes on after its end until its last sounds have died away.
    RecordingTail tail;
    openAudio(options, audio, *host, engine, tail);
    if (options.beforeFrame)
        host->beforeFrame = [inner = host->beforeFrame, &options, hostPtr = host.get()](double now) {
            if (inner) inner(now);
            options.beforeFrame(hostPtr->framesRun() + 1);
        };
    engine::Host* hostPtr = host.get();
    // The end of a headless run: stop now, or once the recording has its last sounds.
    auto endRun = [&, hostPtr] {
        if (options.headless && audio.recording()) {
            audio.takeOutputPeak();  // what was mixed before the end does not count
            tail.start(hostPtr->now());
        } else if (uint64_t last = lastScreenshotFrame(options); options.headless && last > hostPtr->framesRun()) {
            // Screenshots asked for after the run's end show the screen after it.
            hostPtr->stopAfterFrame(last);
        } else {
            engine.quit(0);
        }
    };

    PlayRunOptions run = playRunOptionsFor(options, audio);
    scrController::autoplayFromCommandLine = options.autoplay;

    const ContentFolders folders = contentFoldersOf(options);
    const fs::path replaysFolder = options.replaysFolder.empty() ? ReplayStore::folder() : fs::path(options.replaysFolder);
    RunReports reports{options, presses, *host, folders, replaysFolder, endRun};
    run.onController = [&reports](scrController& ctrl) { reports.wire(ctrl); };
    wireWindowEvents(*host);

    ReplayRun::SetFolders(folders);
    if (replay && !ReplayRun::Watch(*replay, error)) {
        std::cerr << "vorlo: " << error << "\n";
        return 1;
    }
    registerScenes(engine, *host, options, folders, run, presses, endRun);
    LevelSelectChoice::run() = {options.worldMenu, engine.hasScene(std::string(GCNS::sceneLevelSelectDesktop))};
    LevelSelectChoice::Apply();

    // A pack plays from a private unpacked copy, removed when the run ends.
    std::optional<LevelShare::UnpackedPack> pack;
    const std::string first = firstSceneOf(options, engine, run, pack, error);
    if (first.empty()) {
        std::cerr << "vorlo: " << error << "\n";
        return 1;
    }
    if (!options.dialogAnswers.empty()) engine::FileDialogs::setScriptedAnswers(options.dialogAnswers);
    if (options.speed) {
        // A speed trial from its first run: the conductor plays the song at this pitch
        // and a won run goes on to the next multiplier, as from the level select.
        GCS::speedTrialMode = true;
        GCS::nextSpeedRun = *options.speed;
    }
    // A level named on the command line loads as one chosen in the level select does.
    LoadFirstScene(engine, first, !options.level.empty() && !options.editor);
    int code = host->run(engine, input);
    if (uint64_t last = host->pendingScriptFrame())
        engine::log::infof("The run ended at frame {}, before the input script's events up to frame {}",
                           host->framesRun(), last);
    if (!options.dialogAnswers.empty()) engine::FileDialogs::clearScripted();
    if (options.speed) {
        GCS::speedTrialMode = false;
        GCS::nextSpeedRun = GCS::currentSpeedRun = 1.f;
    }
    if (reports.summarise() && !reports.summaryWritten)
        engine::log::warning("The run stopped before the level was won or failed (frame limit or window closed)");
    ReplayRun::EndWatch();
    if (audio.recording()) audio.stopRecording();
    prefs.flush();
    scrController::autoplayFromCommandLine = false;
    LevelSelectChoice::run() = {};
    return code;
}
