// Whole levels played to their end portal, and where the game goes from there:
// through the wipe and the loading scene to the next level, around a speed trial,
// and out of practice mode, with the modes and saved keys each leaves behind.
#include "core/play_harness.h"

#include "core/LevelFlow.h"
#include "menus/MenuScenes.h"
#include "menus/scrUIController.h"
#include "platform/render/ui_graphics.h"

namespace {

using playtest::PlayHarness;

// Plays real scenes through the harness: a test loads a level, arriveAt waits for its run to
// begin, playThrough wins it, and pressOn sends the game onward. Each of these works on whichever
// controller is current, so the order matters.
class LevelFlowPlay : public ::testing::Test {
protected:
    void SetUp() override {
        MenuScenes::Register(h.engine());
        // Only these three levels exist. 1-3 is left out on purpose, as the last test travels to
        // it.
        for (const char* name : {"1-1", "1-2", "1-X"}) {
            LevelSceneData d = playtest::Level("RRRRRR", 240, name);
            d.controller.isbosslevel = std::string(name).find("-X") != std::string::npos;
            PlaySource src;
            src.scene = d;
            PlayRunOptions o = h.options;
            // The source and options are captured by value because the scene is built later, and
            // again on each reload, when this loop's locals are gone.
            h.engine().registerScene(name, [src, o](engine::Scene& s) { BuildPlayScene(s, src, o); });
        }
    }

    // Between scenes there may be no active one; an empty name then simply matches no level.
    std::string active() { return h.engine().activeScene() ? h.engine().activeScene()->name() : ""; }

    /// Runs until a run of `level` has begun (a level that was just won does not count).
    bool arriveAt(const std::string& level) {
        // All three conditions are needed: the scene's name, the controller's own level name, and
        // a state in which play has begun. When a level is replayed under the same name, the old
        // run is still in Won and is passed over.
        return h.runUntil(
            [&] {
                scrController* c = scrController::instance();
                return active() == level && c && c->levelName == level &&
                       (c->currentState == States::Countdown || c->currentState == States::PlayerControl);
            },
            900);
    }
    /// Presses every floor on time (the first `firstError` seconds off) and runs until
    /// the run is won.
    bool playThrough(double firstError = 0) {
        // Floor times mean nothing until the song is scheduled, so the presses wait for that.
        if (!h.untilScheduled()) return false;
        const int n = int(h.maker().listFloors.size());
        // Floor 0 is where the run starts and needs no press. Only the press for floor 1 is
        // shifted by firstError.
        for (int i = 1; i < n; ++i) h.pressAtSongTime(h.floor(i).entryTime + (i == 1 ? firstError : 0));
        return h.runUntil([&] { return h.ctrl().currentState == States::Won; }, 3000);
    }
    /// The press that carries a won run on (after the last floor's key is released).
    void pressOn() {
        h.keyAt(h.host().now() + 0.03);
        h.frames(4);
    }

