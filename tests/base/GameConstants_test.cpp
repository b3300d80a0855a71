/*
 * Checks the game's global switches and the settings record read from JSON. The switches live in
 * static variables filled from a table, and the tests change them and expect a reset to bring back
 * the table's values. The record is loaded on first use from `resourcePath`, so a test sets the
 * path first and then reads; a second load needs a reset in between. `KrConstants` and `KrC` look
 * at one shared record, but the first access through `KrC` also overwrites some of its switches,
 * so the order of calls matters.
 */
#include "base/GameConstants.h"
#include "base/KrConstants.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Gives each test an unloaded record and puts the shared state back afterwards, because the
// switches and the record outlive a single test.
class Constants : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setQuiet(true);
        KrConstants::reset();
    }
    // The path is cleared along with the record, so the next load does not go to a temporary file
    // that has been removed.
    void TearDown() override {
        KrConstants::resourcePath.clear();
        KrConstants::reset();
        GCS::reset();
    }
    // The name holds the process id, so parallel runs do not collide. Within one test a second
    // call overwrites the first file, so an earlier record must be read before the next is
    // written.
    std::string writeRecord(const std::string& text) {
        auto path = std::filesystem::temp_directory_path() / ("krconstants_test_" + std::to_string(::getpid()) + ".json");
        std::ofstream(path) << text;
        paths_.push_back(path);
        return path.string();
    }
    // Runs after `TearDown`. The same path may be listed twice; removing a file that is already
    // gone is not an error.
    ~Constants() override {
        for (auto& p : paths_) std::filesystem::remove(p);
    }
    std::vector<std::filesystem::path> paths_;
};

}  // namespace

TEST_F(Constants, SwitchesStartAtTheirTableValuesAndReset) {
    // Widening to double shows the exact single-precision value, the float nearest 0.09, so a
    // constant that was stored differently would not pass.
    EXPECT_EQ(double(GCS::HITMARGIN_MINIMUM_SECONDS_MOBILE), 0.09000000357627869);
    EXPECT_EQ(double(GCNS::practiceSpeedMultiplier), 0.8999999761581421);
    GCS::HITMARGIN_COUNTED = 12;
    GCS::sceneToLoad = "1-1";
    GCS::gameUseCheckpoints = false;
    GCS::reset();
    EXPECT_EQ(GCS::HITMARGIN_COUNTED, 60.f);
    EXPECT_TRUE(GCS::sceneToLoad.empty());
    EXPECT_TRUE(GCS::gameUseCheckpoints);
    EXPECT_EQ(GCS::worldEntrance, -1);
}

namespace {
// A value unlike `v`, so that a switch reset() leaves alone shows.
bool unlike(bool v) { return !v; }
int unlike(int v) { return v + 7; }
// Doubling and adding one changes zero as well, which doubling alone would not. A start value of
// -1 would map to itself.
float unlike(float v) { return v * 2.f + 1.f; }
std::string unlike(const std::string& v) { return v + "-changed"; }
}  // namespace

TEST_F(Constants, ResetRestoresEverySwitchAfterAllChanged) {
// The table macro applies this to each of its rows. `type(start)` gives the start value its
// declared type, which picks the matching `unlike` overload.
#define VORLO_CHANGE(type, name, start) GCS::name = unlike(type(start));
    VORLO_GCS_SWITCHES(VORLO_CHANGE)
#undef VORLO_CHANGE
#define VORLO_EXPECT_CHANGED(type, name, start) EXPECT_NE(GCS::name, type(start)) << #name;
    VORLO_GCS_SWITCHES(VORLO_EXPECT_CHANGED)
#undef VORLO_EXPECT_CHANGED
    GCS::reset();
// The same table drives the change and the check, so a switch added to it is covered without
// touching this test.
#define VORLO_EXPECT_START(type, name, start) EXPECT_EQ(GCS::name, type(start)) << #name;
    VORLO_GCS_SWITCHES(VORLO_EXPECT_START)
#undef VORLO_EXPECT_START

    GCNS::sceneLevelSelect = "scnNewIntro";
    // `GCNS` has a reset of its own; `GCS::reset()` is not what restores this scene name.
    GCNS::reset();
    EXPECT_EQ(GCNS::sceneLevelSelect, "scnMobileMenu");
}

TEST_F(Constants, LevelListAndWorldTable) {
    EXPECT_EQ(GCNS::levelScenes.size(), 36u);
    // `worldlevels` holds the index of each world's first level, so world 1 starts at 7 and world
    // 6 at 34. With 36 scenes, that leaves "B-1" and "B-X" as the last two.
    EXPECT_EQ(GCNS::levelScenes[GCNS::worldlevels[1]], "2-1");
    EXPECT_EQ(GCNS::levelScenes[GCNS::worldlevels[6]], "B-1");
    EXPECT_EQ(GCNS::levelIndex("2-1"), 7);
    EXPECT_EQ(GCNS::levelIndex("B-1"), 34);
    EXPECT_EQ(GCNS::levelIndex("2-4"), -1) << "world 2 has no levels 2-4 to 2-6";
    EXPECT_EQ(GCNS::lastLevelHD(), "B-X");
    // Every world but the last ends with its boss level just before the next world starts.
    for (size_t w = 1; w < GCNS::worldlevels.size(); ++w)
        EXPECT_EQ(GCNS::levelScenes[GCNS::worldlevels[w] - 1].back(), 'X') << "world " << w;
}

