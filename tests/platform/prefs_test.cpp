// The preference store: typed values with defaults, the text file round trip,
// damaged files, unwritable folders, and flushes killed half way.
#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <csignal>
#include <limits>
#include <random>
#include <variant>

#include <sys/wait.h>
#include <unistd.h>

using namespace engine;
using testing_support::TempFolder;

namespace {

// Returns bare names rather than paths, so the caller joins them to the folder before reading. The
// folder must be listable, because the result is dereferenced straight away.
std::vector<std::string> damagedCopies(const TempFolder& dir) {
    std::vector<std::string> out;
    auto entries = files::listFolder(dir.path(), true);
    for (auto& e : *entries)
        if (e.name.find(".damaged-") != std::string::npos) out.push_back(e.name);
    return out;
}

}  // namespace

TEST(Preferences, ValuesOfEachTypeWithDefaultsAndTypeMismatch) {
    Preferences p;  // memory only
    EXPECT_EQ(p.getInt("offset", 999), 999);
    EXPECT_EQ(p.getFloat("offset", 999.f), 999.f);
    EXPECT_EQ(p.getString("language", "English"), "English");
    p.setInt("globalVolume", 7);
    p.setFloat("offset", 0.125f);
    p.setString("language", "Korean");
    EXPECT_EQ(p.getInt("globalVolume"), 7);
    EXPECT_EQ(p.getFloat("offset"), 0.125f);
    EXPECT_EQ(p.getString("language"), "Korean");
    // A key holds one type: reading it as another gives the default.
    EXPECT_EQ(p.getFloat("globalVolume", -1.f), -1.f);
    EXPECT_EQ(p.getInt("offset", -1), -1);
    EXPECT_EQ(p.getString("globalVolume", "none"), "none");
    p.setFloat("globalVolume", 0.5f);  // a later set may change the type
    // The float set above replaced the integer 7 under the same key, so the integer getter falls
    // back to its default.
    EXPECT_EQ(p.getInt("globalVolume", -1), -1);
    EXPECT_TRUE(p.hasKey("language"));
    p.deleteKey("language");
    EXPECT_FALSE(p.hasKey("language"));
    p.deleteAll();
    EXPECT_TRUE(p.keys().empty());
}

