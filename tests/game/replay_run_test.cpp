// Replays of whole headless runs: a run's replay plays back to the same result at
// any frame rate, finished runs are kept (practice and autoplay are not), and a
// replay of a level that changed is refused.
#include "game/GameMain.h"
#include "core/LevelScene.h"
#include "level/LevelData.h"
#include "level/LevelFile.h"
#include "level/LevelHost.h"
#include "level/scrFloor.h"
#include "level/scrLevelMaker.h"
#include "core/play_harness.h"
#include "platform/json_lenient.h"
#include "platform/scene.h"
#include "progress/Replay.h"
#include "progress/ReplayStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Runs the game in a temporary folder, dir_, and compares the JSON summaries. Options go in, a
// replay file comes out, and a second run reads that file back.
class ReplayRunTest : public playtest::DataFolderTest {
protected:
    ReplayRunTest() : DataFolderTest("vorlo_replay_") {}

    /// Runs the game headless; the summary line with its wall-clock time left out.
    nlohmann::ordered_json run(GameOptions o, int expectCode = 0) {
        // Several runs share one test process. Each must start from the same state, or the
        // summaries compared below could differ through leftovers of the run before.
        playtest::resetProcessState();
        std::ostringstream out;
        o.headless = true;
        o.summaryOut = &out;
        o.gameVersion = "test";
        EXPECT_EQ(runGame(o), expectCode);
        // A refused run is judged by its exit code and its error output, so no summary is parsed
        // and the result is empty.
        if (expectCode != 0) return {};
        auto parsed = engine::parseLenientJson(out.str());
        EXPECT_TRUE(parsed) << "no summary: '" << out.str() << "'";
        if (!parsed) return {};
        nlohmann::ordered_json s = *parsed.value;
        s.erase("wallSeconds");
        return s;
    }

    // Builds the floors without playing, to learn when each one is due: element k is the entry
    // time of listFloors[k]. LevelHost is process-wide, so it is reset on both sides; the tile
    // size must be set before MakeLevel, and must not stay behind for the runs.
    static std::vector<double> entryTimes(const std::string& leveldata, float bpm, bool bigTiles) {
        LevelHost::reset();
        LevelHost::current().isbigtiles = bigTiles;
        engine::Scene scene("times");
        auto& maker = scene.createObject("LevelMaker").addComponent<scrLevelMaker>();
        maker.leveldata = leveldata;
        maker.MakeLevel();
        maker.CalculateFloorEntryTimes(bpm, 1);
        std::vector<double> t;
        for (scrFloor* f : maker.listFloors) t.push_back(f->entryTime);
        LevelHost::reset();
        return t;
    }

    std::string writePresses(const std::vector<double>& times) {
        fs::path p = dir_ / "presses.txt";
        std::ofstream out(p);
        // Seventeen digits bring a double back exactly. The default of six would round the times
        // and so shift the presses slightly.
        out.precision(17);
        for (double t : times) out << t << "\n";
        return p.string();
    }

    // With the error code passed in, a folder that does not exist yet gives an empty list instead
    // of an exception, which is the case when nothing has been kept. The order of the files is
    // unspecified.
    std::vector<fs::path> kept() const {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir_ / "data" / "vorlo" / "replays", ec)) files.push_back(e.path());
        return files;
    }

};

}  // namespace

