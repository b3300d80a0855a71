// The headless host: virtual clock, scripted events with their stamps, the
// full-screen keys that are never a game press, and screenshots.
#include "platform/engine.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/log.h"

#include "temp_folder.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace engine;
using testing_support::TempFolder;

namespace {

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::reset();
        HostConfig c;
        c.headless = true;
        // 50 frames per second makes each step 0.02 s, the figure that the stamps and frame
        // numbers in these tests are built on.
        c.fps = 50;
        c.width = 320;
        c.height = 180;
        std::string error;
        host = Host::create(c, error);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use host
        // without checking it.
        ASSERT_TRUE(host) << error;
        engine.createEmptyScene("s");
    }
    void TearDown() override { Time::reset(); }

    // The event is zeroed first, so fields that a test doesn't set hold no garbage.
    static SDL_Event keyEvent(Uint32 type, SDL_Keycode k, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        return e;
    }

    // Declared first and therefore destroyed last: the engine and its callbacks go before the host
    // and its renderer.
    std::unique_ptr<Host> host;
    Engine engine;
    Input input;
};

}  // namespace

TEST_F(HostTest, VirtualClockAdvancesOneStepPerFrame) {
    for (int i = 0; i < 100; ++i) host->runFrame(engine, input);
    EXPECT_EQ(host->framesRun(), 100u);
    EXPECT_EQ(Time::frameCount, 100u);
    EXPECT_NEAR(Time::unscaledTime, 2.0, 1e-9) << "100 frames at 50 per second";
    EXPECT_NEAR(Time::unscaledDeltaTime, 0.02, 1e-12);
    // The last frame began at 99 x 0.02 = 1.98, whereas engine time already includes that frame's
    // step and reads 2.0.
    EXPECT_NEAR(host->now(), 99 * 0.02, 1e-9) << "the host clock is the start of the last frame";
}

TEST_F(HostTest, ScriptedEventsArriveInTheFrameThatReachesTheirStampAndKeepIt) {
    std::vector<std::pair<uint64_t, double>> seen;  // (frame, stamp) of each press
    engine.addFrameCallback(FramePhase::Early, [&] {
        // In the Early phase frameCount still holds the number of finished frames, so 1 is added
        // to get the current one.
        for (auto& p : input.presses()) seen.emplace_back(Time::frameCount + 1, p.stamp);
    });
    host->pushScriptedEvent(keyEvent(SDL_KEYDOWN, SDLK_SPACE), 0.05);
    host->pushScriptedEvent(keyEvent(SDL_KEYUP, SDLK_SPACE), 0.055);
    // Pushed last but stamped earliest, so the events must be delivered by stamp and not in the
    // order they were pushed.
    host->pushScriptedEvent(keyEvent(SDL_KEYDOWN, SDLK_j), 0.02);
    for (int i = 0; i < 6; ++i) host->runFrame(engine, input);
    // Frames start at 0, 0.02, 0.04, 0.06 ...: 0.02 is seen by frame 2, 0.05 by frame 4.
    ASSERT_EQ(seen.size(), 2u);
    // The stamp 0.05 is too late for frame 3, which starts at 0.04, so it waits for frame 4 at
    // 0.06. The release at 0.055 lands in that same frame, and the press is still reported.
    EXPECT_EQ(seen[0].first, 2u);
    EXPECT_DOUBLE_EQ(seen[0].second, 0.02);
    EXPECT_EQ(seen[1].first, 4u);
    EXPECT_DOUBLE_EQ(seen[1].second, 0.05) << "the stamp is the event's own moment, not the frame's";
}

TEST_F(HostTest, FullScreenKeysToggleAndAreNeverAGamePress) {
    bool anyPress = false;
    engine.addFrameCallback(FramePhase::Early, [&] { anyPress = anyPress || input.anyKeyDown(); });
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
    } toggles[] = {{SDLK_F11, KMOD_NONE}, {SDLK_RETURN, KMOD_LALT}, {SDLK_KP_ENTER, KMOD_RALT}};
    bool expected = false;
    // The small offset keeps the stamps clear of the frame starts, where rounding could decide
    // which frame gets the event.
    double t = 0.001;
    for (auto& c : toggles) {
        host->pushScriptedEvent(keyEvent(SDL_KEYDOWN, c.key, c.mod), t);
        host->pushScriptedEvent(keyEvent(SDL_KEYUP, c.key, c.mod), t + 0.03);
        t += 0.1;
    }
    for (int i = 0; i < 20; ++i) {
        host->runFrame(engine, input);
        // The key presses are stamped 0.001, 0.101 and 0.201, and the first frames to start after
        // them are those at 0.02, 0.12 and 0.22, which are i = 1, 6 and 11.
        if (i == 1 || i == 6 || i == 11) {
            expected = !expected;
            EXPECT_EQ(host->fullscreen(), expected) << "after frame " << i + 1;
        }
    }
    EXPECT_FALSE(anyPress);
    // Plain Return is a game press and toggles nothing.
    host->pushScriptedEvent(keyEvent(SDL_KEYDOWN, SDLK_RETURN), host->now() + 0.01);
    // The clock stands at 19 x 0.02 = 0.38, so the stamp is 0.39 and the frame starting at 0.40
    // picks it up.
    host->runFrame(engine, input);
    host->runFrame(engine, input);
    EXPECT_TRUE(anyPress);
    EXPECT_EQ(host->fullscreen(), expected);
}

TEST_F(HostTest, ScreenshotOfTheFrameIsAPngOfTheDrawnPixels) {
    TempFolder dir;
    engine.addFrameCallback(FramePhase::Render, [&] {
        SDL_Renderer* r = host->renderer();
        SDL_SetRenderDrawColor(r, 200, 40, 10, 255);
        // Covers exactly the left half of the 320 x 180 frame, so one sample on each side tells
        // drawn pixels from background.
        SDL_Rect left{0, 0, 160, 180};
        SDL_RenderFillRect(r, &left);
    });
    // Only a request: the file is written during the next runFrame and contains what the Render
    // callback drew in it.
    host->requestScreenshot((dir / "shot.png").string());
    host->runFrame(engine, input);
    SDL_Surface* s = IMG_Load((dir / "shot.png").c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    EXPECT_EQ(s->w, 320);
    EXPECT_EQ(s->h, 180);
    // Reads the pixel through the surface's own format, since the loaded PNG may have three or
    // four bytes per pixel. Rows are found by pitch because they can be padded, and memcpy takes
    // just the pixel's bytes, which needn't be aligned.
    auto pixel = [s](int x, int y) {
        Uint8 r, g, b, a;
        Uint32 v = 0;
        std::memcpy(&v, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                    s->format->BytesPerPixel);
        SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
        return std::array<int, 3>{r, g, b};
    };
    EXPECT_EQ(pixel(10, 10), (std::array<int, 3>{200, 40, 10}));
    EXPECT_EQ(pixel(300, 170), (std::array<int, 3>{0, 0, 0})) << "the rest is the cleared background";
    SDL_FreeSurface(s);
    log::setQuiet(true);
    EXPECT_FALSE(host->screenshot((dir / "missing" / "x.png").string())) << "a bad path fails, no crash";
    log::setQuiet(false);
}