TEST(Preferences, EveryValueSurvivesFlushAndReopenExactly) {
    TempFolder dir;
    const auto file = dir / "prefs.txt";
    struct Case {
        std::string key;
        std::variant<int, float, std::string> value;
    };
    // 0.1f has no exact binary form, 1e-38f lies below the smallest normal float, and negative
    // zero passes for zero in a plain comparison. The strings hold the tab, newline and backslash
    // that the file format itself uses. In the control string the space after \x7f ends the hex
    // escape; without it the e of "end" would be taken as another hex digit.
    const std::vector<Case> cases = {
        {"percentCompletion00", 0.1f},
        {"bestPercentAccuracy06", 1.0125f},
        {"tiny", 1e-38f},
        {"huge", std::numeric_limits<float>::max()},
        {"negativeZero", -0.0f},
        {"infinite", std::numeric_limits<float>::infinity()},
        {"maxlevel", std::numeric_limits<int>::max()},
        {"minimum", std::numeric_limits<int>::min()},
        {"lastUsedFolder", std::string("/home/ann/My Levels/ünïcödé 한국어")},
        {"multi\nline\tkey\\", std::string("a\tb\nc\r\\d\\n")},
        {"controls", std::string("\x01\x1f\x7f end")},
        {"", std::string("empty key")},
        {"emptyValue", std::string()},
    };
    {
        Preferences p(file);
        for (auto& c : cases) {
            // get_if gives null for a type the case does not hold, so one of the three setters
            // runs per case.
            if (auto* i = std::get_if<int>(&c.value)) p.setInt(c.key, *i);
            if (auto* f = std::get_if<float>(&c.value)) p.setFloat(c.key, *f);
            if (auto* s = std::get_if<std::string>(&c.value)) p.setString(c.key, *s);
        }
        ASSERT_TRUE(p.flush());
        EXPECT_FALSE(p.dirty());
    }
    // Capture starts before the store is opened, because a warning about the file comes from the
    // constructor.
    log::Capture capture;
    Preferences back(file);
    EXPECT_EQ(capture.count(LogLevel::Warning), 0);
    EXPECT_EQ(back.keys().size(), cases.size());
    for (auto& c : cases) {
        if (auto* i = std::get_if<int>(&c.value)) {
            // 12345 is not one of the stored values, so a lost key cannot pass for a correct one.
            EXPECT_EQ(back.getInt(c.key, 12345), *i) << c.key;
        }
        if (auto* f = std::get_if<float>(&c.value)) {
            float got = back.getFloat(c.key, 12345.f);
            // A plain == would accept 0.0 for -0.0, so the bytes are compared.
            EXPECT_EQ(std::memcmp(&got, f, sizeof got), 0) << c.key << ": bit for bit, sign of zero too";
        }
        if (auto* s = std::get_if<std::string>(&c.value)) {
            EXPECT_EQ(back.getString(c.key, "?"), *s) << c.key;
        }
    }
    // The file stays readable by a person: one line per entry, plain numbers.
    std::string text = *files::readText(file);
    // The leading newline pins the match to the start of a line: type letter, tab, key, tab,
    // value. A longer spelling of the same float, such as 0.100000001, would fail here.
    EXPECT_NE(text.find("\nf\tpercentCompletion00\t0.1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ni\tmaxlevel\t2147483647\n"), std::string::npos);
    // Separators inside a key or value are written as escapes, so the raw tabs and newline here
    // are the real field and line ends. The value's last two characters, a backslash and an n,
    // become two backslashes and an n, which keeps them from reading back as a newline.
    EXPECT_NE(text.find("s\tmulti\\nline\\tkey\\\\\ta\\tb\\nc\\r\\\\d\\\\n\n"), std::string::npos);
}

TEST(Preferences, DeletionsAreSavedAndAnUnchangedStoreIsNotRewritten) {
    TempFolder dir;
    const auto file = dir / "prefs.txt";
    {
        Preferences p(file);
        p.setInt("a", 1);
        p.setInt("b", 2);
        ASSERT_TRUE(p.flush());
        p.deleteKey("a");
        ASSERT_TRUE(p.flush());
    }
    {
        Preferences p(file);
        EXPECT_FALSE(p.hasKey("a"));
        EXPECT_EQ(p.getInt("b"), 2);
        // With the file gone while the store is open, its presence after the flush shows whether
        // anything was written.
        files::remove(file);
        EXPECT_TRUE(p.flush()) << "nothing changed";
        EXPECT_FALSE(files::exists(file)) << "so nothing was written";
        // Key b was still held, so this is a real change and the next flush has to save an empty
        // store.
        p.deleteAll();
        EXPECT_TRUE(p.flush());
    }
    Preferences p(file);
    EXPECT_TRUE(p.keys().empty());
}