TEST_F(ReplayRunTest, AReplayPlaysBackToTheSameSummaryAtAnyFrameRate) {
    LevelSceneData d;
    ASSERT_TRUE(ReadLevelSceneFile(VORLO_CONTENT_DIR "/levels/1-1.json", d).ok);
    const std::vector<double> entry = entryTimes(d.leveldata, d.bpm, d.controller.isbigtiles);
    // Errors in every judgment, a rejected press retried; the second run stops
    // pressing after 40 floors and fails.
    const double errors[] = {-0.173, -0.131, -0.047, 0.013, 0.058, 0.11, 0.171, 0.0, -0.219};
    // Floor 0 is the start and needs no press, so the last index is also the number of floors to
    // reach. The first pass presses for all of them and wins.
    for (int stopAfter : {int(entry.size()) - 1, 40}) {
        std::vector<double> times;
        for (int k = 1; k <= stopAfter; ++k) {
            // The nine errors repeat: floors 1, 10 and 19 all get -0.173.
            const double e = errors[(k - 1) % 9];
            // The 0.02 makes up for the 20 ms input offset set below. A floor due at 2.000 with an
            // error of 0.013 is pressed at 2.033 and judged as 0.013 late.
            times.push_back(entry[size_t(k)] + e + 0.02);
            // Only -0.219 is below the limit. That press comes too early to count, so a second one
            // follows 0.021 s late after the offset; without it the planet would miss the floor.
            if (e < -0.2) times.push_back(entry[size_t(k)] + 0.041);
        }
        GameOptions rec;
        rec.level = "1-1";
        rec.fps = 60;
        rec.offsetMs = 20;
        rec.pressTimesFile = writePresses(times);
        rec.saveReplayFile = (dir_ / "run.vorloreplay").string();
        nlohmann::ordered_json recorded = run(rec);
        ASSERT_EQ(recorded["result"], stopAfter == 40 ? "failed" : "won");
        ASSERT_GT(recorded["judgments"]["TooEarly"].get<int>(), 0);

        ReplayReadResult file = ReadReplayFile(rec.saveReplayFile);
        ASSERT_TRUE(file.replay) << file.error;
        EXPECT_EQ(file.replay->level, "1-1");
        EXPECT_FLOAT_EQ(float(file.replay->inputOffset), 0.02f);
        EXPECT_EQ(file.replay->won, stopAfter != 40);
        EXPECT_EQ(file.replay->gameVersion, "test");

        // 60 is the rate of the recording, where the whole summary must match, song time included.
        // The others, one slower and one faster, put the presses into different frames.
        for (int fps : {60, 37, 240}) {
            GameOptions play;
            play.replayFile = rec.saveReplayFile;
            play.fps = fps;
            nlohmann::ordered_json replayed = run(play);
            if (fps == 60) {
                EXPECT_EQ(replayed, recorded);
            } else {
                // The end is seen a frame later or earlier; every judgment is the same.
                replayed.erase("songSeconds");
                // A copy, because recorded must keep its songSeconds for the passes still to come.
                nlohmann::ordered_json expected = recorded;
                expected.erase("songSeconds");
                EXPECT_EQ(replayed, expected) << fps;
            }
        }
    }
}

TEST_F(ReplayRunTest, FinishedRunsAreKeptButNotPracticeAutoplayOrReplays) {
    GameOptions autoplay;
    autoplay.level = "1-1";
    autoplay.autoplay = true;
    // An explicitly named replay file is written for an autoplayed run too; only the automatic
    // keeping in the data folder leaves it out.
    autoplay.saveReplayFile = (dir_ / "auto.vorloreplay").string();
    nlohmann::ordered_json a = run(autoplay);
    EXPECT_TRUE(kept().empty()) << "an autoplayed run is not kept";

    // Its file plays back as a run of presses like any other.
    GameOptions play;
    play.replayFile = autoplay.saveReplayFile;
    EXPECT_EQ(run(play), a);
    EXPECT_TRUE(kept().empty()) << "watching a replay keeps none";

    GameOptions pressed;
    pressed.level = "1-1";
    // Three presses and then none, so the run fails. A failed run counts as finished and is kept,
    // with every press it had.
    pressed.pressTimesFile = writePresses({2.4, 3.0, 3.6});
    EXPECT_EQ(run(pressed)["result"], "failed");
    ASSERT_EQ(kept().size(), 1u);
    ReplayReadResult r = ReadReplayFile(kept()[0].string());
    ASSERT_TRUE(r.replay) << r.error;
    EXPECT_EQ(r.replay->presses.size(), 3u);
    EXPECT_FALSE(r.replay->won);
}

