// Level scene files: what a good file gives, and where a broken one is broken.
#include "core/LevelScene.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A base for tests that read deliberately broken scenes. SetUp runs before each test, so no test
// depends on an earlier one having silenced the log.
class LevelSceneFormat : public ::testing::Test {
protected:
    void SetUp() override { engine::log::setQuiet(true); }
};

// The path's eight letters give nine floors, numbered 0 to 8, so the entries for 3 and 5 both lie
// on it. The `gameworld` flag is left out, which lets a test see that an absent flag keeps its
// default.
constexpr const char* kGood = R"({
  "vorloLevelScene": 1,
  "levelMaker": {"leveldata": "RRRRURRR", "caption": "Test", "addoffset": 0.25, "bpm": 120, "pitch": 1, "volume": 0.8},
  "song": "1-1",
  "controller": {"isbosslevel": true, "forceNoCountdown": false, "isbigtiles": false, "goldTextColor": "#ffcc0080"},
  "colourScheme": 2,
  "floors": [
    {"seqID": 3, "ischeckpoint": true},
    {"seqID": 5, "rotatecamera": -15, "isLandable": false}
  ]
})";

}  // namespace

TEST_F(LevelSceneFormat, AGoodFileGivesEverySetting) {
    LevelSceneData d;
    // The JSON holds no name, so the one set here must still be in the record after reading.
    d.name = "x-1";
    auto r = ReadLevelSceneText(kGood, "x-1.json", d);
    ASSERT_TRUE(r.ok) << r.summary;
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(d.name, "x-1");
    EXPECT_EQ(d.leveldata, "RRRRURRR");
    EXPECT_EQ(d.caption, "Test");
    EXPECT_FLOAT_EQ(d.addoffset, 0.25f);
    EXPECT_FLOAT_EQ(d.bpm, 120);
    EXPECT_FLOAT_EQ(d.volume, 0.8f);
    EXPECT_EQ(d.song, "1-1");
    EXPECT_TRUE(d.controller.isbosslevel);
    EXPECT_FALSE(d.controller.isbigtiles);
    EXPECT_TRUE(d.controller.gameworld);  // a default kept
    EXPECT_EQ(d.controller.goldTextColor, engine::Color::hexa(0xffcc0080));
    EXPECT_EQ(d.colourScheme, 2);
    ASSERT_EQ(d.floors.size(), 2u);
    EXPECT_EQ(d.floors[0].seqID, 3);
    EXPECT_EQ(d.floors[0].ischeckpoint, true);
    // An override missing from a floor's entry stays empty, which is different from being present
    // with the value 0 or false.
    EXPECT_FALSE(d.floors[0].rotatecamera.has_value());
    EXPECT_EQ(d.floors[1].rotatecamera, -15.f);
    EXPECT_EQ(d.floors[1].isLandable, false);
    // One more than the path's letters, because the starting floor has no letter: 8 + 1 = 9.
    EXPECT_EQ(d.floorCount(), 9u);
}

TEST_F(LevelSceneFormat, BrokenFilesNameTheirLineAndColumnAndChangeNothing) {
    struct Case {
        const char* what;
        const char* text;
        int line, column;
        const char* messagePart;
    };
    // Lines and columns count from 1. A bad value is reported where the value itself starts, not
    // at its key: in the "zero tempo" case the third line has two spaces, the quoted key in
    // columns 3 to 7, a colon and a space, so the 0 stands in column 10. A missing setting has no
    // place of its own, so an enclosing object's opening brace is expected instead. The tiny tempo
    // is positive but would make a beat last 60 / 1e-30 seconds, far over the limit of 600.
    const Case cases[] = {
        {"not JSON", "{\n  \"vorloLevelScene\": 1,\n  \"levelMaker\": {\"leveldata\": \"RR\"\n  ]\n}", 4, 3, ""},
        {"wrong version", "{\"vorloLevelScene\": 2, \"levelMaker\": {\"leveldata\": \"R\"}}", 1, 21, "format version"},
        {"not a scene", "{\"levelMaker\": {\"leveldata\": \"R\"}}", 1, 1, "not a level scene"},
        {"no path", "{\"vorloLevelScene\": 1,\n \"levelMaker\": {\"bpm\": 100}}", 1, 1, "no path"},
        {"zero tempo", "{\"vorloLevelScene\": 1,\n \"levelMaker\": {\"leveldata\": \"R\",\n  \"bpm\": 0}}", 3, 10, "bpm"},
        {"tiny tempo", "{\"vorloLevelScene\": 1,\n \"levelMaker\": {\"leveldata\": \"R\",\n  \"bpm\": 1e-30}}", 3, 10,
         "must give a beat of 0.001 to 600 seconds"},
        {"tempo as text", "{\"vorloLevelScene\": 1, \"levelMaker\": {\"leveldata\": \"R\", \"bpm\": \"fast\"}}", 1, 64,
         "must be a number"},
        {"floor off the path",
         "{\"vorloLevelScene\": 1, \"levelMaker\": {\"leveldata\": \"RR\"},\n \"floors\": [{\"seqID\": 3}]}", 2, 23,
         "not on the path"},
        {"floor without id", "{\"vorloLevelScene\": 1, \"levelMaker\": {\"leveldata\": \"RR\"},\n \"floors\": [{}]}", 2,
         13, "seqID"},
        {"song with a path", "{\"vorloLevelScene\": 1, \"levelMaker\": {\"leveldata\": \"R\"},\n \"song\": \"../../etc/x\"}",
         2, 10, "plain song name"},
        {"flag as number", "{\"vorloLevelScene\": 1, \"levelMaker\": {\"leveldata\": \"R\"},\n \"controller\": {\"isbosslevel\": 1}}",
         2, 32, "true or false"},
        {"colour by name", "{\"vorloLevelScene\": 1, \"levelMaker\": {\"leveldata\": \"R\"},\n \"controller\": {\"goldTextColor\": \"gold\"}}",
         2, 34, "#rrggbb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelSceneData d;
        // A marker the reader must not touch. If it filled the record while still checking, a
        // refused file would leave it half written.
        d.leveldata = "UNCHANGED";
        auto r = ReadLevelSceneText(c.text, "broken.json", d);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(d.leveldata, "UNCHANGED");
        // `front()` below needs at least one entry, so an empty list ends the whole test here,
        // including the cases still to come.
        ASSERT_FALSE(r.problems.empty());
        // Warnings may stand before the error that refused the file, so the loop looks for the
        // first entry of Error severity. The front entry is only the fallback when there is none,
        // and the checks below then describe that one.
        const auto* err = &r.problems.front();
        for (const auto& p : r.problems)
            if (p.severity == Vorlo::LevelProblem::Severity::Error) {
                err = &p;
                break;
            }
        EXPECT_EQ(err->position.line, c.line) << err->message;
        EXPECT_EQ(err->position.column, c.column) << err->message;
        EXPECT_NE(err->message.find(c.messagePart), std::string::npos) << err->message;
        EXPECT_NE(r.summary.find("broken.json"), std::string::npos);
    }
}

TEST_F(LevelSceneFormat, UnknownSettingsAreWarnedAboutButLoad) {
    LevelSceneData d;
    auto r = ReadLevelSceneText("{\"vorloLevelScene\": 1, \"levelMaker\": {\"leveldata\": \"R\", \"bmp\": 90}}", "t.json", d);
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].severity, Vorlo::LevelProblem::Severity::Warning);
    EXPECT_NE(r.problems[0].message.find("bmp"), std::string::npos);
    // The warning points at the value 90, not at the unknown key, which starts in column 57.
    EXPECT_EQ(r.problems[0].position.column, 64);
}