TEST_F(Constants, KrCForcesTheSwitchesOnItsFirstAccessOnly) {
    // Each of these values is the opposite of what `KrC` forces, so both the untouched and the
    // forced state can be seen.
    KrConstants::resourcePath = writeRecord(
        R"({"debug": true, "auto": true, "hud": false, "forceMobile": true, "forceLanguage": true, "version": "v9"})");
    // These reads must come before any call to `KrC`, whose first access changes the shared
    // record.
    EXPECT_TRUE(KrConstants::data().debug) << "the record as stored";
    EXPECT_TRUE(KrConstants::data().auto_);
    EXPECT_FALSE(KrC::debug()) << "forced on the first KrC access";
    EXPECT_FALSE(KrC::autoPlay());
    EXPECT_FALSE(KrC::forceMobile());
    EXPECT_TRUE(KrC::hud());
    EXPECT_FALSE(KrConstants::data().forceLanguage) << "one shared record";
    EXPECT_EQ(KrConstants::data().version, "v9");
    KrC::setDebug(true);
    EXPECT_TRUE(KrC::debug()) << "later accesses do not force again";
    EXPECT_TRUE(KrConstants::data().debug);
}

TEST_F(Constants, KrCFirstReadsForcedValues) {
    // Here `KrC` makes the very first access, so it has to load the record and force it in one go;
    // the stored `true` is never seen.
    KrConstants::resourcePath = writeRecord(R"({"debug": true})");
    EXPECT_FALSE(KrC::debug());
    EXPECT_FALSE(KrConstants::data().debug);
}

TEST_F(Constants, ABadRecordFallsBackToDefaultsWithAWarning) {
    engine::log::Capture capture;
    // The text breaks off inside a value, so parsing fails as a whole and every member keeps its
    // default.
    KrConstants::resourcePath = writeRecord("{\"debug\": tru");
    EXPECT_FALSE(KrConstants::data().debug);
    EXPECT_TRUE(KrConstants::data().hud);
    EXPECT_EQ(capture.count(engine::LogLevel::Warning, "KrConstants"), 1);

    // Without this reset the record already loaded would be returned and the new path ignored.
    KrConstants::reset();
    KrConstants::resourcePath = "/nonexistent/KrConstants.json";
    EXPECT_TRUE(KrConstants::data().worldColourScheme.empty());
    EXPECT_EQ(capture.count(engine::LogLevel::Warning, "cannot read"), 1);

    KrConstants::reset();
    // This text parses, but a number stands for a switch and a colour has five digits. Each bad
    // member is warned about by name and `hud` keeps its default of true.
    KrConstants::resourcePath = writeRecord(R"({"hud": 3, "worldColourScheme": [{"colourBg": "#12345"}]})");
    EXPECT_TRUE(KrConstants::data().hud);
    EXPECT_EQ(capture.count(engine::LogLevel::Warning, "\"hud\""), 1);
    EXPECT_EQ(capture.count(engine::LogLevel::Warning, "\"colourBg\""), 1);
}

TEST_F(Constants, TheShippedRecordHasEveryWorldsColoursAndFonts) {
    std::string error;
    // No path was set, so this loads the record from its default place.
    KrConstants& k = KrConstants::data();
    EXPECT_EQ(k.worldColourScheme.size(), size_t(GCNS::numOfWorlds));
    EXPECT_FALSE(k.version.empty());
    EXPECT_FALSE(k.latinFont.empty());
    EXPECT_FALSE(k.japaneseFont.empty());
    EXPECT_NE(k.hitMarginColours.colourPerfect, k.hitMarginColours.colourTooLate);
}

TEST_F(Constants, HexColours) {
    engine::Color c;
    // Six digits leave the alpha at 255, while eight digits set it, and the leading "#" may be
    // absent. Hex 80 is 128.
    ASSERT_TRUE(ParseHexColour("#ff8000", c));
    EXPECT_EQ(c.r8(), 255);
    EXPECT_EQ(c.g8(), 128);
    EXPECT_EQ(c.a8(), 255);
    ASSERT_TRUE(ParseHexColour("00000080", c));
    EXPECT_EQ(c.a8(), 128);
    EXPECT_FALSE(ParseHexColour("#ff80", c));
    EXPECT_FALSE(ParseHexColour("#gg8000", c));
}
