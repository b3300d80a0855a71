// Whole headless runs through runGame, as `vorlo --headless --level …` makes them:
// the summary line, press times, frame-rate independence, level files.
#include "game/GameMain.h"
#include "base/KrConstants.h"
#include "core/LevelScene.h"
#include "base/scrMisc.h"
#include "level/LevelData.h"
#include "level/LevelFile.h"
#include "level/LevelHost.h"
#include "level/scrFloor.h"
#include "level/scrLevelMaker.h"
#include "core/play_harness.h"
#include "platform/json_lenient.h"
#include "platform/prefs.h"
#include "platform/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class HeadlessRun : public playtest::DataFolderTest {
protected:
    HeadlessRun() : DataFolderTest("vorlo_run_") {}

    /// Runs the game headless and returns the summary line, parsed.
    nlohmann::ordered_json run(GameOptions o) {
        playtest::resetProcessState();
        std::ostringstream out;
        o.headless = true;
        o.summaryOut = &out;
        int code = runGame(o);
        EXPECT_EQ(code, 0);
        auto parsed = engine::parseLenientJson(out.str());
        EXPECT_TRUE(parsed) << "no summary: '" << out.str() << "'";
        return parsed ? *parsed.value : nlohmann::ordered_json();
    }

    /// Entry times (level time) of every floor of a level scene file.
    static std::vector<double> entryTimes(const std::string& sceneFile) {
        LevelSceneData d;
        EXPECT_TRUE(ReadLevelSceneFile(sceneFile, d).ok);
        LevelHost::reset();
        LevelHost::current().isbigtiles = d.controller.isbigtiles;
        engine::Scene scene("times");
        auto& maker = scene.createObject("LevelMaker").addComponent<scrLevelMaker>();
        maker.leveldata = d.leveldata;
        maker.MakeLevel();
        maker.CalculateFloorEntryTimes(d.bpm, d.pitch);
        std::vector<double> t;
        for (scrFloor* f : maker.listFloors) t.push_back(f->entryTime);
        LevelHost::reset();
        return t;
    }

    std::string writePresses(const std::vector<double>& times, const std::string& name = "presses.txt") {
        fs::path p = dir_ / name;
        std::ofstream out(p);
        out << "# press times, seconds on the song's axis\n";
        out.precision(17);
        for (double t : times) out << t << "\n";
        return p.string();
    }

    static std::map<std::string, int> judgments(const nlohmann::ordered_json& s) {
        std::map<std::string, int> m;
        for (auto it = s["judgments"].begin(); it != s["judgments"].end(); ++it) m[it.key()] = it.value().get<int>();
        return m;
    }

    const std::string oneOne = VORLO_CONTENT_DIR "/levels/1-1.json";
};

// Accuracy as the tally defines it: the near share plus a hundredth of a percent per Perfect.
double accuracyOf(const std::map<std::string, int>& j) {
    int total = 0;
    for (auto& [k, v] : j) total += v;
    int near = j.at("EarlyPerfect") + j.at("Perfect") + j.at("LatePerfect");
    double ratio = total == near ? 1.0 : double(near) / total;
    return ratio + 0.0001 * j.at("Perfect");
}

}  // namespace

TEST_F(HeadlessRun, AutoplayWinsTheFirstLevelWithEveryPressPerfect) {
    GameOptions o;
    o.level = "1-1";
    o.autoplay = true;
    auto s = run(o);
    EXPECT_EQ(s["level"], "1-1");
    EXPECT_EQ(s["result"], "won");
    const int floors = s["floors"].get<int>();
    EXPECT_EQ(floors, 122);
    EXPECT_EQ(s["floorsReached"].get<int>(), floors);
    auto j = judgments(s);
    EXPECT_EQ(j["Perfect"], floors - 1);
    EXPECT_NEAR(s["accuracy"].get<double>(), 1.0 + 0.0001 * (floors - 1), 1e-6);
    // Autoplay wrote no progress.
    engine::Preferences prefs(dir_ / "data" / "vorlo" / "prefs.txt");
    EXPECT_FALSE(prefs.hasKey("maxlevel"));
    EXPECT_FALSE(prefs.hasKey("currentLevel"));
}

