// The rules both level selects share, over prepared progress stores: which worlds are
// open, the lanterns, the statistics texts, the level each portal opens; impossible
// stored values shown sane with one warning and never written back; what clearing
// the progress resets.
#include "base/WorldMenuState.h"
#include "menus/WorldRules.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "progress/Persistence.h"
#include "text/KrString.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using WorldRules::WorldsProgress;

// Raw progress values go into an in-memory store, are read back as one WorldsProgress snapshot,
// and the rules are then asked what that snapshot allows or shows. A value stored after the read
// does not belong to the snapshot, so each test fills the store first. World indices count from 0,
// so index 0 is world 1 and index 6 the bonus world. A default World stands for one never played.
// The menu's unlock counts and its speed trial switch are static state outside the store, and the
// test that uses them resets them first.
struct World {
    float completion = 0, accuracy = 0, multiplier = 0;
    int attempts = 0;
};

class WorldRulesTest : public ::testing::Test {
public:
    void SetUp() override {
        engine::log::setQuiet(true);
        GCS::reset();
        // Static state outlives a test, so the lock is cleared before each one, as the GCS values
        // are.
        Persistence::ResetProgressLock();
    }
    void TearDown() override { GCS::reset(); }
    // Writes all four keys even where a field was left out, so such a field is stored as zero and
    // is not missing from the store.
    void set(int w, World v) {
        prefs.setFloat(Persistence::WorldKey(Persistence::keyPercentCompletion, w), v.completion);
        prefs.setFloat(Persistence::WorldKey(Persistence::keyBestPercentAccuracy, w), v.accuracy);
        prefs.setFloat(Persistence::WorldKey(Persistence::keyBestSpeedMultiplier, w), v.multiplier);
        prefs.setInt(Persistence::WorldKey(Persistence::keyWorldAttempts, w), v.attempts);
    }
    engine::Preferences prefs;  // in memory
};

// Builds the expected text from the game's own string, so the tests do not depend on its wording.
// Only the first hole is filled, and a string without the hole makes replace throw, which fails
// the test.
std::string with(std::string key, std::string_view hole, std::string_view value) {
    std::string s = KrString::Get(key);
    s.replace(s.find(hole), hole.size(), value);
    return s;
}

