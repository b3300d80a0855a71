// vorlo: parses the command line, builds the host and runs the game.
#include "cli.h"
#include "demo_scene.h"

#include "platform/device.h"
#include "platform/dialogs.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"

#include <cstdio>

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

    engine::HostConfig hc;
    hc.headless = cmd.headless;
    hc.fps = cmd.fps;
    hc.maxFrames = cmd.frames;
    hc.screenshots = cmd.screenshots;
    hc.width = cmd.width;
    hc.height = cmd.height;
    hc.pixelScale = cmd.pixelScale;
    hc.fullscreen = cmd.fullscreen;
    auto host = engine::Host::create(hc, error);
    if (!host) {
        std::fprintf(stderr, "vorlo: %s\n", error.c_str());
        return 1;
    }

    engine::files::Path data = engine::files::dataFolder();
    openLogFile(data);
    engine::Preferences prefs(engine::Preferences::defaultFile());
    if (cmd.headless) {
        // Nobody is watching: never pop up a dialog or a browser.
        engine::FileDialogs::setGtkEnabled(false);
        engine::device::setUrlOpener([](const std::string& url) {
            engine::log::infof("headless: not opening '{}'", url);
            return true;
        });
    }

    engine::Engine engine;
    engine::Input input;
    registerDemoScene(engine);
    engine.loadSceneNow("demo");
    int code = host->run(engine, input);
    prefs.flush();
    return code;
}
