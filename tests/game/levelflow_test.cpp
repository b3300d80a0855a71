// Where each portal destination leads: the scene, the wipe's direction and the play
// modes it changes, for every destination code and the ends of the level list.
#include "core/LevelFlow.h"
#include "core/WorldEntry.h"
#include "base/KrConstants.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "progress/Persistence.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using PD = PortalDestination;
// The wipe directions the table expects. Fwd is the default of W(), so a row names Back only where
// the move goes backwards: a lower speed or the previous level.
constexpr auto Fwd = WipeDirection::StartsFromRight;
constexpr auto Back = WipeDirection::StartsFromLeft;

// The play modes as one value, used both to set the globals before a call and to check them after
// it. A worldEntrance of 3 stands for "untouched": the sixth world's first win expects -1, and the
// other rows expect the 3 to survive.
struct Modes {
    bool speedTrial = false;
    float currentSpeed = 1, nextSpeed = 1;
    bool practice = false;
    int worldEntrance = 3;
};

// One row of the table. Rows are filled by position, so a field added or moved here shifts the
// values in all of them; only a trailing field with a default, like the last one, may be left out.
struct Case {
    const char* name;
    int destination;
    LevelFlowState state;
    Modes before;
    Travel travel;
    Modes after;
    // Without a value the key stays unset. A stored 9 means index 8: world 1 takes indices 0 to 6,
    // so 7 is 2-1 and 8 is 2-2, which is what that row expects.
    std::optional<int> savedCurrentLevel = std::nullopt;  // "currentLevel" as stored (index + 1)
};

LevelFlowState In(const char* level, EndLevelType end = EndLevelType::None, bool boss = false) {
    LevelFlowState s;
    s.levelName = level;
    s.endLevelType = end;
    s.bossLevel = boss;
    return s;
}

LevelFlowState Portal(const char* argument) {
    LevelFlowState s = In("scnMobileMenu");
    s.portalArguments = argument;
    return s;
}

// A state as the world map hands it over. The speed-trial portal differs from the plain one only
// in its portal argument, so the same level number can lead to different scenes.
LevelFlowState MapPortal(int attempts, int stage, bool speedTrial = false) {
    LevelFlowState s = In("scnNewIntro");
    s.worldAttempts = attempts;
    s.overallStage = stage;
    if (speedTrial) s.portalArguments = WorldEntry::SpeedTrialPortal;
    return s;
}

Travel W(const char* scene, WipeDirection d = Fwd) { return {TravelHow::Wipe, scene, d}; }

// Practice stays off and worldEntrance stays 3 by their defaults, so a trial row also checks that
// neither of them moved.
Modes Trial(float current, float next) { return {true, current, next}; }
Modes Practice() {
    Modes m;
    m.practice = true;
    return m;
}

class LevelFlowChoose : public ::testing::Test {
protected:
    // The modes are process-wide statics. They are reset before each test so that it starts from
    // the defaults, and again afterwards so that a mode set here does not reach the tests that
    // follow.
    void SetUp() override {
        engine::log::setQuiet(true);
        GCS::reset();
        GCNS::reset();
    }
    void TearDown() override {
        GCS::reset();
        GCNS::reset();
    }
    engine::Preferences prefs;  // in memory
};

