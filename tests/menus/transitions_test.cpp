// The black transition panel across a change of scene, and the loading scene.
#include "menus_fixture.h"

#include "core/LevelFlow.h"
#include "menus/scrLoader.h"

namespace {

using engine::Color;
using engine::LogLevel;

// The two colours differ by 144 in red and in green, and their lowest channel is 48 above black,
// so the tolerance of 24 in isColour() cannot take one for another or for black.
const Color kRed = Color::hex(0xc03030);
const Color kGreen = Color::hex(0x30c030);

// Each channel may be off by up to 23 of 255, and all three must match.
bool isColour(const engine::Image& img, int x, int y, Color c) {
    const auto& p = img.at(x, y);
    return std::abs(p.r - c.r8()) < 24 && std::abs(p.g - c.g8()) < 24 && std::abs(p.b - c.b8()) < 24;
}

// Whether the loading scene's object `name` is drawn in the frame just run.
bool loadingObjectShowingIn(engine::Engine& e, const char* name) {
    // False as well when the loading scene is not loaded or has no such object. An object under an
    // inactive parent counts as hidden.
    engine::Scene* loading = e.findScene("scnLoading");
    engine::GameObject* o = loading ? loading->find(name) : nullptr;
    return o && o->activeInHierarchy();
}

// Frames of a wipe of `seconds` at 60 frames per second.
int framesOf(double seconds) { return int(seconds * 60 + 0.5); }

// Screens are taken near the middle of each wipe, when one edge is black and the other is not. The
// black enters from the right and must leave to the left, so the two halves look like one band
// passing over both scenes.
TEST_F(MenusTest, TheBlackBandCrossesBothScenesInOneDirection) {
    registerPlain("red", kRed);
    registerPlain("green", kGreen);
    engine->loadSceneNow("red");
    frames(framesOf(0.3) + 2);
    const engine::Image& uncovered = shot();
    ASSERT_TRUE(isColour(uncovered, 5, 90, kRed) && isColour(uncovered, kWidth - 5, 90, kRed))
        << "the red scene's own wipe from black has finished";

    // The target is named before the wipe begins, since the load that follows the wipe goes by it.
    GCS::sceneToLoad = "green";
    scrUIController::instance()->WipeToBlack(WipeDirection::StartsFromRight);
    // The whole wipe is 18 frames and half of it 9; shot() runs the ninth itself.
    frames(framesOf(0.15) - 1);
    const engine::Image& half = shot();
    save("wipe_to_black_half");
    EXPECT_TRUE(isBlack(half, kWidth - 5, 90)) << "the black grows from the right edge";
    EXPECT_TRUE(isColour(half, 5, 90, kRed)) << "the left half is still uncovered";

    ASSERT_TRUE(runUntilActive("green", 120));
    EXPECT_EQ(engine->findScene("scnLoading") != nullptr, true) << "the loading scene stays loaded beside it";
    frames(framesOf(0.15) - 2);
    const engine::Image& after = shot();
    save("wipe_from_black_half");
    EXPECT_TRUE(isBlack(after, 5, 90)) << "the black leaves through the left edge";
    EXPECT_TRUE(isColour(after, kWidth - 5, 90, kGreen));
    frames(framesOf(0.3));
    EXPECT_FALSE(scrUIController::instance()->transitionShowing()) << "the panel hides when the wipe is over";
}

// In a speed trial the 0.3 s are divided by the multiplier: 0.3 / 1.5 is 0.2 and 0.3 / 1.2 is
// 0.25. Without one the multiplier plays no part, and a time scale of 0 changes nothing.
TEST_F(MenusTest, WipesLastTheTransitionTimeEvenWhilePaused) {
    struct Case {
        bool speedTrial;
        float multiplier;
        double timeScale;
        double seconds;
    };
    const Case cases[] = {{false, 1, 1, 0.3}, {true, 1.5f, 1, 0.2}, {false, 1, 0, 0.3}, {true, 1.2f, 0, 0.25}};
    registerPlain("red", kRed, false);
    for (const Case& c : cases) {
        GCS::speedTrialMode = c.speedTrial;
        GCS::currentSpeedRun = c.multiplier;
        // The case before may have left the time scale at 0. The scene is loaded at normal speed
        // and the case's own scale is set only just before the wipe.
        engine::Time::timeScale = 1;
        engine->loadSceneNow("red");
        frames(1);
        EXPECT_FLOAT_EQ(scrUIController::transitionTime(), float(c.seconds));
        engine::Time::timeScale = c.timeScale;
        GCS::sceneToLoad = "red";
        scrUIController::instance()->WipeToBlack(WipeDirection::StartsFromLeft);
        // Frames are counted until the loading scene appears, which marks the end of the wipe. The
        // bound of 100 keeps a wipe that never ends from hanging the test.
        int n = 0;
        while (!engine->findScene("scnLoading") && n < 100) frames(1), ++n;
        EXPECT_NEAR(n, framesOf(c.seconds), 2) << "multiplier " << c.multiplier << ", time scale " << c.timeScale;
        EXPECT_EQ(scrUIController::wipeDirection, WipeDirection::StartsFromLeft);
    }
}

TEST_F(MenusTest, ASecondWipeInTheSameSceneIsIgnoredAndTheFirstTargetWins) {
    registerPlain("red", kRed, false);
    registerPlain("green", kGreen, false);
    registerPlain("blue", Color::hex(0x3030c0), false);
    engine->loadSceneNow("red");
    frames(1);
    LevelFlow::Go({TravelHow::Wipe, "green", WipeDirection::StartsFromRight});
    // Five of the wipe's 18 frames, so the second request comes while the first is still running.
    frames(5);
    LevelFlow::Go({TravelHow::Wipe, "blue", WipeDirection::StartsFromLeft});
    // Target and direction must both be those of the first request: taking over either one would
    // send the running wipe to the wrong scene or turn its band around.
    EXPECT_EQ(GCS::sceneToLoad, "green");
    EXPECT_EQ(scrUIController::wipeDirection, WipeDirection::StartsFromRight);
    EXPECT_TRUE(runUntilActive("green", 120));
}

// Loads of 1, 30 and 90 frames stand for one that is done at once, one of half a second and one of
// a second and a half. Only the last passes the one-second mark.
TEST_F(MenusTest, TheLoadingPlanetsAndTextShowOnlyWhenALoadTakesOverASecond) {
    struct Case {
        int buildFrames;
        bool shown;
    };
    const Case cases[] = {{1, false}, {30, false}, {90, true}};
    for (const Case& c : cases) {
        const std::string target = "built in " + std::to_string(c.buildFrames);
        int steps = 0;
        // False means not finished yet, and the builder is called again. With n = 90 it returns
        // false 89 times and makes the camera on the 90th call.
        engine->registerSteppedScene(target, [&steps, n = c.buildFrames](engine::Scene& s) {
            if (++steps < n) return false;
            s.createObject("Main Camera").addComponent<engine::Camera>().backgroundColor = kGreen;
            return true;
        });
        GCS::sceneToLoad = target;
        engine->loadSceneNow("scnLoading");
        // -1 stands for never shown. Frames are numbered from 1, so the checks below can test for
        // a value above 0.
        int planetsFrom = -1, textFrom = -1;
        for (int i = 1; i <= 200 && activeName() != target; ++i) {
            // Besides taking the picture this runs the frame; nothing else in the loop moves time
            // on.
            shot();
            const bool planets = loadingObjectShowingIn(*engine, "LoadingPlanets");
            const bool text = loadingObjectShowingIn(*engine, "LoadingCanvas");
            if (planets && planetsFrom < 0) {
                planetsFrom = i;
                save("loading_slow");
            }
            if (text && textFrom < 0) textFrom = i;
        }
        EXPECT_EQ(activeName(), target);
        EXPECT_EQ(planetsFrom > 0, c.shown) << c.buildFrames << " frames of loading; planets from frame " << planetsFrom;
        EXPECT_EQ(textFrom > 0, c.shown) << c.buildFrames << " frames of loading; text from frame " << textFrom;
        if (c.shown) {
            // A second is 60 frames, so the first frame beyond it is the 61st.
            EXPECT_NEAR(planetsFrom, 61, 2) << "they come after a second";
        }
    }
}

// Both cases end in the level select, but each has its own message and log level.
TEST_F(MenusTest, ALoadWithoutAKnownTargetGoesToTheLevelSelect) {
    struct Case {
        const char* target;
        LogLevel level;
        const char* message;
    };
    const Case cases[] = {
        {"9-9", LogLevel::Error, "There is no scene \"9-9\" to load"},
        {"", LogLevel::Warning, "has no scene to load"},
    };
    registerPlain("scnMobileMenu", engine::Color::hex(0x303060));  // the level select
    for (const Case& c : cases) {
        GCS::sceneToLoad = c.target;
        // Opened anew for each case, so the count of one belongs to that case alone.
        engine::log::Capture log;
        engine->loadSceneNow("scnLoading");
        EXPECT_TRUE(runUntilActive("scnMobileMenu", 30)) << c.target;
        EXPECT_EQ(log.count(c.level, c.message), 1) << c.target;
        // The fallback is written back into the target, so the rejected name does not stay behind
        // for a later load.
        EXPECT_EQ(GCS::sceneToLoad, "scnMobileMenu");
    }
}

}  // namespace