TEST(Preferences, DamagedFileIsMovedAsideWithAWarningAndDefaultsAreUsed) {
    // A sound file has a header, one line per entry and an end line with the entry count. Cutting
    // 9 characters removes "end", tab, "2", newline and the "25" and newline before them, leaving
    // the offset as "0.", which may still look like a number. Cutting at "end" leaves only whole
    // lines, so just the absent end line gives the damage away.
    const std::string good = "vorlo-preferences 1\ni\tglobalVolume\t3\nf\toffset\t0.25\nend\t2\n";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"garbage", "\x89PNG\r\n\x1a\n binary"},
        {"empty", ""},
        {"cut mid line", good.substr(0, good.size() - 9)},
        {"cut after an entry", good.substr(0, good.find("end"))},
        {"wrong count", "vorlo-preferences 1\ni\tglobalVolume\t3\nend\t5\n"},
        {"bad integer", "vorlo-preferences 1\ni\tglobalVolume\tloud\nend\t1\n"},
        {"integer out of range", "vorlo-preferences 1\ni\tglobalVolume\t99999999999\nend\t1\n"},
        {"float with junk", "vorlo-preferences 1\nf\toffset\t0.25x\nend\t1\n"},
        {"unknown type", "vorlo-preferences 1\nq\toffset\t1\nend\t1\n"},
        {"bad escape", "vorlo-preferences 1\ns\tname\tbad\\q\nend\t1\n"},
        {"short hex escape", "vorlo-preferences 1\ns\tname\t\\x4\nend\t1\n"},
        {"missing field", "vorlo-preferences 1\ni\tglobalVolume\nend\t1\n"},
        {"other header", "some-other-format 2\nend\t0\n"},
        {"text after end", good + "i\textra\t1\n"},
    };
    for (auto& c : cases) {
        // A new folder per case keeps the count of moved files at one.
        TempFolder dir;
        const auto file = dir / "prefs.txt";
        ASSERT_TRUE(files::writeText(file, c.text));
        log::Capture capture;
        // Quiet covers only the constructor, where the warning is expected; the capture still
        // counts it.
        log::setQuiet(true);
        Preferences p(file);
        log::setQuiet(false);
        EXPECT_EQ(capture.count(LogLevel::Warning, "is damaged"), 1) << c.what;
        // Several cases hold a readable globalVolume of 3 before the damage. Getting 10 shows that
        // entries read before the fault are dropped too, not kept as a partial load.
        EXPECT_EQ(p.getInt("globalVolume", 10), 10) << c.what;
        EXPECT_TRUE(p.keys().empty()) << c.what;
        EXPECT_FALSE(files::exists(file)) << c.what;
        auto aside = damagedCopies(dir);
        ASSERT_EQ(aside.size(), 1u) << c.what;
        EXPECT_EQ(*files::readText(dir / aside[0]), c.text) << c.what << ": the damaged file is kept as it was";
        // The store works normally afterwards.
        p.setInt("globalVolume", 4);
        EXPECT_TRUE(p.flush()) << c.what;
        EXPECT_EQ(Preferences(file).getInt("globalVolume"), 4) << c.what;
    }
}

TEST(Preferences, UnwritableFolderKeepsSettingsInMemoryWithAWarning) {
    TempFolder dir;
    ASSERT_TRUE(files::writeText(dir / "blocker", "a file where the folder should be"));
    // A path below a regular file cannot become a folder for any user, so this place also works
    // when the tests run as root.
    std::vector<std::pair<std::string, files::Path>> places = {{"folder under a file", dir / "blocker" / "vorlo"}};
    if (::geteuid() != 0) {  // permissions do not stop root
        files::createFolders(dir / "locked");
        // This replaces the whole permission set, leaving read and search but no write, so no file
        // can be created inside.
        std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        places.emplace_back("read-only folder", dir / "locked");
    }
    for (auto& [what, folder] : places) {
        log::Capture capture;
        log::setQuiet(true);
        Preferences p(folder / "prefs.txt");
        p.setFloat("offset", 0.05f);
        EXPECT_FALSE(p.flush()) << what;
        // The second failure is deliberate: together with the count below it shows that a repeated
        // flush does not repeat the warning.
        EXPECT_FALSE(p.flush()) << what;
        log::setQuiet(false);
        EXPECT_EQ(capture.count(LogLevel::Warning, "will not be saved"), 1) << what << ": said once";
        EXPECT_FALSE(p.persistent()) << what;
        // A failed flush must leave the change marked as unsaved.
        EXPECT_TRUE(p.dirty()) << what;
        EXPECT_EQ(p.getFloat("offset"), 0.05f) << what << ": still usable for this session";
    }
}

