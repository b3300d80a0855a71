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
#include "game/ReplayRun.h"
#include "core/scrConductor.h"
#include "core/scrController.h"
#include "editor/scnEditor.h"
#include "audio/KrEditorUtils.h"
#include "level/EventDefinitions.h"
#include "menus/MenuScenes.h"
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
#include "progress/PauseMenuScreen.h"
#include "progress/ReplayStore.h"
#include "share/PackInstall.h"

#include <chrono>
#include <optional>
#include <cmath>
#include <filesystem>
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

}  // namespace

int runGame(const GameOptions& given) {
    InstallScenery();
    namespace fs = std::filesystem;
    using Clock = std::chrono::steady_clock;

    // A replay names its level and presses by itself.
    GameOptions options = given;
    std::optional<Replay> replay;
    if (!options.replayFile.empty()) {
        ReplayReadResult read = ReadReplayFile(options.replayFile);
        if (!read.replay) {
            std::cerr << "vorlo: " << read.error << "\n";
            return 1;
        }
        if (!options.level.empty() && options.level != read.replay->level) {
            std::cerr << "vorlo: " << options.replayFile << " is a replay of \"" << read.replay->level
                      << "\", not of \"" << options.level << "\"\n";
            return 1;
        }
        if (!options.pressTimesFile.empty() || options.autoplay) {
            std::cerr << "vorlo: --replay plays its own presses (no --press-times or --autoplay with it)\n";
            return 1;
        }
        replay = std::move(read.replay);
        options.level = replay->level;
    }

    PressTimesResult presses;
    if (!options.pressTimesFile.empty()) {
        presses = ReadPressTimesFile(options.pressTimesFile);
        if (!presses.ok) {
            std::cerr << "vorlo: " << presses.error << "\n";
            return 1;
        }
    }

    engine::HostConfig hc;
    hc.headless = options.headless;
    hc.fps = options.fps;
    hc.maxFrames = options.frames;
    hc.screenshots = options.screenshots;
    hc.width = options.width;
    hc.height = options.height;
    hc.pixelScale = options.pixelScale;
    hc.fullscreen = options.fullscreen;
    std::string error;
    auto host = engine::Host::create(hc, error);
    if (!host) {
        std::cerr << "vorlo: " << error << "\n";
        return 1;
    }
    host->scheduleInputScript(options.inputScript);

    // Declared so that they go in the reverse order: the scenes (and their sounds)
    // before the audio engine, the renderer before the engine it draws.
    engine::Preferences prefs(engine::Preferences::defaultFile());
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
    if (options.headless) {
        // The mix follows the host's virtual clock exactly: audio time is host time.
        audio.openOffline();
        host->beforeFrame = [&audio, &tail, &engine](double now) {
            audio.renderOffline(now);
            if (tail.started() && tail.done(now, audio.takeOutputPeak())) engine.quit(0);
        };
    } else {
        audio.openDevice();
    }
    if (!options.recordAudio.empty() && !audio.startRecording(options.recordAudio))
        engine::log::warningf("Not recording the audio to '{}'", options.recordAudio);
    AudioManager::Instance();
    engine::Host* hostPtr = host.get();
    // The end of a headless run: stop now, or once the recording has its last sounds.
    auto endRun = [&, hostPtr] {
        if (options.headless && audio.recording()) {
            audio.takeOutputPeak();  // what was mixed before the end does not count
            tail.start(hostPtr->now());
        } else {
            engine.quit(0);
        }
    };

    // --- How every play scene of this run is set up.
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
    scrController::autoplayFromCommandLine = options.autoplay;

    ContentFolders folders;
    folders.levels = options.levelsFolder.empty() ? (DataFolders::content() / "levels").string() : options.levelsFolder;
    folders.songs = options.songsFolder.empty() ? DataFolders::songs().string() : options.songsFolder;
    const fs::path replaysFolder = options.replaysFolder.empty() ? ReplayStore::folder() : fs::path(options.replaysFolder);
    // A finished run's replay goes to the replay folder, and to --save-replay's file.
    auto keepReplay = [&](const scrController& c, const ReplayRun::RunStart& start, bool won) {
        const bool store = ReplayRun::ShouldStore(c);
        if (c.replayPresses || (!store && options.saveReplayFile.empty())) return;
        std::string why;
        std::optional<std::string> hash = ReplayRun::ContentHashOf(c.levelName, folders, &why);
        if (!hash) {
            engine::log::warningf("No replay of this run: {}", why);
            return;
        }
        Replay r = ReplayRun::Record(c, start, won, *hash, options.gameVersion);
        if (store && !ReplayStore::Save(r, replaysFolder, &why)) engine::log::warningf("Replay not kept: {}", why);
        if (!options.saveReplayFile.empty() && !WriteReplayFile(options.saveReplayFile, r, &why))
            engine::log::errorf("Replay not written: {}", why);
    };

    const auto started = Clock::now();
    bool summaryWritten = false;
    // Headless with --level: one summary line, then the run stops. Headless from the
    // splash: one line per level played, and the flow goes on until --frames.
    const bool summarise = options.headless && !options.level.empty();
    const bool summariseEach = options.headless && options.level.empty();
    run.onController = [&, hostPtr](scrController& ctrl) {
        scrController* c = &ctrl;
        const ReplayRun::RunStart start = ReplayRun::CaptureStart();
        // A replay plays in the first run after it was chosen; the flow after it is the player's.
        ReplayRun::AttachWatched(ctrl);
        if (presses.ok && !presses.times.empty())
            c->observer.onSongScheduled = [hostPtr, c, &presses] { schedulePresses(*hostPtr, *c, presses.times); };
        c->observer.onRunEnded = [&, c, start](bool won) {
            keepReplay(*c, start, won);
            if (c->replayPresses) ReplayRun::EndWatch();
            if (summariseEach) {
                double wall = std::chrono::duration<double>(Clock::now() - started).count();
                std::ostream& out = options.summaryOut ? *options.summaryOut : std::cout;
                out << PlaySummaryLine(*c, c->levelName, won, wall) << std::endl;
                return;
            }
            if (!summarise || summaryWritten) return;
            summaryWritten = true;
            double wall = std::chrono::duration<double>(Clock::now() - started).count();
            std::ostream& out = options.summaryOut ? *options.summaryOut : std::cout;
            out << PlaySummaryLine(*c, options.level, won, wall) << std::endl;
            endRun();
        };
        WireWebPortals(*c);
    };
    // F11 and Alt+Enter change the window mode that the next start restores, as the
    // settings menu's switch does; kept at once, since no menu closes to flush it.
    host->onFullscreenToggled = [](bool on) {
        SaveWindowMode(on, std::nullopt);
        engine::Preferences::instance().flush();
    };
    host->onFocusChanged = [](bool focused) {
        if (scrController* c = scrController::instance()) c->OnFocusChanged(focused);
    };

    ReplayRun::SetFolders(folders);
    if (replay && !ReplayRun::Watch(*replay, error)) {
        std::cerr << "vorlo: " << error << "\n";
        return 1;
    }
    RegisterLevelScenes(engine, folders, run);
    MenuServices menuServices;
    menuServices.watchReplay = [](const Replay& r, std::string& error) { return ReplayRun::Watch(r, error); };
    MenuScenes::Register(engine, std::move(menuServices));
    // Calibration; a headless run of it is fed from --press-times and ends when it is left.
    CalibrationSceneOptions calibration;
    calibration.songsFolder = folders.songs;
    calibration.hostToAudioTime = run.hostToAudioTime;
    if (options.headless && options.level == CalibrationScene::kName && presses.ok)
        CalibrationScene::FeedPressTimes(calibration, *host, presses.times, [&](bool saved) {
            std::ostream& out = options.summaryOut ? *options.summaryOut : std::cout;
            out << CalibrationScene::SummaryLine(saved) << std::endl;
            endRun();
        });
    CalibrationScene::Register(engine, calibration);
    RegisterEditorScene(engine, run);
    InstallLocalization();
    // The chat presence outlives every scene of the run; headless runs have it too.
    InstallChatPresence(engine);

    std::string first = options.level.empty() ? std::string(SceneNames::splash) : options.level;
    if (options.editor) {
        first = std::string(GCNS::sceneEditor);
        Vorlo::scnEditor::fileToOpen = options.editorFile;
    }
    // A pack plays from a private unpacked copy, removed when the run ends.
    std::optional<LevelShare::UnpackedPack> pack;
    if (fs::path(first).extension() == LevelShare::kPackExtension && !engine.hasScene(first)) {
        pack = LevelShare::UnpackedPack::unpack(first, error);
        if (!pack) {
            std::cerr << "vorlo: " << error << "\n";
            return 1;
        }
        first = pack->levelFile().string();
    }
    if (!engine.hasScene(first)) {
        bool isFile = fs::path(first).extension() == ".vorlo";
        std::string sceneName;
        if (!isFile || !RegisterLevelFileScene(engine, first, run, error, sceneName)) {
            std::cerr << "vorlo: " << (isFile ? error : "there is no level \"" + first + "\"") << "\n";
            return 1;
        }
        first = sceneName;
    }
    if (!options.dialogAnswers.empty()) engine::FileDialogs::setScriptedAnswers(options.dialogAnswers);
    if (options.speed) {
        // A speed trial from its first run: the conductor plays the song at this pitch
        // and a won run goes on to the next multiplier, as from the level select.
        GCS::speedTrialMode = true;
        GCS::nextSpeedRun = *options.speed;
    }
    engine.loadScene(first);
    int code = host->run(engine, input);
    if (uint64_t last = host->pendingScriptFrame())
        engine::log::infof("The run ended at frame {}, before the input script's events up to frame {}",
                           host->framesRun(), last);
    if (!options.dialogAnswers.empty()) engine::FileDialogs::clearScripted();
    if (options.speed) {
        GCS::speedTrialMode = false;
        GCS::nextSpeedRun = GCS::currentSpeedRun = 1.f;
    }
    if (summarise && !summaryWritten)
        engine::log::warning("The run stopped before the level was won or failed (frame limit or window closed)");
    ReplayRun::EndWatch();
    if (audio.recording()) audio.stopRecording();
    prefs.flush();
    scrController::autoplayFromCommandLine = false;
    return code;
}
