// The vorlo program as players and scripts run it: headless level runs with their
// summary line, press-time files, level files, and checking level scenes.
#include "platform/json_lenient.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The code stays -1 when the child did not end by exiting, for example when a signal killed it, so
// a crash cannot pass for exit code 0 or 1.
struct ProgramRun {
    int code = -1;
    std::string out, err;
};

class VorloProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run in parallel out of each other's
        // folders. An id can be reused, so whatever an earlier run left under the same name is
        // removed first.
        dir_ = fs::temp_directory_path() /
               ("vorlo_cli_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the binary with `args` (no shell: each argument is passed as it is).
    ProgramRun run(const std::vector<std::string>& args) {
        const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
            ::setenv("SDL_VIDEODRIVER", "dummy", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            // Redirecting comes before execv because the open descriptors carry over into the new
            // program. If this or execv fails, the child leaves with 127, which differs from the 0
            // and 1 the tests expect.
            if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) ::_exit(127);
            std::vector<char*> argv;
            std::string bin = VORLO_BINARY;
            argv.push_back(bin.data());
            // execv wants pointers to writable characters, which the const `args` cannot give. The
            // pointers in `argv` point into these strings, so `copy` must stay alive and unchanged
            // until execv.
            std::vector<std::string> copy = args;
            for (auto& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(bin.c_str(), argv.data());
            ::_exit(127);
        }
        // Waiting for the child's end means both output files are complete when they are read
        // below. There is no time limit here: a program that hangs also hangs the test.
        int status = 0;
        ::waitpid(pid, &status, 0);
        ProgramRun r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = read(out);
        r.err = read(err);
        return r;
    }
    // A file that cannot be opened reads as an empty string, so a caller cannot tell a missing
    // file from an empty one.
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static nlohmann::ordered_json summary(const ProgramRun& r) {
        // Exactly one line on standard output: the summary.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        auto parsed = engine::parseLenientJson(r.out);
        EXPECT_TRUE(parsed) << r.out << r.err;
        // A failed parse yields a null JSON value instead of stopping, since a function that
        // returns a value cannot use ASSERT. The caller's own comparisons then fail as well.
        return parsed ? *parsed.value : nlohmann::ordered_json();
    }

    fs::path dir_;
};

}  // namespace

