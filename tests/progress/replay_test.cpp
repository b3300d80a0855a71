// The replay file: what it writes reads back exactly, bad files are refused with the
// line at fault, and the replay folder keeps the newest replays of each level.
#include "progress/Replay.h"
#include "progress/ReplayStore.h"

#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

Replay sample() {
    Replay r;
    r.gameVersion = "0.1";
    r.level = "1-1";
    r.contentHash = "8bee89c576eeca94";
    r.date = "2026-12-25T12:00:00Z";
    r.inputOffset = 0.1f;  // a float offset, as the conductor holds it
    r.speed = 1.2000000476837158;
    r.startFloor = 17;
    r.practice = false;
    r.perfectOnly = true;
    r.marginCounted = 51;
    r.marginPerfect = 45;
    r.marginPure = 30;
    r.won = false;
    r.accuracy = 0.9871;
    r.presses = {2.4000000953674316, 3.0000000053728018, 3.0000000053728018, 3.7, 61.123456789012345};
    return r;
}

}  // namespace

TEST(ReplayFile, WritesAndReadsBackEveryValueExactly) {
    const Replay a = sample();
    ReplayReadResult r = ParseReplay(FormatReplay(a), "a.vorloreplay");
    ASSERT_TRUE(r.replay) << r.error;
    const Replay& b = *r.replay;
    EXPECT_EQ(b.gameVersion, a.gameVersion);
    EXPECT_EQ(b.level, a.level);
    EXPECT_EQ(b.contentHash, a.contentHash);
    EXPECT_EQ(b.date, a.date);
    EXPECT_EQ(b.inputOffset, a.inputOffset);
    EXPECT_EQ(b.speed, a.speed);
    EXPECT_EQ(b.startFloor, a.startFloor);
    EXPECT_EQ(b.practice, a.practice);
    EXPECT_EQ(b.perfectOnly, a.perfectOnly);
    EXPECT_EQ(b.marginCounted, a.marginCounted);
    EXPECT_EQ(b.won, a.won);
    EXPECT_EQ(b.accuracy, a.accuracy);
    EXPECT_EQ(b.presses, a.presses);  // bit for bit: the judgment depends on it
}

TEST(ReplayFile, BadFilesAreRefusedWithTheLineAtFault) {
    const std::string head = "vorlo-replay 1\nlevel 1-1\ncontent ab\nresult won\n";
    struct Case {
        const char* name;
        std::string text;
        const char* error;  // the message starts "f:LINE: " and holds this
    };
    const Case cases[] = {
        {"empty", "", "f:1: not a replay"},
        {"another file", "{\"level\": 1}\n", "f:1: not a replay"},
        {"newer format", "vorlo-replay 2\n", "f:1: made by a newer game (format 2"},
        {"no presses line", head, "the presses are missing"},
        {"too few presses", head + "presses 3\n1\n2\n", "f:8: 3 presses listed, 2 found"},
        {"press not a number", head + "presses 2\n1\nsoon\n", "f:7: a press time is not a number"},
        {"presses going back", head + "presses 2\n2\n1\n", "f:7: the press times go backwards"},
        {"text after the presses", head + "presses 1\n1\nmore\n", "f:7: text after the last press"},
        {"no content hash", "vorlo-replay 1\nlevel 1-1\nresult won\npresses 0\n", "content hash is missing"},
        {"bad flag", head + "practice yes\npresses 0\n", "f:5: \"practice\" has a bad value"},
        {"speed out of range", head + "speed 0\npresses 0\n", "f:5: \"speed\" has a bad value"},
        {"two margins", head + "margins 60 45\npresses 0\n", "f:5: \"margins\" has a bad value"},
        {"infinite offset", head + "offset inf\npresses 0\n", "f:5: \"offset\" has a bad value"},
        {"control character in the level", "vorlo-replay 1\nlevel a\x01" "b\n", "f:2: \"level\" has a bad value"},
        {"a million and one presses", head + "presses 1000001\n", "more than 1000000 presses"},
    };
    for (const Case& c : cases) {
        ReplayReadResult r = ParseReplay(c.text, "f");
        EXPECT_FALSE(r.replay) << c.name;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
        EXPECT_EQ(r.error.rfind("f:", 0), 0u) << c.name;
    }
    // Lines of a later version are read past; blank lines between presses too.
    ReplayReadResult r = ParseReplay(head + "wind 3 north\npresses 2\n1.5\n\n2.5\r\n", "f");
    ASSERT_TRUE(r.replay) << r.error;
    EXPECT_EQ(r.replay->presses, (std::vector<double>{1.5, 2.5}));
}

TEST(ReplayStore, KeepsTheNewestFiftyOfEachLevelAndListsThemNewestFirst) {
    const fs::path dir = fs::temp_directory_path() / ("vorlo_replays_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    Replay r = sample();
    // Another level whose key starts like this one's must keep its own replays.
    Replay other = sample();
    other.level = "1-1_b";
    ASSERT_TRUE(ReplayStore::Save(other, dir));
    for (int i = 0; i < 53; ++i) {
        r.startFloor = i;
        ASSERT_TRUE(ReplayStore::Save(r, dir));
    }
    std::vector<ReplayStore::Entry> list = ReplayStore::List("1-1", dir);
    ASSERT_EQ(list.size(), ReplayStore::kKeepPerLevel);
    EXPECT_EQ(list.front().replay.startFloor, 52);  // newest first
    EXPECT_EQ(list.back().replay.startFloor, 3);    // the three oldest are gone
    EXPECT_EQ(ReplayStore::List("1-1_b", dir).size(), 1u);
    // A level file's replays go under a key made of its name.
    Replay file = sample();
    file.level = "/home/me/My Levels/big one.vorlo";
    auto saved = ReplayStore::Save(file, dir);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->filename().string().rfind("file-big-one_", 0), 0u) << *saved;
    EXPECT_EQ(ReplayStore::List(file.level, dir).size(), 1u);
    fs::remove_all(dir);
}
