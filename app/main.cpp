// vorlo: parses the command line, builds the host and runs the game.
#include "cli.h"
#include "demo_scene.h"

#include "game/GameMain.h"
#include "core/LevelDifficulty.h"
#include "game/LevelCommands.h"
#include "game/SceneryPorts.h"
#include "menus/SmallComponents.h"
#include "share/PackCommands.h"

#include "platform/device.h"
#include "platform/dialogs.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/input_script.h"
#include "platform/log.h"
#include "platform/prefs.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>

namespace {

// The log of this run goes beside the saves; the previous run's is kept as .old.
void openLogFile(const engine::files::Path& folder) {
    namespace files = engine::files;
    if (!files::createFolders(folder)) return;  // the preference store says why
    files::Path log = folder / "vorlo.log";
    if (files::exists(log)) files::rename(log, folder / "vorlo.log.old");
    if (!engine::log::setFile(log.string()))
        engine::log::warningf("Cannot write the log file '{}'; messages go to the terminal only", log.string());
}

// The engine demo scene (--demo): a window of tweened shapes and nothing of the game.
int runDemo(const CommandLine& cmd, std::vector<engine::ScriptEvent> script) {
    engine::HostConfig hc;
    hc.headless = cmd.headless;
    hc.fps = cmd.fps;
    hc.maxFrames = cmd.frames;
    hc.screenshots = cmd.screenshots;
    hc.width = cmd.width;
    hc.height = cmd.height;
    hc.pixelScale = cmd.pixelScale;
    hc.fullscreen = cmd.fullscreen;
    std::string error;
    auto host = engine::Host::create(hc, error);
    if (!host) {
        std::fprintf(stderr, "vorlo: %s\n", error.c_str());
        return 1;
    }
    engine::Preferences prefs(engine::Preferences::defaultFile());
    engine::Engine engine;
    engine::Input input;
    host->scheduleInputScript(std::move(script));
    registerDemoScene(engine);
    engine.loadSceneNow("demo");
    int code = host->run(engine, input);
    prefs.flush();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine cmd;
    std::string error;
    if (!parseCommandLine(argc, argv, cmd, error)) {
        std::fprintf(stderr, "vorlo: %s\n", error.c_str());
        return 2;
    }
    if (cmd.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (cmd.version) {
        std::printf("vorlo %s\n", VORLO_VERSION);
        return 0;
    }

    // The scenery's kinds and reader, so `check` and the game read scenes alike.
    InstallScenery();
    scrVersionText::applicationVersion = VORLO_VERSION;
    if (cmd.command == "floors") return runFloorsCommand(cmd.commandArgs);
    if (cmd.command == "check") return runCheckCommand(cmd.commandArgs);
    if (cmd.command == "pack") return LevelShare::runPackCommand(cmd.commandArgs, std::cout, std::cerr);
    if (cmd.command == "import") return LevelShare::runImportCommand(cmd.commandArgs, std::cout, std::cerr);
    if (cmd.command == "difficulty") return runDifficultyCommand(cmd.commandArgs);

    // A script that cannot be played stops the run before it starts, as a bad option does.
    engine::InputScript script;
    if (!cmd.inputScriptFile.empty()) {
        script = engine::readInputScript(cmd.inputScriptFile);
        if (!script.ok) {
            std::fprintf(stderr, "%s\n", script.error.c_str());
            return 2;
        }
    }
    // A dialog answers with a full path, as the system's own dialogs do.
    std::vector<std::optional<std::string>> answers;
    for (const std::string& a : cmd.dialogAnswers) {
        if (a == "cancel") answers.emplace_back(std::nullopt);
        else {
            std::error_code ec;
            std::filesystem::path full = std::filesystem::absolute(a, ec);
            answers.emplace_back((ec ? std::filesystem::path(a) : full).lexically_normal().string());
        }
    }

    openLogFile(engine::files::dataFolder());
    if (cmd.headless) {
        // Nobody is watching: never pop up a dialog or a browser.
        engine::FileDialogs::setGtkEnabled(false);
        engine::device::setUrlOpener([](const std::string& url) {
            engine::log::infof("headless: not opening '{}'", url);
            return true;
        });
    }
    if (cmd.demo) {
        if (!answers.empty()) engine::FileDialogs::setScriptedAnswers(answers);
        return runDemo(cmd, std::move(script.events));
    }

    GameOptions game;
    game.headless = cmd.headless;
    game.fps = cmd.fps;
    game.frames = cmd.frames;
    game.screenshots = cmd.screenshots;
    game.width = cmd.width;
    game.height = cmd.height;
    game.pixelScale = cmd.pixelScale;
    game.fullscreen = cmd.fullscreen;
    game.level = cmd.level;
    game.autoplay = cmd.autoplay;
    game.worldMenu = cmd.worldMenu;
    game.editor = cmd.editor;
    game.editorFile = cmd.editorFile;
    game.offsetMs = cmd.offsetMs;
    game.pressTimesFile = cmd.pressTimesFile;
    game.speed = cmd.speed;
    game.saveReplayFile = cmd.saveReplayFile;
    game.replayFile = cmd.replayFile;
    game.gameVersion = VORLO_VERSION;
    game.recordAudio = cmd.recordAudio;
    game.hitsounds = cmd.hitsounds;
    game.inputScript = std::move(script.events);
    game.dialogAnswers = std::move(answers);
    return runGame(game);
}
