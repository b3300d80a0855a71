/*
 * Runs the floors and check commands in-process on small level files built in a temporary folder,
 * and calls the level file reader and writer directly on the same kind of files. A command gets
 * its arguments and two string streams, and its exit code and captured text come back together for
 * the test to compare. The cases expect 0 for success, 1 for a level that cannot be found, read or
 * accepted, and 2 for bad arguments. The floors command explains a refusal on the error stream,
 * while check puts its findings on the output stream. Many findings are matched down to line and
 * column, so the layout of the generated level text is part of what the tests rely on.
 */
#include "level/EventFixture.h"
#include "level/LevelFixture.h"
#include "game/LevelCommands.h"
#include "level/LevelFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

using namespace Vorlo;
namespace fs = std::filesystem;

namespace {

class LevelTools : public EventFixture {
protected:
    LevelTools() {
        // The process id and the test's name together keep test processes that run at the same
        // time out of each other's folders.
        dir = fs::temp_directory_path() / ("vorlo_level_tools_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed leaves its folder behind, and process ids come round again, so
        // leftovers go first; the last test counts the files in here.
        fs::remove_all(dir);
        fs::create_directories(dir);
        GCS::reset();
        LevelHost::reset();
    }
    ~LevelTools() override { fs::remove_all(dir); }

    // The stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before the path is returned. Binary mode keeps line ends and odd bytes exactly as given.
    // Writing the same name again replaces the earlier content.
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
    struct Run {
        int code;
        std::string out, err;
        // getline drops the line ends and yields no extra entry after a final one, so the size is
        // the number of printed lines.
        std::vector<std::string> lines() const {
            std::vector<std::string> v;
            std::istringstream s(out);
            for (std::string l; std::getline(s, l);) v.push_back(l);
            return v;
        }
    };
    Run floors(std::vector<std::string> args) {
        std::ostringstream out, err;
        int code = runFloorsCommand(args, out, err);
        return {code, out.str(), err.str()};
    }
    Run check(std::vector<std::string> args) {
        std::ostringstream out, err;
        int code = runCheckCommand(args, out, err);
        return {code, out.str(), err.str()};
    }
    static std::string level(const std::string& path, const std::string& actions, const std::string& song = "",
                             const std::string& bpm = "100") {
        return "{\n\t\"pathData\": \"" + path + "\",\n\t\"settings\": {\n\t\t\"songFilename\": \"" + song +
               "\", \"artist\": \"a\", \"song\": \"s\", \"author\": \"me\",\n\t\t\"bpm\": " + bpm +
               ", \"volume\": 100, \"offset\": 0\n\t},\n\t\"actions\": [\n" + actions + "\n\t]\n}\n";
    }

    fs::path dir;
};

}  // namespace

TEST_F(LevelTools, FloorsOfAPathPrintOneStableLinePerFloor) {
    Run r = floors({"--path", "RRRR", "--bpm", "100"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto lines = r.lines();
    // Four path letters give five floors, because the start floor comes before the first letter.
    ASSERT_EQ(lines.size(), 5u);
    // The stored single-precision values: cos(π/2) is not quite 0 in float, and the
    // reduction of b + π into one turn rounds once more.
    EXPECT_EQ(lines[1],
              "{\"seqID\": 1, \"direction\": \"R\", \"x\": 1, \"y\": -4.3711388286737929e-08, \"entryangle\": 4.7123894691467285, "
              "\"exitangle\": 1.5707963705062866, \"angleLength\": 3.1415925025939941, \"entryTime\": 2.4000000953674316, "
              "\"entryTimePitchAdj\": 2.4000000953674316, \"speed\": 1, \"isCCW\": false, \"changeDir\": false, "
              "\"isportal\": false, \"levelnumber\": 999, \"sfxnum\": -1, \"floorIcon\": \"None\"}");
    EXPECT_NE(lines[4].find("\"isportal\": true, \"levelnumber\": -1"), std::string::npos) << "the level's end portal";
    EXPECT_NE(lines[0].find("\"direction\": \"S\""), std::string::npos);
    for (const std::string& l : lines) EXPECT_TRUE(nlohmann::json::accept(l)) << l;

    // Pitch 2 halves the adjusted time: 1.25 s stands for 2.5 s of song, or five beats of 0.5 s at
    // 120 bpm. Four of them lead up to floor 1, as in the 2.4 s above at 0.6 s a beat, and the two
    // quarter turns after it take half a beat each.
    Run twirl = floors({"--path", "RU/R>", "--pitch", "2", "--bpm", "120"});
    ASSERT_EQ(twirl.code, 0);
    auto f3 = nlohmann::json::parse(twirl.lines()[3]);
    EXPECT_EQ(f3["isCCW"], true);
    EXPECT_EQ(f3["floorIcon"], "Rabbit");
    EXPECT_NEAR(f3["entryTimePitchAdj"].get<double>(), 1.25, 1e-6);
    EXPECT_EQ(f3["sfxnum"], 0);
}

TEST_F(LevelTools, FloorsOfAFileApplyItsEvents) {
    std::string file = write("lvl.vorlo", level("RRRRRR", "\t\t{ \"floor\": 2, \"eventType\": \"SetSpeed\", \"beatsPerMinute\": 200 },\n"
                                                          "\t\t{ \"floor\": 4, \"eventType\": \"Twirl\" }"));
    Run r = floors({file});
    ASSERT_EQ(r.code, 0) << r.err;
    auto lines = r.lines();
    ASSERT_EQ(lines.size(), 7u);
    auto f2 = nlohmann::json::parse(lines[2]);
    auto f4 = nlohmann::json::parse(lines[4]);
    // 200 bpm over the level's 100 gives speed 2, and floor 4 still has it because a speed lasts
    // beyond the floor that sets it.
    EXPECT_EQ(f2["speed"], 2);
    EXPECT_EQ(f2["floorIcon"], "Rabbit");
    EXPECT_EQ(f4["speed"], 2);
    EXPECT_EQ(f4["isCCW"], true);
    EXPECT_EQ(f4["floorIcon"], "Swirl");
    // Floor 3 starts at 1.8 s (three beats) + two beats at 100 bpm + one beat at 200 bpm.
    EXPECT_NEAR(nlohmann::json::parse(lines[3])["entryTime"].get<double>(), 1.8 + 1.2 + 0.3, 1e-5);
}

TEST_F(LevelTools, FloorsRefusesBadArguments) {
    struct Case {
        std::vector<std::string> args;
        int code;
        // A piece of the expected error text, so the rest of the wording may change freely.
        const char* needle;
    };
    // The bpm of 1e-38 is above 0 and so passes the first check, but its beat of 60 / 1e-38
    // seconds is far outside the range and more than a float can hold. The last two rows have
    // well-formed arguments and fail only on finding or reading the level, hence 1 and not 2.
    const Case cases[] = {
        {{}, 2, "usage"},
        {{"--path"}, 2, "needs a value"},
        {{"--path", "RR", "--bpm", "0"}, 2, "above 0"},
        {{"--path", "RR", "--bpm", "fast"}, 2, "above 0"},
        {{"--path", "RR", "--bpm", "1e-38"}, 2, "must give a beat of 0.001 to 600 seconds"},
        {{"--path", "RR", "--pitch", "-1"}, 2, "above 0"},
        {{"--path", "RR", "a.vorlo"}, 2, "usage"},
        {{"--frobnicate"}, 2, "unknown option"},
        {{"--level", "no-such-level"}, 1, "unknown level \"no-such-level\""},
        {{"/nonexistent/x.vorlo"}, 1, "cannot be read"},
    };
    for (const Case& c : cases) {
        Run r = floors(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.needle), std::string::npos) << r.err;
        // A refused call prints no floors at all, so a script reading the output never gets a
        // partial list.
        EXPECT_TRUE(r.out.empty());
    }
}

TEST_F(LevelTools, CheckAcceptsAGoodLevel) {
    write("song.ogg", "not really audio; only its presence is checked");
    std::string file = write("good.vorlo", level("RRRR", "\t\t{ \"floor\": 2, \"eventType\": \"Twirl\" }", "song.ogg", "120"));
    Run r = check({file});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, file + ": ok: 5 floors, 1 events, 120 bpm, song \"song.ogg\"\n");
}

TEST_F(LevelTools, CheckReportsEveryProblemWithItsPlace) {
    // The song name and the bpm are wrong in the settings, and the actions add a floor past the
    // end and an unknown kind. Three letters make floors 0 to 3, so floor 9 is out of range.
    std::string text = level("RRR",
                             "\t\t{ \"floor\": 9, \"eventType\": \"Twirl\" },\n"
                             "\t\t{ \"floor\": 1, \"eventType\": \"Confetti\" },\n"
                             "\t\t{ \"floor\": 1, \"eventType\": \"SetSpeed\", \"beatsPerMinute\": -3 }",
                             "../../etc/passwd", "0");
    std::string file = write("bad.vorlo", text);
    Run r = check({file});
    EXPECT_EQ(r.code, 1);
    auto lines = r.lines();
    // Findings come in file order, warnings and errors mixed, each with the place of the offending
    // value rather than of its key.
    const std::string expected[] = {
        file + ":4:19: warning: the song file name \"../../etc/passwd\" is not a bare file name; the song is treated as missing",
        file + ":5:10: error: \"bpm\" must give a beat of 0.001 to 600 seconds (0.1 to 60000 bpm)",
        file + ":8:14: error: the event is on floor 9, but the path has floors 0 to 3",
        file + ":9:30: warning: unknown event kind \"Confetti\": kept as it is and ignored",
    };
    // A fatal assertion, since the loop below indexes expected by the number of printed lines.
    ASSERT_EQ(lines.size(), std::size(expected)) << r.out;
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]);

    // A bare name without a file beside the level is an error, unlike the name with a path above,
    // which is only a warning.
    std::string missing = write("missing.vorlo", level("RR", "", "gone.mp3"));
    Run m = check({missing});
    EXPECT_EQ(m.code, 1);
    EXPECT_EQ(m.out, missing + ":4:19: error: the song file \"gone.mp3\" is not beside the level\n");
}