TEST_F(WorldRulesTest, PreparedStoresOpenLightAndEnterTheWorldsTheirProgressAllows) {
    // An accuracy of 0.95 is below one, so these worlds earn no lantern for accuracy; the lantern
    // counts below then come from completion and the speed trial alone.
    const World done{1, 0.95f, 0};
    const World trial{1, 0.95f, 1.5f};
    struct Case {
        const char* name;
        std::function<void(WorldRulesTest&)> store;
        // A count from index 0 upwards: with 5, indices 0 to 4 are open and 5 and 6 are locked.
        int unlocked;
        int stage;
        // A world with no attempts opens at its first level, and one with attempts at its X level.
        // World 5 in the third case is open but untouched, hence 5-1. The bonus world opens at
        // B-1.
        std::array<const char*, 7> levels;  // what each portal opens (nullptr: refused)
        // A speed trial goes to the X level even when the world has no attempts, and the bonus
        // world refuses one although it is open.
        std::array<const char*, 7> trialLevels;
        std::array<int, 7> lanterns;  // lanterns lit per world
    };
    const Case cases[] = {
        {"nothing stored", [](auto&) {}, 2, 0,
         {"1-1", "2-1", nullptr, nullptr, nullptr, nullptr, nullptr},
         {"1-X", "2-X", nullptr, nullptr, nullptr, nullptr, nullptr}, {}},
        {"world 1 attempted", [](auto& t) { t.set(0, {0.42f, 0, 0, 3}); }, 2, 0,
         {"1-X", "2-1", nullptr, nullptr, nullptr, nullptr, nullptr},
         {"1-X", "2-X", nullptr, nullptr, nullptr, nullptr, nullptr}, {}},
        {"worlds 1 to 4 complete", [&](auto& t) { for (int w = 0; w < 4; ++w) t.set(w, {1, 1.02f, 0, 2}); }, 5, 0,
         {"1-X", "2-X", "3-X", "4-X", "5-1", nullptr, nullptr},
         {"1-X", "2-X", "3-X", "4-X", "5-X", nullptr, nullptr}, {2, 2, 2, 2, 0, 0, 0}},
        {"all six complete", [&](auto& t) { for (int w = 0; w < 6; ++w) t.set(w, {done.completion, done.accuracy, 0, 1}); }, 6, 5,
         {"1-X", "2-X", "3-X", "4-X", "5-X", "6-X", nullptr},
         {"1-X", "2-X", "3-X", "4-X", "5-X", "6-X", nullptr}, {1, 1, 1, 1, 1, 1, 0}},
        {"overall stage 7", [&](auto& t) {
             for (int w = 0; w < 5; ++w) t.set(w, {trial.completion, trial.accuracy, trial.multiplier, 1});
             // The sixth world's trial counts at 1.1: its second lantern can only be the trial's,
             // since 0.95 earns none for accuracy. The aim differs between worlds, as world 1
             // needs 1.5.
             t.set(5, {1, 0.95f, 1.1f, 1});
         }, 7, 7,
         {"1-X", "2-X", "3-X", "4-X", "5-X", "6-X", "B-1"},
         {"1-X", "2-X", "3-X", "4-X", "5-X", "6-X", nullptr}, {2, 2, 2, 2, 2, 2, 0}},
    };
    for (const Case& c : cases) {
        // Without this, worlds stored by the case before would still count in this one.
        prefs.deleteAll();
        // The same value in each case, so differences between the results come from the case's own
        // store.
        prefs.setInt(Persistence::keyCurrentLevel, 3);
        c.store(*this);
        const WorldsProgress p = WorldsProgress::Read();
        EXPECT_EQ(p.overallStage, c.stage) << c.name;
        EXPECT_EQ(WorldRules::UnlockedWorlds(p), c.unlocked) << c.name;
        for (int w = 0; w < 7; ++w) {
            EXPECT_EQ(WorldRules::IsWorldLocked(w, WorldRules::UnlockedWorlds(p)), w >= c.unlocked) << c.name << " " << w;
            const auto entry = WorldRules::EnterPortal(w, false, p);
            const auto trialEntry = WorldRules::EnterPortal(w, true, p);
            // The right side is a std::string so that the contents are compared; with two plain C
            // strings EXPECT_EQ would compare addresses.
            EXPECT_EQ(entry.accepted ? entry.level.c_str() : "refused",
                      std::string(c.levels[size_t(w)] ? c.levels[size_t(w)] : "refused")) << c.name << " world " << w;
            EXPECT_EQ(trialEntry.accepted ? trialEntry.level.c_str() : "refused",
                      std::string(c.trialLevels[size_t(w)] ? c.trialLevels[size_t(w)] : "refused"))
                << c.name << " speed trial of world " << w;
            if (entry.accepted) {
                EXPECT_EQ(entry.destination, PortalDestination::GoToLevel);
            }
            if (trialEntry.accepted) {
                EXPECT_EQ(trialEntry.destination, PortalDestination::GoToLevelSpeedTrial);
            }
            const auto lit = WorldRules::Lanterns(w, p);
            EXPECT_EQ(int(lit[0]) + int(lit[1]) + int(lit[2]), c.lanterns[size_t(w)]) << c.name << " world " << w;
        }
    }
}

TEST_F(WorldRulesTest, StatisticsTextsForEachStateOfAWorld) {
    set(0, {0.42f, 0, 0, 3});
    set(1, {1, 1.0523f, 1.2f, 4});
    set(2, {1, 0.9876f, 1.6f, 4});
    set(3, {1, 0, 0, 1});
    // Marks world 3's accuracy as the highest possible, which turns 98.76% gold below although it
    // is under 100%.
    prefs.setInt(Persistence::WorldKey(Persistence::keyIsHighestPossibleAccuracy, 2), 1);
    const WorldsProgress p = WorldsProgress::Read();
    // After the snapshot come whether the menu asks (false is the map), whether speed trials are
    // on, and how many worlds are open.
    const auto incomplete = WorldRules::WorldStatsText(0, p, false, false, 7).text;
    EXPECT_NE(incomplete.find("<size=250>42.00</size>"), std::string::npos) << incomplete;
    EXPECT_NE(incomplete.find("<size=250>3</size>"), std::string::npos) << incomplete;
    EXPECT_NE(incomplete.find("<color=#00aaff>"), std::string::npos);
    EXPECT_NE(incomplete.find('\n'), std::string::npos) << "the map puts the two lines under each other";
    EXPECT_EQ(WorldRules::WorldStatsText(0, p, true, false, 7).text.find('\n'), std::string::npos)
        << "the menu puts them on one line";

    const auto above = WorldRules::WorldStatsText(1, p, false, false, 7).text;
    EXPECT_NE(above.find("<size=250>100% + 5.23%</size>"), std::string::npos) << "accuracy above 100 % is kept: " << above;
    EXPECT_EQ(above.find("FFDA00"), std::string::npos);
    const auto highest = WorldRules::WorldStatsText(2, p, false, false, 7).text;
    EXPECT_NE(highest.find("<color=#FFDA00><size=250>98.76%</size></color>"), std::string::npos) << highest;
    // A complete world with a stored accuracy of 0 gets a text of its own, with no accuracy figure
    // in it.
    EXPECT_EQ(WorldRules::WorldStatsText(3, p, false, false, 7).text, KrString::Get("levelSelect.worldStatsCompleteCheckpoint"));

    // With four worlds open the last open index is 3, so index 4 is the first locked one.
    EXPECT_EQ(WorldRules::WorldStatsText(4, p, true, false, 4).text, "") << "a locked world on the menu shows nothing";
    EXPECT_NE(WorldRules::WorldStatsText(4, p, false, false, 4).text, "") << "the map shows it";
}

