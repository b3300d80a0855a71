/*
 * Holds R through frames of an eighth of a second to find when scrSaveLoader warns and erases,
 * first through the engine with an SDL key event, then by calling Tick directly. 0.125 is exact in
 * binary, so the summed time lands on 3 and 3.5 s without rounding and each limit is tested from
 * both sides. The last test checks which text goes with each warning stage.
 */
#include "progress_fixture.h"

#include "platform/engine.h"
#include "platform/input.h"
#include "progress/scrSaveLoader.h"

#include <SDL.h>

namespace {

using HoldToErase = SavedStore;

TEST_F(HoldToErase, HoldingRWarnsThenErasesTheHighestLevelAndTheBonusOnly) {
    Persistence::SaveMaxLevel(20);
    prefs->setInt("isBonusUnlocked", 1);
    Persistence::SetPercentCompletion(0, 1.f);

    engine::Engine eng;
    engine::Input input;
    int introLoads = 0;
    eng.registerScene("scnIntro", [&](engine::Scene&) { ++introLoads; });
    engine::Scene& scene = eng.createEmptyScene("web");
    scene.createObject("saveLoader").addComponent<scrSaveLoader>();

    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_r;
    // One key-down and no key-up, so R counts as held in the steps that follow.
    input.handleEvent(down, 0);
    // 1/8 s frames: past 3 s the warning turns to its second stage, past 3.5 s it erases.
    for (int frame = 1; frame <= 24; ++frame) {  // up to exactly 3 s
        eng.step(0.125);
        EXPECT_EQ(scrSaveLoader::clearwarning, 1) << "frame " << frame;
    }
    for (int frame = 25; frame <= 28; ++frame) {  // up to exactly 3.5 s
        eng.step(0.125);
        EXPECT_EQ(scrSaveLoader::clearwarning, 2) << "frame " << frame;
    }
    EXPECT_EQ(Persistence::GetMaxLevel(), 20) << "nothing erased yet";
    // Frame 29 brings the hold to 3.625 s, the first total past 3.5, so the erase happens here.
    eng.step(0.125);
    EXPECT_EQ(introLoads, 0) << "the intro loads at the start of the next frame";
    eng.step(0.125);
    EXPECT_EQ(introLoads, 1);
    // Reopening from disk shows that the erase was saved and not just made in memory.
    restart();
    EXPECT_EQ(Persistence::GetMaxLevel(), 0);
    EXPECT_EQ(GCS::maxlevel, 0);
    EXPECT_FALSE(Persistence::IsBonusUnlocked());
    EXPECT_EQ(Persistence::GetPercentCompletion(0), 1.f) << "world progress stays";
}

TEST_F(HoldToErase, LettingGoResetsTheHold) {
    scrSaveLoader loader;
    for (int i = 0; i < 28; ++i) EXPECT_FALSE(loader.Tick(true, 0.125f));
    EXPECT_EQ(scrSaveLoader::clearwarning, 2);
    EXPECT_FALSE(loader.Tick(false, 0.125f));
    EXPECT_EQ(scrSaveLoader::clearwarning, 0);
    EXPECT_EQ(loader.timer, 0.f);
    for (int i = 0; i < 28; ++i) EXPECT_FALSE(loader.Tick(true, 0.125f)) << "a fresh hold starts from zero";
    EXPECT_TRUE(loader.Tick(true, 0.125f));
    EXPECT_EQ(loader.timer, 0.f) << "the timer restarts after an erase";
}

// Level 17 still gets the plain text and 18 the Complete one. Without a lookup function the text
// is the key itself.
TEST(MaxLevelTracker, ShowsTheHighestLevelOrTheHoldWarning) {
    EXPECT_EQ(scrMaxLevelTracker::Text(0, 7), "Highest Level Reached: 7");
    EXPECT_EQ(scrMaxLevelTracker::Text(1, 7), "webgl.holding");
    EXPECT_EQ(scrMaxLevelTracker::Text(1, 18), "webgl.holdingComplete");
    EXPECT_EQ(scrMaxLevelTracker::Text(2, 17), "webgl.erased");
    EXPECT_EQ(scrMaxLevelTracker::Text(2, 30, [](std::string_view k) { return "<" + std::string(k) + ">"; }),
              "<webgl.erasedComplete>");
}

}  // namespace
