// The splash: when it goes on, and where to.
#include "menus_fixture.h"

#include "fx/FlashLimiter.h"
#include "menus/scnSplash.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_graphics.h"
#include "progress/Persistence.h"

namespace {

using engine::Color;

// Seconds of host time until the active scene is `name`.
double secondsUntil(MenusTest& t, const std::function<std::string()>& active, const std::function<void()>& frame,
                    const std::string& name, double limit) {
    // The scene is checked before each frame, so one that is already active gives 0 and one
    // reached after 18 frames gives 0.3. Running out of time gives -1, which would pass a check
    // that has only an upper bound.
    for (int i = 0; i < int(limit * 60); ++i) {
        if (active() == name) return i / 60.0;
        frame();
    }
    return -1;
}

// Times are counted in frames of 1/60 s until the level select is active, not read from a wall
// clock, so the speed of the machine does not matter.
class SplashTest : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        // The level select is a play scene of the game's content; a plain one stands in.
        registerPlain("scnMobileMenu", Color::hex(0x303060));
    }
    // The default limit leaves room beyond the longest expected way, four seconds of waiting and a
    // fade of 0.3 s.
    double secondsToMenu(double limit = 6) {
        return secondsUntil(*this, [this] { return activeName(); }, [this] { frames(1); }, "scnMobileMenu", limit);
    }
};

TEST_F(SplashTest, WithoutAKeyTheSplashGoesOnFourSecondsAfterTheStart) {
    engine->loadSceneNow("scnSplash");
    frames(60);
    shot();
    save("splash");
    // The second added is the 60 frames already run before the counting starts.
    const double t = 1 + secondsToMenu();
    EXPECT_GT(t, 4.0) << "never before four seconds have passed";
    EXPECT_LT(t, 4.0 + 0.3 + 0.1) << "then the fade and the menu";
}

TEST_F(SplashTest, AnyKeyOrAnAutoplayedRunSkipsIt) {
    engine->loadSceneNow("scnSplash");
    frames(30);
    pressKey(SDLK_x);
    // Counted from the key press, which comes half a second in, long before the splash would go on
    // by itself.
    const double afterKey = secondsToMenu(1);
    EXPECT_GE(afterKey, 0.25);
    EXPECT_LE(afterKey, 0.4) << "a fade of 0.3 s, then the menu";

    // The clock starts over so that the time spent on the first splash does not count towards the
    // second.
    engine::Time::reset();
    scrController::autoplayFromCommandLine = true;
    engine->loadSceneNow("scnSplash");
    const double autoplayed = secondsToMenu();
    EXPECT_NEAR(autoplayed, 1.5 + 0.3, 0.1);
}

TEST_F(SplashTest, ThePhoneSplashGoesToTheMobileMenuAtOnce) {
    // Set to another scene first, so that the check below proves the splash itself changed it.
    GCNS::sceneLevelSelect = "scnNewIntro";
    engine->registerScene("scnSplashMobile", MenuScenes::BuildSplash);
    engine->loadSceneNow("scnSplashMobile");
    // Two frames are far too few for a wait or a fade of 0.3 s, so reaching the menu shows that
    // both were left out.
    frames(2);
    EXPECT_EQ(GCNS::sceneLevelSelect, "scnMobileMenu");
    EXPECT_EQ(activeName(), "scnMobileMenu");
}

// R asks for reduced flashing and another key declines it. Either one counts as an answer, is
// stored, and sends the splash on.
TEST_F(SplashTest, TheFirstStartAsksOnceAboutFlashingAndTheKeyThatAnswersGoesOn) {
    struct Case {
        SDL_Keycode key;
        bool reduced;
    };
    for (const Case c : {Case{SDLK_r, true}, Case{SDLK_x, false}}) {
        engine::Time::reset();
        // Each case needs the limiter off and no stored answer, or the first case's answer would
        // keep the notice from the second.
        FlashLimiter::SetEnabled(false);
        prefs->deleteAll();  // a first start
        engine->loadSceneNow("scnSplash");
        if (c.reduced) {
            // Half a second past the normal wait, when a splash without a notice would already
            // have faded out.
            frames(int(scnSplash::kWaitSeconds * 60) + 30);
            EXPECT_EQ(activeName(), "scnSplash") << "the notice holds the splash past its wait";
            shot();
            save("splash_flash_notice");
        } else {
            frames(30);
        }
        engine::GameObject* notice = engine->activeScene()->find("FlashNoticeCanvas");
        ASSERT_TRUE(notice && notice->activeInHierarchy());
        pressKey(c.key);
        EXPECT_GE(secondsToMenu(1), 0) << "the answer goes on to the menu";
        EXPECT_EQ(Persistence::GetReducedFlashing(), c.reduced);
        EXPECT_EQ(FlashLimiter::Enabled(), c.reduced);
        EXPECT_TRUE(Persistence::GetFlashNoticeAnswered());

        engine->loadSceneNow("scnSplash");
        frames(2);
        EXPECT_FALSE(engine->activeScene()->find("FlashNoticeCanvas")) << "asked once";
    }
    FlashLimiter::SetEnabled(false);

    // An autoplayed run presses through it and leaves the question open.
    prefs->deleteAll();
    engine::Time::reset();
    scrController::autoplayFromCommandLine = true;
    engine->loadSceneNow("scnSplash");
    EXPECT_NEAR(secondsToMenu(), 1.5 + 0.3, 0.1);
    EXPECT_FALSE(Persistence::GetFlashNoticeAnswered());
    EXPECT_FALSE(FlashLimiter::Enabled());
}

}  // namespace

namespace {

TEST_F(MenusTest, InDebugModeF5ReadsTheStringTableAgain) {
    registerPlain("plain", engine::Color::hex(0x303060));
    engine->loadSceneNow("plain");
    frames(2);
    // One capture covers both presses and its counts add up: 0 after the first F5 and 1, not 2,
    // after the second.
    engine::log::Capture log;
    pressKey(SDLK_F5);
    EXPECT_EQ(log.count(engine::LogLevel::Info, "download strings from web"), 0) << "only in debug mode";
    KrC::setDebug(true);
    pressKey(SDLK_F5);
    EXPECT_EQ(log.count(engine::LogLevel::Info, "download strings from web"), 1);
    EXPECT_EQ(log.count(engine::LogLevel::Info, "no online copy"), 1);
}

}  // namespace