TEST_F(WorldRulesTest, SpeedTrialTextsShowTheBestAndTheAimOrGold) {
    // All six worlds are complete because speed trials are not shown before that stage; only index
    // 1 gets 1.6, the others stay at 1.2.
    for (int w = 0; w < 6; ++w) set(w, {1, 1, w == 1 ? 1.6f : 1.2f, 1});
    const WorldsProgress p = WorldsProgress::Read();
    // A fatal check, because the trial texts below mean nothing if trials are not shown.
    ASSERT_TRUE(p.showSpeedTrials());
    const WorldRules::StyledText off = WorldRules::WorldStatsText(0, p, true, false, 6);
    const WorldRules::StyledText on = WorldRules::WorldStatsText(0, p, true, true, 6);
    EXPECT_EQ(off.text.find("1.2"), std::string::npos) << "speed trials off: the world's statistics";
    // World 1 aims at 1.5 and has 1.2, so both the best and the aim appear.
    EXPECT_EQ(on.text, with("levelSelect.SpeedTrialBest", "[bestMultiplier]", "1.2") + " ~ " +
                           with("levelSelect.SpeedTrialAim", "[aimMultiplier]", "1.5"));
    EXPECT_FALSE(on.gold);
    // At 1.6 this world's aim is met: the aim is dropped from the text and the style turns gold.
    const WorldRules::StyledText done = WorldRules::WorldStatsText(1, p, true, true, 6);
    EXPECT_EQ(done.text, with("levelSelect.SpeedTrialBest", "[bestMultiplier]", "1.6"));
    EXPECT_TRUE(done.gold);

    // The map's best-multiplier text: the best with its aim when the planet is at the world.
    EXPECT_EQ(WorldRules::BestMultiplierText(0, 0, p).text, on.text);
    // The second argument is the world the planet stands at, here another one, so the short form
    // without the aim is used.
    EXPECT_EQ(WorldRules::BestMultiplierText(0, 3, p).text, with("levelSelect.multiplier", "[multiplier]", "1.2"));
    // Gold depends on the multiplier alone and holds with the planet at no world (-1).
    EXPECT_TRUE(WorldRules::BestMultiplierText(1, -1, p).gold);
    EXPECT_EQ(WorldRules::BestMultiplierText(4, -1, WorldsProgress{}).text,
              with("levelSelect.multiplier", "[multiplier]", "1.0")) << "no trial yet reads as 1.0";
}

TEST_F(WorldRulesTest, ImpossibleStoredValuesShowSaneWithOneWarningAndStayStored) {
    set(0, {1.7f, -0.5f, -2, -4});
    prefs.setInt(Persistence::keyCurrentLevel, 500);
    prefs.setInt(Persistence::WorldKey(Persistence::keyWorldAttempts, 12), 9);  // a world the game lacks
    // The capture has to start before the first read, or the warning would be missed.
    engine::log::Capture log;
    const WorldsProgress p = WorldsProgress::Read();
    // The second read finds the same problems again but must not add a second warning.
    const WorldsProgress again = WorldsProgress::Read();
    // Completion is cut at 1 (from 1.7), while accuracy may exceed 1 elsewhere and is only raised
    // to 0 here.
    EXPECT_EQ(p.world(0).completion, 1);
    EXPECT_EQ(p.world(0).accuracy, 0);
    EXPECT_EQ(p.world(0).bestMultiplier, 0);
    EXPECT_EQ(p.world(0).attempts, 0);
    EXPECT_EQ(again.problems, p.problems);
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "Saved progress out of range"), 1) << "one warning for the lot";
    EXPECT_EQ(WorldRules::EnterPortal(0, false, p).level, "1-1") << "negative attempts count as none";
    // The limits apply to the snapshot only. Writing them back would replace the player's stored
    // values for good.
    EXPECT_EQ(prefs.getInt(Persistence::WorldKey(Persistence::keyWorldAttempts, 0), 0), -4) << "nothing written back";
    EXPECT_FLOAT_EQ(prefs.getFloat(Persistence::WorldKey(Persistence::keyPercentCompletion, 0), 0), 1.7f);
    EXPECT_EQ(prefs.getInt(Persistence::keyCurrentLevel, 0), 500);
}

