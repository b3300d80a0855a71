// Presses travel from scripted SDL events through the headless host and the per-frame
// input state to the press rule, keeping the moment each was seen.
#include "input/KrInput.h"
#include "platform/engine.h"
#include "platform/host.h"
#include "platform/input.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

SDL_Event key(Uint32 type, SDL_Keycode k, uint16_t mods = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mods;
    return e;
}

TEST(MainPressThroughTheHost, EachPressKeepsItsOwnStampAndTheFullScreenToggleNeverCounts) {
    engine::HostConfig cfg;
    cfg.headless = true;
    cfg.fps = 50;  // frames start at 0, 0.02, 0.04 …
    std::string error;
    auto host = engine::Host::create(cfg, error);
    ASSERT_TRUE(host) << error;
    engine::Engine eng;
    engine::Input input;
    eng.createEmptyScene("press test");

    struct Seen {
        uint64_t frame;
        KrMainPress press;
    };
    std::vector<Seen> seen;
    std::vector<KrMainPress> buffer;
    eng.addFrameCallback(engine::FramePhase::AfterUpdate, [&] {
        KrInput::MainPressesThisFrame(input, KrPressContext{}, buffer);
        for (const KrMainPress& p : buffer) seen.push_back({host->framesRun(), p});
    });

    host->pushScriptedEvent(key(SDL_KEYDOWN, SDLK_SPACE), 0.0123);
    host->pushScriptedEvent(key(SDL_KEYDOWN, SDLK_LALT), 0.0124);
    host->pushScriptedEvent(key(SDL_KEYUP, SDLK_SPACE), 0.0150);
    host->pushScriptedEvent(key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT), 0.0250);  // toggles full screen
    host->pushScriptedEvent(key(SDL_KEYDOWN, SDLK_SPACE, KMOD_LALT), 0.0310);
    host->pushScriptedEvent(key(SDL_KEYDOWN, SDLK_x, KMOD_LALT), 0.0333);
    for (int i = 0; i < 4; ++i) host->runFrame(eng, input);

    // The frame starting at 0.02 saw Space and Alt: Alt is reserved, so it has no press.
    // The frame starting at 0.04 saw the toggle, Space and X: the two keys, each at its own time.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].frame, 2u);
    EXPECT_EQ(seen[0].press.key, SDLK_SPACE);
    EXPECT_DOUBLE_EQ(seen[0].press.stamp, 0.0310);
    EXPECT_EQ(seen[1].press.key, SDLK_x);
    EXPECT_DOUBLE_EQ(seen[1].press.stamp, 0.0333);
    EXPECT_TRUE(host->fullscreen()) << "the toggle still toggled";
}

}  // namespace