TEST_F(VorloProgram, HeadlessAutoplayPrintsTheSummaryOfAWonLevelAndExits) {
    ProgramRun r = run({"--headless", "--autoplay", "--level", "1-1"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto s = summary(r);
    for (const char* key : {"level", "result", "floors", "floorsReached", "accuracy", "judgments", "songSeconds",
                            "wallSeconds"})
        EXPECT_TRUE(s.contains(key)) << key;
    EXPECT_EQ(s["level"], "1-1");
    EXPECT_EQ(s["result"], "won");
    EXPECT_EQ(s["floorsReached"], s["floors"]);
    const auto& j = s["judgments"];
    // This has to be an ASSERT: the loop below indexes `names` once per entry, and an eighth entry
    // would read past its end.
    ASSERT_EQ(j.size(), 7u);
    const char* names[] = {"TooEarly", "VeryEarly", "EarlyPerfect", "Perfect", "LatePerfect", "VeryLate", "TooLate"};
    int i = 0;
    // The order can be checked because ordered_json keeps keys in the order they were parsed,
    // where the plain json type would sort them.
    for (auto it = j.begin(); it != j.end(); ++it, ++i) EXPECT_EQ(it.key(), names[i]);  // in judgment order
    // The starting floor takes no press, so a level of 6 floors gives 5 judgments.
    EXPECT_EQ(j["Perfect"].get<int>(), s["floors"].get<int>() - 1);
    EXPECT_GT(s["songSeconds"].get<double>(), 70);
    // An autoplayed run leaves no progress in the data folder.
    std::string prefs = read(dir_ / "data" / "vorlo" / "prefs.txt");
    // A prefs file that was never written reads as empty and passes too. What matters is that
    // neither key was stored.
    EXPECT_EQ(prefs.find("maxlevel"), std::string::npos);
    EXPECT_EQ(prefs.find("currentLevel"), std::string::npos);
}

TEST_F(VorloProgram, PressTimesAndTheOffsetDecideTheRun) {
    // Five presses 30 ms after the first five floors' times, with --offset 30: on time,
    // then the player stops and the run fails on floor 5.
    ProgramRun floors = run({"floors", "--level", "1-1"});
    ASSERT_EQ(floors.code, 0) << floors.err;
    // Entry times in the order the program lists the floors, one JSON object per line, so that
    // `entry[k]` is used as the time of floor k.
    std::vector<double> entry;
    std::istringstream lines(floors.out);
    for (std::string line; std::getline(lines, line);) {
        auto f = engine::parseLenientJson(line);
        ASSERT_TRUE(f) << line;
        entry.push_back((*f.value)["entryTime"].get<double>());
    }
    // Guards the reads up to `entry[6]` below.
    ASSERT_GT(entry.size(), 6u);
    {
        std::ofstream p(dir_ / "presses.txt");
        // 17 significant digits bring a double back exactly. The stream's default of 6 would round
        // the press times.
        p.precision(17);
        // Counting starts at 1 because floor 0 is where the player already stands. The 0.030 is in
        // seconds and matches the 30 milliseconds given to --offset.
        for (int k = 1; k <= 5; ++k) p << entry[size_t(k)] + 0.030 << "\n";
    }
    ProgramRun r = run({"--headless", "--level", "1-1", "--offset", "30", "--press-times", (dir_ / "presses.txt").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    auto s = summary(r);
    EXPECT_EQ(s["result"], "failed");
    // Floor 0 counts as reached: it and the five floors pressed make 6.
    EXPECT_EQ(s["floorsReached"].get<int>(), 6);
    EXPECT_EQ(s["judgments"]["Perfect"].get<int>(), 5);
    // Accuracy can go above 1, so it must not be treated as a fraction. The tolerance is far
    // smaller than the 0.0005 excess being checked.
    EXPECT_NEAR(s["accuracy"].get<double>(), 1.0005, 1e-6);
    // Floor 6 is the first one without a press. The run must go on for more than 0.6 s past its
    // time before it ends as failed.
    EXPECT_GT(s["songSeconds"].get<double>(), entry[6] + 0.6);
}

TEST_F(VorloProgram, ALevelFileIsPlayedAndALevelThatDoesNotExistIsRefused) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the program opens it. Five path letters make six floors: the start and one per
    // letter.
    std::ofstream(dir_ / "short.vorlo") << R"({"pathData": "RRRRR", "settings": {"version": 0, "songFilename": "", )"
                                           R"("artist": "", "song": "Short", "author": "", "bpm": 150, "volume": 100, )"
                                           R"("offset": 0, "pitch": 100}, "actions": []})";
    ProgramRun r = run({"--headless", "--autoplay", "--level", (dir_ / "short.vorlo").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    auto s = summary(r);
    EXPECT_EQ(s["result"], "won");
    EXPECT_EQ(s["floors"].get<int>(), 6);

    ProgramRun missing = run({"--headless", "--level", "9-9"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("9-9"), std::string::npos) << missing.err;
    EXPECT_TRUE(missing.out.empty());
}

TEST_F(VorloProgram, ALevelWithATempoNoClockCanPlayIsRefusedBeforeItStarts) {
    // Both once ran for ever on their countdown: crotchets and entry times were infinite.
    const std::string tiny = R"({"pathData": "RRRR", "settings": {"songFilename": "", "artist": "", "song": "T", )"
                             R"("author": "", "bpm": 1E-38, "volume": 100, "offset": 0}, "actions": []})";
    const std::string overflow = R"({"pathData": "RRRR", "settings": {"songFilename": "", "artist": "", "song": "T", )"
                                 R"("author": "", "bpm": 100, "volume": 100, "offset": 0}, "actions": [)"
                                 "\n" R"({"floor": 2, "eventType": "SetSpeed", "beatsPerMinute": 1e-38}]})";
    // At 1e-38 bpm a beat lasts 60 / 1e-38 = 6e39 seconds, more than a float can hold (about
    // 3.4e38). One case has that tempo in the settings, the other in an action.
    for (const auto& [name, text, where] : {std::tuple{"tiny.vorlo", tiny, "line 1, column 103"},
                                            std::tuple{"overflow.vorlo", overflow, "line 2, column 57"}}) {
        SCOPED_TRACE(name);
        std::ofstream(dir_ / name) << text;
        ProgramRun r = run({"--headless", "--autoplay", "--frames", "600", "--level", (dir_ / name).string()});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find((dir_ / name).string() + ": " + where + ": \""), std::string::npos) << r.err;
        // The two ranges are one limit in two units: 60 / 0.001 = 60000 bpm and 60 / 600 = 0.1
        // bpm.
        EXPECT_NE(r.err.find("must give a beat of 0.001 to 600 seconds (0.1 to 60000 bpm)"), std::string::npos) << r.err;
    }
}

TEST_F(VorloProgram, CheckValidatesLevelScenesWithLineAndColumn) {
    ProgramRun good = run({"check", VORLO_CONTENT_DIR "/levels/1-1.json"});
    EXPECT_EQ(good.code, 0) << good.out << good.err;
    EXPECT_NE(good.out.find("ok"), std::string::npos);

    const fs::path bad = dir_ / "broken.json";
    std::ofstream(bad) << "{\n  \"vorloLevelScene\": 1,\n  \"levelMaker\": {\"leveldata\": \"RRRR\",\n    \"pitch\": \"high\"}\n}\n";
    ProgramRun r = run({"check", bad.string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find(bad.string() + ":4:14: error:"), std::string::npos) << r.out;
}

TEST_F(VorloProgram, CheckReportsEachSceneryMistakeOnceWithLineAndColumn) {
    const fs::path bad = dir_ / "scenery.json";
    std::ofstream(bad) << "{\"vorloLevelScene\": 1, \"levelMaker\": {\"leveldata\": \"RRRR\"},\n"
                          " \"objects\": [\n"
                          "  {\"name\": \"Kite\", \"components\": [{\"kind\": \"scrWobble\"}]},\n"
                          "  {\"floor\": 1, \"components\": [{\"kind\": \"ffxFlash\", \"colour\": \"#fff\"}]},\n"
                          "  {\"floor\": 2, \"components\": [{\"kind\": \"ffxCamShake\", \"strength\": \"hard\"}]},\n"
                          "  {\"floor\": 3, \"components\": [{\"kind\": \"ffxFadeIn\", \"objFade\": \"Ghost\"}]}\n"
                          " ]}\n";
    ProgramRun r = run({"check", bad.string()});
    EXPECT_EQ(r.code, 1);
    const struct {
        const char* where;
        const char* says;
    } expected[] = {
        {":3:44: error:", "there is no component kind \"scrWobble\""},
        {":4:62: error:", "ffxFlash has no field \"colour\""},
        {":5:67: error:", "\"strength\" must be a number"},
        {":6:64: error:", "names the object \"Ghost\", which the scene does not have"},
    };
    for (const auto& e : expected) {
        const std::string line = bad.string() + e.where;
        const size_t at = r.out.find(line);
        ASSERT_NE(at, std::string::npos) << line << "\n" << r.out;
        // Searching from `at` makes the wording come after its own position, so a text found only
        // in an earlier message does not count.
        EXPECT_NE(r.out.find(e.says, at), std::string::npos) << e.says << "\n" << r.out;
    }
    // Four line ends for four mistakes also rule out a closing summary line and a second message
    // caused by the same mistake.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4) << "one message each:\n" << r.out;
}