TEST_F(HeadlessRun, PressSequencesGiveTheirJudgmentsAndAccuracy) {
    const std::vector<double> entry = entryTimes(oneOne);
    const int presses = int(entry.size()) - 1;
    // At 100 bpm and speed 1 a second of error is 300°.
    struct Case {
        const char* name;
        std::vector<double> errors;  // cycled over the presses, seconds (late positive)
        std::map<std::string, int> perCycle;
        int stopAfter = -1;  // presses made before the player stops (-1: all)
    };
    const Case cases[] = {
        {"on time", {0}, {{"Perfect", 1}}},
        {"30 ms late everywhere", {0.03}, {{"Perfect", 1}}},
        // Neighbouring errors differ by less than the shortest floor (half a beat, 0.3 s),
        // so the presses keep their floors' order.
        {"mixed",
         {-0.16, -0.12, -0.08, 0.0, 0.03, 0.12, 0.16, 0.19, 0.0},
         {{"Perfect", 4}, {"LatePerfect", 1}, {"EarlyPerfect", 1}, {"VeryLate", 2}, {"VeryEarly", 1}}},
        {"stops after 24 presses", {0.0, 0.12}, {{"Perfect", 1}, {"LatePerfect", 1}}, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int made = c.stopAfter < 0 ? presses : c.stopAfter;
        std::vector<double> times;
        for (int k = 1; k <= made; ++k) times.push_back(entry[size_t(k)] + c.errors[size_t(k - 1) % c.errors.size()]);
        GameOptions o;
        o.level = "1-1";
        o.pressTimesFile = writePresses(times);
        auto s = run(o);
        // Expected counts: whole cycles, then the judgments of the partial cycle.
        std::map<std::string, int> want{{"TooEarly", 0}, {"VeryEarly", 0}, {"EarlyPerfect", 0}, {"Perfect", 0},
                                        {"LatePerfect", 0}, {"VeryLate", 0}, {"TooLate", 0}};
        const double k = 300.0;  // degrees per second of error
        for (int i = 0; i < made; ++i) {
            double deg = c.errors[size_t(i) % c.errors.size()] * k;
            const char* m = deg > 45 ? "VeryLate" : deg > 30 ? "LatePerfect" : deg > -30 ? "Perfect"
                            : deg > -45 ? "EarlyPerfect" : "VeryEarly";
            ++want[m];
        }
        // The hand-written cycle table and the thresholds agree.
        if (int(c.errors.size()) <= made) {
            std::map<std::string, int> cycle;
            for (double e : c.errors) {
                double deg = e * k;
                ++cycle[deg > 45 ? "VeryLate" : deg > 30 ? "LatePerfect" : deg > -30 ? "Perfect" : deg > -45 ? "EarlyPerfect" : "VeryEarly"];
            }
            EXPECT_EQ(cycle, c.perCycle);
        }
        EXPECT_EQ(judgments(s), want);
        EXPECT_EQ(s["result"], c.stopAfter < 0 ? "won" : "failed");
        EXPECT_EQ(s["floorsReached"].get<int>(), made + 1);
        EXPECT_NEAR(s["accuracy"].get<double>(), accuracyOf(want), 2e-6);
    }
}

TEST_F(HeadlessRun, WithNoPressesTheRunFailsTheFrameAfterOneBeatPastTheFirstFloor) {
    const std::vector<double> entry = entryTimes(oneOne);
    for (int fps : {30, 60, 240}) {
        SCOPED_TRACE(fps);
        GameOptions o;
        o.level = "1-1";
        o.fps = fps;
        auto s = run(o);
        EXPECT_EQ(s["result"], "failed");
        EXPECT_EQ(s["floorsReached"].get<int>(), 1);
        const double limit = entry[1] + 0.6;
        const double at = s["songSeconds"].get<double>();
        EXPECT_GT(at, limit);
        EXPECT_LE(at, limit + 1.0 / fps + 1e-6);
    }
}

TEST_F(HeadlessRun, JudgmentsDoNotDependOnTheFrameRate) {
    // Errors that fall in every judgment (and one rejected press), away from the
    // thresholds; the player stops after 30 presses.
    const std::vector<double> entry = entryTimes(oneOne);
    // Ascending within the cycle, so no two presses change places on a short floor.
    const double errors[] = {-0.173, -0.131, -0.047, 0.013, 0.058, 0.11, 0.171, 0.0, -0.219};
    std::vector<double> times;
    for (int k = 1; k <= 30; ++k) {
        const double e = errors[(k - 1) % 9];
        times.push_back(entry[size_t(k)] + e);
        // A rejected press leaves the planet on its floor: the player tries again.
        if (e < -0.2) times.push_back(entry[size_t(k)] + 0.021);
    }
    const std::string file = writePresses(times);
    std::vector<nlohmann::ordered_json> results;
    for (int fps : {30, 60, 144, 240}) {
        GameOptions o;
        o.level = "1-1";
        o.fps = fps;
        o.pressTimesFile = file;
        results.push_back(run(o));
    }
    for (size_t i = 1; i < results.size(); ++i) {
        EXPECT_EQ(results[i]["judgments"], results[0]["judgments"]) << i;
        EXPECT_EQ(results[i]["accuracy"], results[0]["accuracy"]) << i;
        EXPECT_EQ(results[i]["floorsReached"], results[0]["floorsReached"]) << i;
    }
    EXPECT_GT(judgments(results[0])["TooEarly"], 0);
    EXPECT_GT(judgments(results[0])["VeryLate"], 0);
}

TEST_F(HeadlessRun, TheInputOffsetIsRemovedFromPressTimes) {
    // Presses 130 ms after each floor: 39° late, LatePerfect; with --offset 130 the
    // same presses are on time.
    const std::vector<double> entry = entryTimes(oneOne);
    std::vector<double> times;
    for (int k = 1; k <= 12; ++k) times.push_back(entry[size_t(k)] + 0.13);
    const std::string file = writePresses(times);
    for (int offset : {0, 130}) {
        GameOptions o;
        o.level = "1-1";
        o.pressTimesFile = file;
        o.offsetMs = offset;
        auto j = judgments(run(o));
        EXPECT_EQ(j[offset ? "Perfect" : "LatePerfect"], 12) << offset;
    }
}

TEST_F(HeadlessRun, ALevelFilePlaysWithItsSongAndNeverWritesProgress) {
    // A level in a folder of its own, with a song beside it.
    fs::path folder = dir_ / "my level";
    fs::create_directories(folder);
    Vorlo::LevelData doc;
    doc.pathData = "RRRRUURRRR";
    doc.bpm = 120;
    doc.songFilename = "tune.wav";
    ASSERT_TRUE(Vorlo::WriteLevelFile((folder / "level.vorlo").string(), doc));
    {
        // One second of a quiet tone is enough: the clock is the audio clock either way.
        std::vector<int16_t> pcm(48000);
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(3000 * std::sin(i * 0.05));
        std::ofstream w(folder / "tune.wav", std::ios::binary);
        auto u32 = [&](uint32_t v) { w.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { w.write(reinterpret_cast<const char*>(&v), 2); };
        w.write("RIFF", 4), u32(36 + uint32_t(pcm.size() * 2)), w.write("WAVEfmt ", 8), u32(16), u16(1), u16(1);
        u32(48000), u32(96000), u16(2), u16(16), w.write("data", 4), u32(uint32_t(pcm.size() * 2));
        w.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(pcm.size() * 2));
    }
    engine::log::Capture log;
    GameOptions o;
    o.level = (folder / "level.vorlo").string();
    o.autoplay = false;
    // On-time presses: floor k at three beats of lead-in plus k − 1 beats (a beat is 0.5 s)
    // adjusted for the two turns; take the times from the floors themselves.
    LevelSceneData d;
    d.leveldata = doc.pathData;
    d.bpm = doc.bpm;
    d.controller.isbigtiles = false;
    LevelHost::reset();
    engine::Scene scene("t");
    auto& maker = scene.createObject("LevelMaker").addComponent<scrLevelMaker>();
    maker.leveldata = doc.pathData;
    maker.MakeLevel();
    maker.CalculateFloorEntryTimes(doc.bpm, 1);
    std::vector<double> times;
    for (size_t k = 1; k < maker.listFloors.size(); ++k) times.push_back(maker.listFloors[k]->entryTime);
    LevelHost::reset();
    EXPECT_NEAR(times[0], 4 * 0.5, 1e-6);  // the three-beat lead-in plus the first floor's beat
    o.pressTimesFile = writePresses(times);
    auto s = run(o);
    EXPECT_EQ(s["result"], "won");
    EXPECT_EQ(s["floors"].get<int>(), 11);
    EXPECT_EQ(judgments(s)["Perfect"], 10);
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "could not be loaded"), 0) << "the song beside the level loads";
    engine::Preferences prefs(dir_ / "data" / "vorlo" / "prefs.txt");
    for (const std::string& key : prefs.keys())
        EXPECT_TRUE(key.rfind("percentCompletion", 0) != 0 && key != "maxlevel" && key != "currentLevel") << key;
}