TEST(Preferences, LeftoverTemporaryOfADeadProcessIsRemovedButALiveOnesIsNot) {
    TempFolder dir;
    // The child leaves through _exit, which skips the test runner's exit handlers. It must also be
    // reaped before its id is used, since an unreaped child still counts as an existing process.
    pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    auto deadTemp = dir / (".prefs.txt.tmp-" + std::to_string(dead) + "-0");
    // The parent's id stands for a running process other than this one.
    auto liveTemp = dir / (".prefs.txt.tmp-" + std::to_string(::getppid()) + "-0");
    ASSERT_TRUE(files::writeText(deadTemp, "half"));
    ASSERT_TRUE(files::writeText(liveTemp, "in progress"));
    // Opening the store is enough to trigger the cleanup; no flush is made.
    Preferences p(dir / "prefs.txt");
    EXPECT_FALSE(files::exists(deadTemp));
    EXPECT_TRUE(files::exists(liveTemp));
}

// A child process flushes two versions of 200 long entries in turn, as fast as it
// can; it is killed with SIGKILL at a random moment. Whatever the moment, the file
// must then hold one complete version: never a mixture, never a damaged file.
TEST(Preferences, FlushKilledAtAnyMomentLeavesTheOldOrTheNewContent) {
    TempFolder dir;
    const auto file = dir / "prefs.txt";
    // Both the letter and the suffix depend on the version: version 1 gives key 0 300 times b and
    // then "1", and key 25 wraps round to a. Versions 26 apart share their letters, and there the
    // suffix tells them apart.
    auto valueOf = [](int version, int key) {
        return std::string(300, char('a' + (version + key) % 26)) + std::to_string(version);
    };
    auto fill = [&](Preferences& p, int version) {
        for (int k = 0; k < 200; ++k) p.setString("key" + std::to_string(k), valueOf(version, k));
        p.setInt("version", version);
    };
    {
        Preferences p(file);
        fill(p, 0);
        ASSERT_TRUE(p.flush());
    }
    // The fixed seed repeats the same delays, each under 8 milliseconds, though scheduling still
    // varies where the kill lands.
    std::mt19937 rng(12345);
    for (int round = 0; round < 40; ++round) {
        // Rounds start at 1, 100001, 200001 and so on, so a version at or above this number was
        // written by this round's child.
        const int firstVersion = 1 + round * 100000;
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::alarm(30);  // never outlive a broken parent
            ::close(ready[0]);
            log::setQuiet(true);
            Preferences p(file);
            for (int v = firstVersion;; ++v) {
                fill(p, v);
                p.flush();
                // Only the first flush is reported; after that the child loops without end until
                // it is killed.
                if (v == firstVersion) {  // tell the parent a new version is on disk
                    char c = 1;
                    (void)!::write(ready[1], &c, 1);
                }
            }
        }
        ::close(ready[1]);
        // Blocks until the child's first flush. The parent has closed its own write end, so a
        // child that dies early gives end of file and a result of 0 instead of a hang.
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the child flushed once";
        ::close(ready[0]);
        ::usleep(useconds_t(rng() % 8000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The child's own alarm would also end it by a signal, so the signal number is checked as
        // well.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was killed, not finished";

        log::Capture capture;
        Preferences check(file);
        ASSERT_EQ(capture.count(LogLevel::Warning), 0) << "round " << round << ": the file is never damaged";
        // A missing version key gives -1, which fails the next check.
        int v = check.getInt("version", -1);
        ASSERT_GE(v, firstVersion) << "round " << round << ": a completed flush is never lost";
        // Each key must match the one version just read, so a single entry from another flush
        // fails the round.
        for (int k = 0; k < 200; ++k)
            ASSERT_EQ(check.getString("key" + std::to_string(k)), valueOf(v, k))
                << "round " << round << ": key " << k << " is from another version than " << v;
    }
}