TEST_F(LevelFlowChoose, EveryDestinationLeadsWhereTheTableSays) {
    // In() has no parameter for the solo and custom flags, so these two states are built before
    // the table.
    LevelFlowState solo = In("3-3");
    solo.soloLevel = true;
    LevelFlowState custom = In("my-level");
    custom.customLevel = true;
    // Speeds move in tenths, and only the next speed moves: from 1.3 and 1.3, a higher speed gives
    // 1.3 and 1.4, a lower one 1.3 and 1.2. A won trial at 1.2 goes on to 1.3, while at 1.5 the
    // aim is reached and both values stay. Bare numbers are level numbers from the map: 9 is 2-2,
    // so it selects world 2, which opens at 2-1 or 2-X.
    const Case cases[] = {
        // Menu portals into a level.
        {"speed trial entry", PD::GoToLevelSpeedTrial, Portal("1-X"), {}, W("1-X"), Trial(1, 1.1f)},
        {"plain entry ends a trial", PD::GoToLevel, Portal("1-3"), Trial(1.3f, 1.4f), W("1-3"), {false, 1.3f, 1.0f}},
        // Speed steps replay the level.
        {"higher speed", PD::HigherSpeed, In("1-2"), Trial(1.3f, 1.3f), W("1-2"), Trial(1.3f, 1.4f)},
        {"lower speed goes back", PD::LowerSpeed, In("1-2"), Trial(1.3f, 1.3f), W("1-2", Back), Trial(1.3f, 1.2f)},
        // Next and previous level, and the ends of the list.
        {"next level", PD::NextLevel, In("1-2"), {}, W("1-3"), {}},
        {"next level crosses into the next world", PD::NextLevel, In("1-X"), {}, W("2-1"), {}},
        {"next after the last level is the level select", PD::NextLevel, In("B-X"), {}, W("scnMobileMenu"), {}},
        {"previous level", PD::PreviousLevel, In("2-1"), {}, W("1-X", Back), {}},
        {"previous on the first level restarts it", PD::PreviousLevel, In("1-1"), {}, W("1-1", Back), {}},
        {"next from outside the list", PD::NextLevel, In("scnMobileMenu"), {}, W("scnMobileMenu"), {}},
        // Other scenes.
        {"editor", PD::EditorScene, In("1-2"), {}, W("scnEditor"), {}},
        {"calibration", PD::CalibrationScene, In("1-2"), {}, W("scnCalibration"), {}},
        {"last level played", PD::LastLevelPlayed, In("scnMobileMenu"), {}, W("2-2"), {}, 9},
        {"last level played, none saved", PD::LastLevelPlayed, In("scnMobileMenu"), {}, W("1-1"), {}, std::nullopt},
        {"last level played, saved value out of range", PD::LastLevelPlayed, In("scnMobileMenu"), {}, W("1-1"), {}, 99},
        {"last level played, saved value negative", PD::LastLevelPlayed, In("scnMobileMenu"), {}, W("1-1"), {}, -5},
        // World-map portals carry a level number: its world opens at its first level
        // until attempted, then at its boss level; the speed-trial portal at the boss.
        {"world 2 never attempted", 9, MapPortal(0, 0), Trial(1.3f, 1.4f), W("2-1"), {false, 1.3f, 1.0f}},
        {"level number 0", 0, MapPortal(0, -1), {}, W("1-1"), {}},
        {"world 2 attempted", 9, MapPortal(2, 3), {}, W("2-X"), {}},
        {"world 2's speed trial, never attempted", 9, MapPortal(0, 5, true), {}, W("2-X"), Trial(1, 1.1f)},
        {"the bonus world at stage 7", 34, MapPortal(1, 7), {}, W("B-X"), {}},
        {"the bonus speed trial is shut at stage 7", 34, MapPortal(1, 7, true), {}, {TravelHow::Stay, "", Fwd}, {}},
        {"the bonus speed trial at stage 8", 35, MapPortal(1, 8, true), {}, W("B-X"), Trial(1, 1.1f)},
        {"level number past the list", 40, MapPortal(0, 0), {}, W("scnMobileMenu"), {}},
        // The end portal of a level.
        {"end of a level", PD::EndOfLevel, In("1-3"), {}, W("1-4"), {}},
        {"end of a boss level", PD::EndOfLevel, In("1-X", EndLevelType::FirstWin, true), {}, W("scnMobileMenu"), {}},
        {"first win of the sixth world", PD::EndOfLevel, In("6-X", EndLevelType::FirstWin, true), {}, W("scnMobileMenu"),
         {false, 1, 1, false, -1}},
        {"a later win of the sixth world", PD::EndOfLevel, In("6-X", EndLevelType::NewBest, true), {}, W("scnMobileMenu"), {}},
        {"trial won, aim not reached", PD::EndOfLevel, In("2-X", EndLevelType::NewBestMult, true), Trial(1.2f, 1.2f),
         W("2-X"), Trial(1.2f, 1.3f)},
        {"trial won, aim reached", PD::EndOfLevel, In("2-X", EndLevelType::FirstWinSpeedTrial, true), Trial(1.5f, 1.6f),
         W("scnMobileMenu"), Trial(1.5f, 1.6f)},
        {"solo level replays faster", PD::EndOfLevel, solo, {}, W("3-3"), {false, 1, 1.1f}},
        {"practice goes on to the next level", PD::EndOfLevel, In("1-2"), Practice(), W("1-3"), Practice()},
        {"practice boss reloads without practice", PD::EndOfLevel, In("1-X", EndLevelType::WinInPracticeMode, true),
         Practice(), {TravelHow::Reload, "1-X", Fwd}, {}},
        {"a level file replays", PD::EndOfLevel, custom, {}, W("my-level"), {}},
        {"a level file has no next level", PD::NextLevel, custom, {}, W("my-level"), {}},
        // Codes without a meaning keep the scene already named.
        {"unknown code", -7, In("1-2"), {}, W("3-3"), {}},
    };
    for (const Case& c : cases) {
        GCS::reset();
        // A marker with two uses: the unknown code must answer with this scene, and the last check
        // of the loop proves that Choose left the variable alone.
        GCS::sceneToLoad = "3-3";
        GCS::speedTrialMode = c.before.speedTrial;
        GCS::currentSpeedRun = c.before.currentSpeed;
        GCS::nextSpeedRun = c.before.nextSpeed;
        GCS::practiceMode = c.before.practice;
        GCS::worldEntrance = c.before.worldEntrance;
        // Clears the level saved by an earlier row. Without this the "none saved" row would still
        // find the 9 of the row before it and lead to 2-2.
        prefs.deleteAll();
        if (c.savedCurrentLevel) prefs.setInt(Persistence::keyCurrentLevel, *c.savedCurrentLevel);

        // The table is const, so the saved level goes into a copy of the row's state.
        LevelFlowState state = c.state;
        state.savedCurrentLevel = Persistence::GetSavedCurrentLevel();  // as the controller hands it over
        const Travel t = LevelFlow::Choose(c.destination, state);
        EXPECT_EQ(t.how, c.travel.how) << c.name;
        EXPECT_EQ(t.scene, c.travel.scene) << c.name;
        EXPECT_EQ(t.direction, c.travel.direction) << c.name;
        EXPECT_EQ(GCS::speedTrialMode, c.after.speedTrial) << c.name;
        // Speeds are stepped by float arithmetic, so 1.3f plus a tenth need not equal 1.4f bit for
        // bit; the comparison allows for the rounding.
        EXPECT_FLOAT_EQ(GCS::currentSpeedRun, c.after.currentSpeed) << c.name;
        EXPECT_FLOAT_EQ(GCS::nextSpeedRun, c.after.nextSpeed) << c.name;
        EXPECT_EQ(GCS::practiceMode, c.after.practice) << c.name;
        EXPECT_EQ(GCS::worldEntrance, c.after.worldEntrance) << c.name;
        EXPECT_EQ(GCS::sceneToLoad, "3-3") << c.name << ": choosing loads nothing";
    }
}

// The input is the same as in the table's "end of a boss level" row, which wipes to scnMobileMenu.
// Only webVersion differs, so the other scene and the direct load both come from that flag.
TEST_F(LevelFlowChoose, TheWebBuildQuitsToItsMenuDirectly) {
    GCS::webVersion = true;
    const Travel t = LevelFlow::Choose(PD::EndOfLevel, In("1-X", EndLevelType::FirstWin, true));
    // Compares the whole Travel, so the direction counts too, although a direct load shows no
    // wipe.
    EXPECT_EQ(t, (Travel{TravelHow::DirectLoad, "scnIntro", Fwd}));
}

// Level number 35 still leads to the bonus world in the table, so 36 tests the edge of the list.
// The table checks only the scene for such a number; here the warning is checked as well.
TEST_F(LevelFlowChoose, AWorldPortalPastTheListIsReported) {
    // Must exist before Choose is called, since it counts what is logged during its lifetime. It
    // sees the warning even though SetUp made the log quiet.
    engine::log::Capture log;
    EXPECT_EQ(LevelFlow::Choose(36, In("scnNewIntro")).scene, "scnMobileMenu");
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "level 36"), 1);
}

}  // namespace