    PlayHarness h;
};

TEST_F(LevelFlowPlay, AWonLevelGoesThroughThePortalToTheNextLevel) {
    h.engine().loadScene("1-1");
    ASSERT_TRUE(arriveAt("1-1"));
    ASSERT_TRUE(playThrough());
    EXPECT_EQ(h.ctrl().portalDestination, PortalDestination::EndOfLevel);
    h.frames(30);
    EXPECT_EQ(active(), "1-1") << "the won state waits for a press";

    pressOn();
    ASSERT_TRUE(scrUIController::instance()->triggeredWipeToBlack);
    EXPECT_EQ(scrUIController::wipeDirection, WipeDirection::StartsFromRight);
    EXPECT_EQ(GCS::sceneToLoad, "1-2");
    bool sawLoading = false;
    // The loading scene is gone by the time the next level is active, so its presence is noted at
    // each check along the way.
    ASSERT_TRUE(h.runUntil([&] {
        sawLoading = sawLoading || h.engine().findScene("scnLoading");
        return active() == "1-2" && scrController::instance()->levelName == "1-2";
    }, 300));
    EXPECT_TRUE(sawLoading);
    EXPECT_TRUE(scrUIController::instance()->transitionShowing()) << "the level enters behind the black";
    h.frames(40);
    EXPECT_FALSE(scrUIController::instance()->transitionShowing()) << "and the black wipes away";
    // Entering 1-2 moves the current level to 2, while maxlevel stays at 1.
    EXPECT_EQ(h.prefs().getInt("currentLevel"), 2) << "the level entered is saved as the current level";
    EXPECT_EQ(h.prefs().getInt("maxlevel"), 1);
    EXPECT_FLOAT_EQ(GCS::currentSpeedRun, 1.f);
}

TEST_F(LevelFlowPlay, OnlyAWonBossLevelCongratulates) {
    struct Case {
        const char* level;
        double firstError;  // seconds; 51 ms early is 37 degrees at 240 bpm: a little early
        const char* shown;
    };
    const Case cases[] = {
        {"1-1", 0, ""},
        {"1-1", -0.051, ""},
        {"1-X", 0, "All pure perfect!"},
        {"1-X", -0.051, "Congratulations!"},
    };
    for (const Case& c : cases) {
        // The second row loads 1-1 while the won 1-1 is still up, which works because arriveAt
        // ignores a won run.
        h.engine().loadScene(c.level);
        ASSERT_TRUE(arriveAt(c.level));
        ASSERT_TRUE(playThrough(c.firstError)) << c.level;
        // The early press still wins the level but costs the pure perfect, which picks between the
        // two boss messages.
        EXPECT_EQ(h.ctrl().mistakesManager.IsAllPurePerfect(), c.firstError == 0) << c.level << " " << c.firstError;
        EXPECT_EQ(scrUIController::instance()->txtCongrats->text, c.shown) << c.level << " " << c.firstError;
    }
}

TEST_F(LevelFlowPlay, ASpeedTrialReplaysTheBossFasterUntilItsAimThenGoesToTheMenu) {
    h.engine().loadScene("1-1");
    ASSERT_TRUE(arriveAt("1-1"));
    LevelFlowState menuPortal;
    menuPortal.portalArguments = "1-X";
    // Choose turns the destination and its arguments into a decision, and Go carries it out,
    // starting the trial without walking through a menu portal.
    LevelFlow::Go(LevelFlow::Choose(PortalDestination::GoToLevelSpeedTrial, menuPortal));

    struct Run {
        float speed;
        EndLevelType saved;
        const char* next;
    };
    // Each win below the aim raises the speed by 0.1 and loads the same boss again. The win at 1.5
    // reaches the aim, so its result differs and the next target is the menu.
    const Run runs[] = {
        {1.1f, EndLevelType::NewBestMult, "1-X"},        {1.2f, EndLevelType::NewBestMult, "1-X"},
        {1.3f, EndLevelType::NewBestMult, "1-X"},        {1.4f, EndLevelType::NewBestMult, "1-X"},
        {1.5f, EndLevelType::FirstWinSpeedTrial, "scnMobileMenu"},
    };
    for (const Run& r : runs) {
        ASSERT_TRUE(arriveAt("1-X")) << r.speed;
        EXPECT_TRUE(GCS::speedTrialMode);
        // Compared with a tolerance, because steps of 0.1 are not exact in a float.
        EXPECT_NEAR(GCS::currentSpeedRun, r.speed, 1e-4);
        ASSERT_TRUE(playThrough()) << r.speed;
        EXPECT_EQ(h.ctrl().endLevelType, r.saved) << r.speed;
        EXPECT_NEAR(h.prefs().getFloat("bestSpeedMultiplier00"), r.speed, 1e-4);
        pressOn();
        EXPECT_EQ(GCS::sceneToLoad, r.next) << r.speed;
    }
    EXPECT_TRUE(h.runUntil([&] { return active() == "scnMobileMenu"; }, 300));
    EXPECT_EQ(h.prefs().getFloat("percentCompletion00"), 1.f);
}

TEST_F(LevelFlowPlay, PracticeOnABossLevelEndsPracticeAndReloadsItWithNothingSaved) {
    GCS::practiceMode = true;
    h.engine().loadScene("1-X");
    ASSERT_TRUE(arriveAt("1-X"));
    ASSERT_TRUE(playThrough());
    EXPECT_EQ(h.ctrl().endLevelType, EndLevelType::WinInPracticeMode);
    // A marker value: if the press set a travel target, it would be overwritten.
    GCS::sceneToLoad = "unchanged";
    pressOn();
    EXPECT_FALSE(GCS::practiceMode);
    EXPECT_EQ(GCS::sceneToLoad, "unchanged") << "a direct reload names no target";
    bool sawLoading = false;
    // Waits for the new run. The old controller stays in Won until the reload, and a fresh one
    // begins in Start, so both states are excluded, and the instance is checked for null first.
    ASSERT_TRUE(h.runUntil([&] {
        sawLoading = sawLoading || h.engine().findScene("scnLoading");
        return scrController::instance() && scrController::instance()->currentState != States::Start &&
               scrController::instance()->currentState != States::Won;
    }, 300));
    EXPECT_FALSE(sawLoading) << "no wipe, no loading scene";
    EXPECT_FALSE(h.prefs().hasKey("percentCompletion00"));
}

TEST_F(LevelFlowPlay, GoingBackInASpeedTrialSlowsDownAndWipesFromTheLeft) {
    GCS::speedTrialMode = true;
    // The speed for the next run is set before loading and becomes the current speed once the
    // level starts. Going back then takes 0.1 off, 1.3 to 1.2, and stays on 1-2 instead of going
    // to 1-1.
    GCS::nextSpeedRun = 1.3f;
    h.engine().loadScene("1-2");
    ASSERT_TRUE(arriveAt("1-2"));
    h.ctrl().GoToPrevLevel();
    EXPECT_EQ(scrUIController::wipeDirection, WipeDirection::StartsFromLeft);
    h.frames(2);
    h.ctrl().Restart();  // pressed during the wipe: ignored, the first target stands
    EXPECT_EQ(scrUIController::wipeDirection, WipeDirection::StartsFromLeft);
    // The loading scene has to be seen first. The run being left has the same name and is still in
    // play, so arriveAt alone would succeed at once on the old one.
    ASSERT_TRUE(h.runUntil([&] { return h.engine().findScene("scnLoading") != nullptr; }, 60));
    ASSERT_TRUE(arriveAt("1-2"));
    EXPECT_NEAR(GCS::currentSpeedRun, 1.2f, 1e-4);
}

TEST_F(LevelFlowPlay, ATargetThatIsNotBuiltLeadsToTheLevelSelect) {
    h.engine().loadScene("1-2");
    ASSERT_TRUE(arriveAt("1-2"));
    ASSERT_TRUE(playThrough());
    engine::log::Capture log;
    pressOn();  // the next level, 1-3, has no scene
    pressOn();  // pressed again during the wipe: the same travel, not a second report
    EXPECT_TRUE(h.runUntil([&] { return active() == "scnMobileMenu"; }, 300));
    // Exactly one report: the missing scene is logged when the travel starts, and the game falls
    // back to the level select.
    EXPECT_EQ(log.count(engine::LogLevel::Error, "There is no scene \"1-3\""), 1);
}

}  // namespace
