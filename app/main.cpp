// vorlo: parses the command line, builds the host and runs the game.
#include "cli.h"
#include "demo_scene.h"

#include "platform/engine.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/log.h"

#include <cstdio>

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
    engine::Engine engine;
    engine::Input input;
    registerDemoScene(engine);
    engine.loadSceneNow("demo");
    return host->run(engine, input);
}
