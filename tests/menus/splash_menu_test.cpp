// The splash and the level select: when the splash goes on, and how the level select
// is navigated and where entering a level leads.
#include "menus_fixture.h"

#include "fx/FlashLimiter.h"
#include "menus/scnMobileMenu.h"
#include "menus/scnSplash.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_graphics.h"
#include "progress/Persistence.h"

namespace {

using engine::Color;

// Seconds of host time until the active scene is `name`.
double secondsUntil(MenusTest& t, const std::function<std::string()>& active, const std::function<void()>& frame,
                    const std::string& name, double limit) {
    for (int i = 0; i < int(limit * 60); ++i) {
        if (active() == name) return i / 60.0;
        frame();
    }
    return -1;
}

class SplashTest : public MenusTest {
protected:
    double secondsToMenu(double limit = 6) {
        return secondsUntil(*this, [this] { return activeName(); }, [this] { frames(1); }, "scnMobileMenu", limit);
    }
};

TEST_F(SplashTest, WithoutAKeyTheSplashGoesOnFourSecondsAfterTheStart) {
    engine->loadSceneNow("scnSplash");
    frames(60);
    shot();
    save("splash");
    const double t = 1 + secondsToMenu();
    EXPECT_GT(t, 4.0) << "never before four seconds have passed";
    EXPECT_LT(t, 4.0 + 0.3 + 0.1) << "then the fade and the menu";
}

TEST_F(SplashTest, AnyKeyOrAnAutoplayedRunSkipsIt) {
    engine->loadSceneNow("scnSplash");
    frames(30);
    pressKey(SDLK_x);
    const double afterKey = secondsToMenu(1);
    EXPECT_GE(afterKey, 0.25);
    EXPECT_LE(afterKey, 0.4) << "a fade of 0.3 s, then the menu";

    engine::Time::reset();
    scrController::autoplayFromCommandLine = true;
    engine->loadSceneNow("scnSplash");
    const double autoplayed = secondsToMenu();
    EXPECT_NEAR(autoplayed, 1.5 + 0.3, 0.1);
}

TEST_F(SplashTest, ThePhoneSplashGoesToTheMobileMenuAtOnce) {
    GCNS::sceneLevelSelect = "scnNewIntro";
    engine->registerScene("scnSplashMobile", MenuScenes::BuildSplash);
    engine->loadSceneNow("scnSplashMobile");
    frames(2);
    EXPECT_EQ(GCNS::sceneLevelSelect, "scnMobileMenu");
    EXPECT_EQ(activeName(), "scnMobileMenu");
}

TEST_F(SplashTest, TheFirstStartAsksOnceAboutFlashingAndTheKeyThatAnswersGoesOn) {
    struct Case {
        SDL_Keycode key;
        bool reduced;
    };
    for (const Case c : {Case{SDLK_r, true}, Case{SDLK_x, false}}) {
        engine::Time::reset();
        FlashLimiter::SetEnabled(false);
        prefs->deleteAll();  // a first start
        engine->loadSceneNow("scnSplash");
        if (c.reduced) {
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

class LevelSelectTest : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        registerPlain("1-1", Color::hex(0x303060));
        registerPlain("1-2", Color::hex(0x306030));
        registerPlain("1-X", Color::hex(0x603030));
    }
    scnMobileMenu& open() {
        engine->loadSceneNow("scnMobileMenu");
        frames(2);
        return *scnMobileMenu::instance();
    }
    static std::string name(int index) { return std::string(GCNS::levelScenes[size_t(index)]); }
    /// The pointer reported at window point (x, y) in the next frame.
    void pointerTo(int x, int y) {
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.x = x;
        move.motion.y = y;
        host->pushScriptedEvent(move, host->now());
        frames(1);
    }
    /// The level of the cell at window point (x, y), or "".
    static std::string cellAt(const scnMobileMenu& menu, int x, int y) {
        for (const auto& row : menu.rows())
            for (const scnMobileMenu::Cell& cell : row)
                if (cell.box->gameObject().getComponent<engine::RectTransform>()->containsWindowPoint(
                        {float(x), float(y)}))
                    return name(cell.levelIndex);
        return {};
    }
};

TEST_F(LevelSelectTest, SelectionStartsAtTheSavedLevelAndSkipsLevelsNotBuilt) {
    struct Case {
        int saved;  // index in the level list; -1: nothing saved
        const char* selected;
    };
    const Case cases[] = {{-1, "1-1"}, {1, "1-2"}, {3, "1-1"}};  // 1-4 is not built
    for (const Case& c : cases) {
        prefs->deleteAll();
        if (c.saved >= 0) Persistence::SetSavedCurrentLevel(c.saved);
        EXPECT_EQ(name(open().selectedLevel()), c.selected) << c.saved;
    }
}

TEST_F(LevelSelectTest, ArrowsMoveAndOnlyBuiltLevelsCanBeEntered) {
    scnMobileMenu& menu = open();
    pressKey(SDLK_RIGHT);
    EXPECT_EQ(name(menu.selectedLevel()), "1-2");
    pressKey(SDLK_RIGHT);
    pressKey(SDLK_RETURN);
    EXPECT_EQ(name(menu.selectedLevel()), "1-3");
    EXPECT_FALSE(engine->findScene("scnLoading")) << "1-3 is not built: nothing happens";
    pressKey(SDLK_DOWN);
    EXPECT_EQ(name(menu.selectedLevel()), "2-3") << "the column is kept where the next row has it";
    pressKey(SDLK_UP);
    pressKey(SDLK_UP);
    EXPECT_EQ(name(menu.selectedLevel()), "B-X") << "up from the first row wraps to the bonus world";
    EXPECT_TRUE(menu.Select(6));
    pressKey(SDLK_SPACE);
    EXPECT_TRUE(runUntilActive("1-X", 120));
    EXPECT_EQ(GCS::sceneToLoad, "1-X");
}

TEST_F(LevelSelectTest, TheModeDecidesHowTheLevelIsEntered) {
    struct Case {
        int tabs;
        bool speedTrial, practice;
        float nextSpeedRun;
    };
    const Case cases[] = {{0, false, false, 1.0f}, {1, true, false, 1.1f}, {2, false, true, 1.0f}, {3, false, false, 1.0f}};
    for (const Case& c : cases) {
        GCS::reset();
        GCS::speedTrialMode = true;  // left over from an earlier trial: the menu's mode decides
        GCS::nextSpeedRun = 1.7f;
        scnMobileMenu& menu = open();
        menu.SetMode(scnMobileMenu::Mode::Normal);
        for (int i = 0; i < c.tabs; ++i) pressKey(SDLK_TAB);
        pressKey(SDLK_RETURN);
        EXPECT_EQ(GCS::speedTrialMode, c.speedTrial) << c.tabs;
        EXPECT_EQ(GCS::practiceMode, c.practice) << c.tabs;
        EXPECT_FLOAT_EQ(GCS::nextSpeedRun, c.nextSpeedRun) << c.tabs;
        EXPECT_TRUE(runUntilActive("1-1", 120)) << c.tabs;
    }
}

TEST_F(LevelSelectTest, AClickOnALevelEntersIt) {
    scnMobileMenu& menu = open();
    const scnMobileMenu::Cell& cell = menu.rows()[0][1];  // 1-2
    engine::Rect r = cell.box->gameObject().getComponent<engine::RectTransform>()->screenRect();
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = int(r.x + r.w / 2);
    move.motion.y = int(r.y + r.h / 2);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.state = SDL_PRESSED;
    click.button.x = move.motion.x;
    click.button.y = move.motion.y;
    host->pushScriptedEvent(move, host->now());
    host->pushScriptedEvent(click, host->now() + 1.0 / 60);
    frames(3);
    EXPECT_EQ(name(menu.selectedLevel()), "1-2");
    EXPECT_TRUE(runUntilActive("1-2", 120));
}

TEST_F(LevelSelectTest, APointerRestingOverACellSelectsItOnlyOnceItMoves) {
    struct Case {
        int saved;                // index in the level list; -1: nothing saved
        bool positionKnownBefore;  // the window learnt the pointer's place before the menu opened
        const char* selected;
    };
    const Case cases[] = {{-1, false, "1-1"}, {-1, true, "1-1"}, {1, false, "1-2"}, {1, true, "1-2"}};
    for (const Case& c : cases) {
        prefs->deleteAll();
        if (c.saved >= 0) Persistence::SetSavedCurrentLevel(c.saved);
        input.reset();  // a fresh window: the pointer's place is not known yet
        input = std::make_unique<engine::Input>();
        const int midX = kWidth / 2, midY = kHeight / 2;
        if (c.positionKnownBefore) pointerTo(midX, midY);
        scnMobileMenu& menu = open();
        if (!c.positionKnownBefore) pointerTo(midX, midY);
        frames(2);
        const std::string underPointer = cellAt(menu, midX, midY);
        ASSERT_FALSE(underPointer.empty()) << "the middle of the window lies on a cell";
        ASSERT_NE(underPointer, c.selected);
        EXPECT_EQ(name(menu.selectedLevel()), c.selected) << "saved " << c.saved;

        pointerTo(midX + 2, midY + 1);
        frames(1);
        EXPECT_EQ(name(menu.selectedLevel()), underPointer) << "a moved pointer selects the cell under it";
    }
}

TEST_F(LevelSelectTest, AnAutoplayedRunEntersTheSelectedLevelByItself) {
    scrController::autoplayFromCommandLine = true;
    Persistence::SetSavedCurrentLevel(1);
    open();
    EXPECT_TRUE(runUntilActive("1-2", 150));
}

}  // namespace

namespace {

TEST_F(MenusTest, InDebugModeF5ReadsTheStringTableAgain) {
    engine->loadSceneNow("scnMobileMenu");
    frames(2);
    engine::log::Capture log;
    pressKey(SDLK_F5);
    EXPECT_EQ(log.count(engine::LogLevel::Info, "download strings from web"), 0) << "only in debug mode";
    KrC::setDebug(true);
    pressKey(SDLK_F5);
    EXPECT_EQ(log.count(engine::LogLevel::Info, "download strings from web"), 1);
    EXPECT_EQ(log.count(engine::LogLevel::Info, "no online copy"), 1);
}

}  // namespace