TEST_F(LevelTools, CheckTakesTheSongKindsTheGamePlays) {
    // The kind is told by the extension in either case, so SONG.FLAC and song.Mp3 pass.
    for (const char* song : {"song.flac", "SONG.FLAC", "song.aif", "song.Mp3"}) {
        SCOPED_TRACE(song);
        write(song, "only its presence and kind are checked");
        Run r = check({write("kind.vorlo", level("RR", "", song))});
        EXPECT_EQ(r.code, 0) << r.out;
    }
    for (const char* song : {"song.txt", "song.flac.bak", "song"}) {
        SCOPED_TRACE(song);
        // The file has to exist, or check would report it missing instead of refusing its kind.
        // Only the last extension counts: song.flac.bak is refused.
        write(song, "a file beside the level");
        std::string file = write("kind.vorlo", level("RR", "", song));
        Run r = check({file});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, file + ":4:19: error: the song file \"" + song +
                             "\" is not a kind the game plays (mp3, wav, ogg, aiff, aif, flac)\n");
    }
}

TEST_F(LevelTools, CheckRefusesTempoChangesThatNoClockCanPlay) {
    struct Case {
        const char* name;
        std::string bpm;
        std::string actions;
        std::string expected;  // after the file name
    };
    // The limits are one rule seen two ways: 60 / 600 s is 0.1 bpm and 60 / 0.001 s is 60000 bpm.
    // At 0.05 bpm a beat lasts 1200 s, which a float holds easily but which is still twice the
    // longest allowed.
    const Case cases[] = {
        {"tiny.vorlo", "1E-38", "", ":5:10: error: \"bpm\" must give a beat of 0.001 to 600 seconds (0.1 to 60000 bpm)"},
        {"overflow.vorlo", "100", "\t\t{ \"floor\": 1, \"eventType\": \"SetSpeed\", \"beatsPerMinute\": 1e-38 }",
         ":8:60: error: \"beatsPerMinute\" must give a beat of 0.001 to 600 seconds (0.1 to 60000 bpm)"},
        {"slow.vorlo", "100", "\t\t{ \"floor\": 2, \"eventType\": \"SetSpeed\", \"beatsPerMinute\": 0.05 }",
         ":8:60: error: \"beatsPerMinute\" must give a beat of 0.001 to 600 seconds (0.1 to 60000 bpm)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = write(c.name, level("RRRR", c.actions, "", c.bpm));
        Run r = check({file});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, file + c.expected + "\n");
    }
}