TEST_F(WorldRulesTest, ANewlyOpenedWorldIsGreetedOnceAndClearingProgressForgetsTheCounts) {
    // Puts the count back to -1, which stands for no count yet; the first call then has nothing to
    // compare with.
    WorldMenuState::reset();
    EXPECT_EQ(WorldRules::RecordUnlocked(4).newPortal, -1) << "the first level select of the run greets nothing";
    WorldMenuState::speedTrialsMode = true;
    // Going from 4 open worlds to 5 makes index 4 the new portal, and the old count is also the
    // index of the world to greet.
    const WorldRules::UnlockChange more = WorldRules::RecordUnlocked(5);
    EXPECT_EQ(more.newPortal, 4);
    EXPECT_TRUE(more.speedTrialsSwitchedOff);
    EXPECT_FALSE(WorldMenuState::speedTrialsMode);
    EXPECT_EQ(WorldMenuState::worldsUnlockedCountOld, 4);
    // The same count again greets nobody, so coming back to the level select does not repeat the
    // greeting.
    EXPECT_EQ(WorldRules::RecordUnlocked(5).newPortal, -1);
    // Switched on again, as the new world turned it off; otherwise the last check would pass
    // without ClearData doing anything.
    WorldMenuState::speedTrialsMode = true;
    Persistence::ClearData();
    EXPECT_EQ(WorldMenuState::worldsUnlockedCount, -1);
    EXPECT_EQ(WorldMenuState::worldsUnlockedCountOld, -1);
    EXPECT_FALSE(WorldMenuState::speedTrialsMode);
}

TEST_F(WorldRulesTest, MapPositionsLanternsAndNames) {
    EXPECT_EQ(WorldRules::WorldAt(13), 0);
    // World centres lie at 13 + 7 × index, so 19.6 is 0.4 short of index 1.
    EXPECT_EQ(WorldRules::WorldAt(19.6f), 1);
    EXPECT_EQ(WorldRules::WorldAt(48.4f), 5);
    EXPECT_EQ(WorldRules::WorldAt(55), 6) << "the bonus world continues the row";
    // One unit from the centre at 13 is outside the default reach; the next line widens the reach
    // to 1 and finds world 1.
    EXPECT_EQ(WorldRules::WorldAt(14), -1);
    EXPECT_EQ(WorldRules::WorldAt(14, 1), 0);
    EXPECT_EQ(WorldRules::WorldAt(0), -1);
    // The argument is the number of lanterns lit, and the result holds one position for each.
    EXPECT_EQ(WorldRules::LanternPositions(1).size(), 1u);
    EXPECT_FLOAT_EQ(WorldRules::LanternPositions(3)[2].x, 2.078689f);
    EXPECT_TRUE(WorldRules::LanternPositions(0).empty());
    EXPECT_EQ(WorldRules::WorldNameText(6), with("levelSelect.world", "[number]", "B"));
    EXPECT_EQ(WorldRules::WorldNameText(2, true, 60),
              with("levelSelect.world", "[number]", "3") + "\n<size=40>" + KrString::Get("levelSelect.SpeedTrial") + "</size>");
    EXPECT_EQ(WorldRules::DescriptionKey(0), "world1.description");
    // No world gives an empty key, which callers can get straight from a WorldAt result of -1.
    EXPECT_EQ(WorldRules::DescriptionKey(-1), "");
    EXPECT_EQ(WorldRules::AccuracyText(0.9876f), "98.76");
    // No closing percent sign is included; the statistics text has one after the number.
    EXPECT_EQ(WorldRules::AccuracyText(1.0523f), "100% + 5.23");
}

}  // namespace