// Hyphens, underscores and dots are allowed within a name, but a leading dot, either kind of
// slash, a space, a trailing newline and an empty name are refused.
TEST_F(LevelSceneFormat, SafeContentNames) {
    for (const char* good : {"1-1", "B-X", "song_2.v1"}) EXPECT_TRUE(IsSafeContentName(good)) << good;
    for (const char* bad : {"", "../x", "a/b", ".hidden", "a b", "a\\b", "x\n"}) EXPECT_FALSE(IsSafeContentName(bad)) << bad;
}

TEST_F(LevelSceneFormat, EveryShippedSceneReadsCleanly) {
    // The game's own level scenes must load without a single problem.
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VORLO_CONTENT_DIR "/levels")) {
        if (entry.path().extension() != ".json") continue;
        ++count;
        LevelSceneData d;
        auto r = ReadLevelSceneFile(entry.path().string(), d);
        EXPECT_TRUE(r.ok) << r.summary;
        // Stricter than `ok`: a warning still lets a scene load, but here it fails the test too.
        for (const auto& p : r.problems) ADD_FAILURE() << entry.path() << ": " << p.describe();
        // The record's name comes from the file name without its extension, so `1-1.json` must
        // give "1-1".
        EXPECT_EQ(d.name, entry.path().stem().string());
    }
    // Without this an empty folder would pass, since the loop would have checked nothing.
    EXPECT_GE(count, 1);
}

namespace {
// Stands in for the scenery reader the game installs: every object must have a name.
void namesRequired(const nlohmann::ordered_json& objects, size_t floorCount, std::vector<Vorlo::LevelProblem>& problems) {
    // A problem names its object by a path such as `/objects/1` and gives no line or column. The
    // scene reader has to find the position in the text from that path.
    for (size_t i = 0; i < objects.size(); ++i)
        if (!objects[i].contains("name"))
            problems.push_back({Vorlo::LevelProblem::Severity::Error, "/objects/" + std::to_string(i),
                                "needs a name (" + std::to_string(floorCount) + " floors)"});
}
}  // namespace

TEST_F(LevelSceneFormat, ObjectsAreKeptForTheSceneryReaderWhichReportsWithLineAndColumn) {
    const char* text = "{\"vorloLevelScene\": 1, \"levelMaker\": {\"leveldata\": \"RRR\"},\n"
                       "  \"objects\": [{\"name\": \"Sky\"},\n"
                       "               {\"floor\": 2}]}";
    LevelSceneData d;
    auto r = ReadLevelSceneText(text, "o.json", d);
    ASSERT_TRUE(r.ok) << "without a reader installed the objects are kept unread";
    ASSERT_NE(d.objects, nullptr);
    EXPECT_EQ(d.objects->size(), 2u);
    // The checker is global, so it is removed straight after the read and before any check. A
    // failing ASSERT leaves the test at once and would otherwise leave the checker installed for
    // later tests.
    SetSceneryChecker(&namesRequired);
    LevelSceneData e;
    r = ReadLevelSceneText(text, "o.json", e);
    SetSceneryChecker(nullptr);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].position.line, 3);
    // Fifteen spaces stand before the brace of the second object, the one without a name.
    EXPECT_EQ(r.problems[0].position.column, 16);
    // The path RRR has three letters and so four floors, which shows that the checker is given the
    // floor count and not the path's length.
    EXPECT_EQ(r.problems[0].message, "needs a name (4 floors)");
    EXPECT_EQ(e.objects, nullptr) << "a refused scene leaves the record unchanged";
}