TEST_F(ReplayRunTest, AReplayOfAChangedLevelIsRefusedNamingTheLevel) {
    // A level scene of its own folder, eight straight floors at 240 beats a minute.
    const fs::path levels = dir_ / "levels";
    fs::create_directories(levels);
    const std::string scene = R"({
  "vorloLevelScene": 1,
  "levelMaker": {"leveldata": "RRRRRRRR", "caption": "", "addoffset": 0, "bpm": 240, "pitch": 1, "volume": 1},
  "song": "",
  "controller": {"gameworld": true, "isbigtiles": true},
  "colourScheme": 0,
  "floors": []
})";
    // The stream is a temporary, closed at the end of the statement, so the file is complete on
    // disk before the game reads it.
    std::ofstream(levels / "1-1.json") << scene;
    GameOptions rec;
    rec.level = "1-1";
    rec.levelsFolder = levels.string();
    rec.songsFolder = (dir_ / "songs").string();
    rec.autoplay = true;
    rec.saveReplayFile = (dir_ / "lv.vorloreplay").string();
    nlohmann::ordered_json recorded = run(rec);
    ASSERT_EQ(recorded["result"], "won");
    GameOptions play;
    // The replay is played with the same level and song folders as the recording, so that "1-1"
    // leads to this scene.
    play.replayFile = rec.saveReplayFile;
    play.levelsFolder = rec.levelsFolder;
    play.songsFolder = rec.songsFolder;
    EXPECT_EQ(run(play), recorded);

    // One byte more in the level file: refused, naming the level.
    std::ofstream(levels / "1-1.json") << scene << "\n";
    ::testing::internal::CaptureStderr();
    // The exit code has to be 1. The message goes to the error stream, which is captured from just
    // before the run.
    run(play, 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("the level \"1-1\" has changed since this replay was recorded"), std::string::npos) << err;
    // Back as recorded: it plays again.
    std::ofstream(levels / "1-1.json") << scene;
    EXPECT_EQ(run(play), recorded);
}

TEST_F(ReplayRunTest, AReplayOfALevelFileFindsItFromAnotherFolderAndPlaysAtItsOwnSpeed) {
    fs::create_directories(dir_ / "mine");
    fs::create_directories(dir_ / "elsewhere");
    Vorlo::LevelData doc;
    doc.pathData = "RRRRRRRR";
    doc.bpm = 240;
    ASSERT_TRUE(Vorlo::WriteLevelFile((dir_ / "mine" / "lv.vorlo").string(), doc));
    // The working folder belongs to the whole process, so it is remembered here and put back once
    // the last run is done.
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    GameOptions rec;
    rec.level = "mine/lv.vorlo";  // as typed in the level's parent folder
    rec.autoplay = true;
    rec.saveReplayFile = (dir_ / "lv.vorloreplay").string();
    nlohmann::ordered_json recorded = run(rec);
    ReplayReadResult read = ReadReplayFile(rec.saveReplayFile);
    ASSERT_TRUE(read.replay) << read.error;
    // The expected path is made canonical first, since the temporary folder may be reached through
    // a link and the two would then differ in spelling.
    EXPECT_EQ(fs::path(read.replay->level), fs::weakly_canonical(dir_ / "mine" / "lv.vorlo"))
        << "the level file by its absolute path";

    // From here "mine/lv.vorlo" leads nowhere, so the first replay can find its level only through
    // the absolute path stored in it.
    fs::current_path(dir_ / "elsewhere");
    GameOptions play;
    play.replayFile = rec.saveReplayFile;
    nlohmann::ordered_json watched = run(play);
    GameOptions same = play;
    // Naming a level along with a replay is accepted when both mean the same file, even through a
    // relative path.
    same.level = "../mine/lv.vorlo";  // the same level, named from here
    nlohmann::ordered_json named = run(same);
    GameOptions faster = play;
    // A replay brings its own speed, so asking for another ends the run with code 1 and a message
    // that names the option.
    faster.speed = 1.5f;
    ::testing::internal::CaptureStderr();
    run(faster, 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    fs::current_path(before);

    ASSERT_EQ(recorded["result"], "won");
    EXPECT_EQ(watched["result"], "won");
    EXPECT_EQ(watched["judgments"], recorded["judgments"]);
    EXPECT_EQ(named["judgments"], recorded["judgments"]);
    EXPECT_NE(err.find("--speed"), std::string::npos) << "the replay carries its speed: " << err;
}