TEST_F(HeadlessRun, BadArgumentsAreRefusedWithoutPlaying) {
    GameOptions o;
    o.headless = true;
    o.level = "no-such-level";
    EXPECT_EQ(runGame(o), 1);
    o.level = (dir_ / "missing.vorlo").string();
    EXPECT_EQ(runGame(o), 1);
    o.level = "1-1";
    o.pressTimesFile = writePresses({});
    {
        std::ofstream bad(o.pressTimesFile, std::ios::app);
        bad << "soon\n";
    }
    EXPECT_EQ(runGame(o), 1);
}

TEST_F(HeadlessRun, TheVisualOffsetLeavesTheSummaryByteForByteAsItWas) {
    Vorlo::LevelData doc;
    doc.pathData = "RRRRURRRDRRR";
    doc.bpm = 150;
    const fs::path level = dir_ / "lv.vorlo";
    ASSERT_TRUE(Vorlo::WriteLevelFile(level.string(), doc));
    std::vector<double> times;
    {
        LevelHost::reset();
        engine::Scene scene("times");
        auto& maker = scene.createObject("LevelMaker").addComponent<scrLevelMaker>();
        maker.leveldata = doc.pathData;
        maker.MakeLevel();
        maker.CalculateFloorEntryTimes(doc.bpm, 1);
        const double noise[] = {0.03, -0.04, 0.06, 0.0, -0.09};
        for (size_t k = 1; k < maker.listFloors.size(); ++k) times.push_back(maker.listFloors[k]->entryTime + noise[k % 5]);
        LevelHost::reset();
    }
    std::string lines[2];
    for (int i = 0; i < 2; ++i) {
        {
            engine::Preferences prefs(dir_ / "data" / "vorlo" / "prefs.txt");
            prefs.setFloat("offset_v", i == 0 ? 0.f : 0.05f);
            prefs.flush();
        }
        GameOptions o;
        o.level = level.string();
        o.pressTimesFile = writePresses(times);
        o.offsetMs = 0;
        nlohmann::ordered_json s = run(o);
        s.erase("wallSeconds");
        lines[i] = s.dump();
    }
    EXPECT_NE(lines[0].find("\"judgments\""), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], lines[0]);
}

TEST_F(HeadlessRun, AScreenshotAskedForAfterTheRunsEndShowsTheScreenAfterIt) {
    Vorlo::LevelData doc;
    doc.pathData = "RRRR";
    doc.bpm = 240;
    const fs::path level = dir_ / "short.vorlo";
    ASSERT_TRUE(Vorlo::WriteLevelFile(level.string(), doc));
    GameOptions o;
    o.level = level.string();
    o.autoplay = true;
    const fs::path shot = dir_ / "after.png";
    o.screenshots = {{300, shot.string()}};  // five seconds in; the run is over in about three
    nlohmann::ordered_json s = run(o);
    EXPECT_EQ(s["result"], "won");
    EXPECT_GT(s["songSeconds"].get<double>(), 0);
    EXPECT_TRUE(fs::exists(shot)) << "the run went on to the last screenshot";
}