TEST_F(LevelTools, CheckAndReadRefuseFilesThatAreNoLevels) {
    struct Case {
        std::string name;
        std::string content;
        const char* needle;
    };
    // The binary row passes its length of 10 because the text contains zero bytes, and its literal
    // is split so that the E is not read as part of the hex escape. The deep row must stop at the
    // 257th bracket, long before 100000 levels could exhaust the stack. 1e999 is valid JSON syntax
    // but beyond the range of a double.
    const Case cases[] = {
        {"empty.vorlo", "", ":1:1: error: the document is empty"},
        {"binary.vorlo", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), ":1:1: error: unexpected byte 0x7F"},
        {"utf8.vorlo", "{\"pathData\": \"R\xff\"}", ":1:16: error: invalid UTF-8"},
        {"deep.vorlo", std::string(100000, '['), ":1:257: error: nesting deeper than 256 levels"},
        {"number.vorlo", level("R", "", "", "1e999"), ":5:10: error: the number 1e999 is out of range"},
        {"missing.vorlo", "{\"pathData\": \"R\", \"actions\": []}", ":1:1: error: the key \"settings\" is missing"},
        {"array.vorlo", "[1, 2, 3]", "error: the level is not a JSON object"},
    };
    for (const Case& c : cases) {
        std::string file = write(c.name, c.content);
        Run r = check({file});
        EXPECT_EQ(r.code, 1) << c.name;
        EXPECT_NE(r.out.find(c.needle), std::string::npos) << c.name << ": " << r.out;
        LevelData d;
        // A failed read must leave the caller's level as it was. The row without settings has a
        // readable path of its own, so it would show a reader that fills in fields before the
        // whole document is accepted.
        d.pathData = "KEEP";
        EXPECT_FALSE(ReadLevelFile(file, d).ok) << c.name;
        EXPECT_EQ(d.pathData, "KEEP");
    }
    // A BOM is skipped: the level loads and checks clean.
    std::string bom = write("bom.vorlo", "\xEF\xBB\xBF" + level("RR", ""));
    EXPECT_EQ(check({bom}).code, 0);
    LevelData d;
    EXPECT_TRUE(ReadLevelFile(bom, d).ok);
    // A folder and a file too big to be a level are refused before reading.
    EXPECT_NE(check({dir.string()}).out.find("is a folder"), std::string::npos);
    std::string huge = (dir / "huge.vorlo").string();
    { std::ofstream(huge) << "{"; }
    // Grows the one-byte file to 100 MiB.
    fs::resize_file(huge, 100u << 20);  // sparse: no disk space used
    Run big = check({huge});
    EXPECT_EQ(big.code, 1);
    EXPECT_NE(big.out.find("at most"), std::string::npos) << big.out;
}

TEST_F(LevelTools, WritingIsAtomicAndKeepsTheFileMode) {
    std::string file = (dir / "level.vorlo").string();
    LevelData d;
    d.song = "first";
    std::string error;
    ASSERT_TRUE(WriteLevelFile(file, d, &error)) << error;
    ::chmod(file.c_str(), 0600);
    // The second save replaces an existing file whose mode was narrowed to 0600; a replacement
    // made from a fresh temporary file would lose that mode unless the writer carries it over.
    d.song = "second";
    ASSERT_TRUE(WriteLevelFile(file, d, &error)) << error;
    LevelData back;
    ASSERT_TRUE(ReadLevelFile(file, back).ok);
    EXPECT_EQ(back.song, "second");
    struct stat st {};
    ::stat(file.c_str(), &st);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    size_t entries = 0;
    for (auto& e : fs::directory_iterator(dir)) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1u) << "no temporary file is left behind";

    // The parent folder does not exist, so the save already fails at creating its temporary file,
    // and the error says so.
    EXPECT_FALSE(WriteLevelFile((dir / "no" / "such" / "dir.vorlo").string(), d, &error));
    EXPECT_NE(error.find("temporary"), std::string::npos);
}
