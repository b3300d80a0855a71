// The vorlo program shares a level: `vorlo pack`, `vorlo import` on a fresh profile,
// and headless runs of the original, the installed copy and the pack itself, which
// must give the same summary.
#include "pack_fixture.h"

#include "platform/json_lenient.h"

#include <sys/wait.h>
#include <unistd.h>

#include <iomanip>

namespace {

using namespace packtest;

struct Ran {
    int code = -1;
    std::string out, err;
};

class PackProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vorlo_packprog_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "tmp");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the binary on the profile `profile` (its XDG_DATA_HOME), without a shell.
    Ran run(const std::string& profile, std::vector<std::string> args) {
        const fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
        pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("XDG_DATA_HOME", (dir_ / profile).c_str(), 1);
            ::setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
            if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) ::_exit(127);
            std::string bin = VORLO_BINARY;
            std::vector<char*> argv{bin.data()};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(bin.c_str(), argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
    }

    // The summary of a headless run, without the fields that name the file or time the run.
    nlohmann::ordered_json play(const std::string& profile, const fs::path& level, const fs::path& presses) {
        Ran r = run(profile, {"--headless", "--level", level.string(), "--press-times", presses.string()});
        EXPECT_EQ(r.code, 0) << r.err;
        auto parsed = engine::parseLenientJson(r.out);
        EXPECT_TRUE(parsed) << r.out << r.err;
        if (!parsed) return {};
        nlohmann::ordered_json s = *parsed.value;
        EXPECT_EQ(s["level"], level.string());
        s.erase("level");
        s.erase("wallSeconds");
        return s;
    }

    fs::path dir_;
};

TEST_F(PackProgram, APackImportedOnAFreshProfilePlaysAsTheLevelItCameFrom) {
    // A straight path: floor k is entered at 2 + 0.5 k s (a four-beat lead-in at 120 bpm).
    fs::path level = WriteLevelWithSong(dir_ / "maker", "song level", "RRRRRRRRRRRRRR");
    // Presses around those times, some early, some late, so the summary tells judgments apart.
    fs::path presses = dir_ / "presses.txt";
    {
        std::ofstream out(presses);
        out << std::setprecision(17);
        const double errors[] = {0, 0.07, -0.08, 0.1, 0, -0.12, 0.03, 0.15, 0, -0.06, 0.09, 0, 0.12, 0};
        for (size_t k = 0; k < std::size(errors); ++k) out << 2.0 + 0.5 * double(k) + errors[k] << "\n";
    }
    const auto original = play("maker-profile", level, presses);
    ASSERT_EQ(original["result"], "won");
    ASSERT_LT(original["judgments"]["Perfect"].get<int>(), 14) << "not every press is perfect";

    Ran packed = run("maker-profile", {"pack", level.string(), (dir_ / "Tuning Fork.vorlopack").string()});
    ASSERT_EQ(packed.code, 0) << packed.err;
    EXPECT_NE(packed.out.find("content hash "), std::string::npos) << packed.out;

    // A fresh profile: nothing installed, nothing calibrated.
    Ran imported = run("player-profile", {"import", (dir_ / "Tuning Fork.vorlopack").string()});
    ASSERT_EQ(imported.code, 0) << imported.err;
    const fs::path installed = dir_ / "player-profile" / "vorlo" / "levels" / "Tuning Fork" / "song level.vorlo";
    EXPECT_NE(imported.out.find(installed.string()), std::string::npos) << imported.out;
    EXPECT_EQ(play("player-profile", installed, presses), original);
    EXPECT_EQ(play("player-profile", dir_ / "Tuning Fork.vorlopack", presses), original);
    EXPECT_EQ(TreeOf(dir_ / "tmp"), std::vector<std::string>{}) << "the pack played is unpacked and removed again";

    // Importing another level under the same name is refused and says what to do.
    fs::path other = WriteLevelWithSong(dir_ / "other", "song level", "RRRRUURRRR");
    ASSERT_EQ(run("maker-profile", {"pack", other.string(), (dir_ / "Tuning Fork.vorlopack").string()}).code, 0);
    Ran taken = run("player-profile", {"import", (dir_ / "Tuning Fork.vorlopack").string()});
    EXPECT_EQ(taken.code, 1);
    EXPECT_NE(taken.err.find("--name NAME, or replace that level with --replace"), std::string::npos) << taken.err;
    EXPECT_EQ(ReadFile(installed), ReadFile(level));
    EXPECT_EQ(run("player-profile", {"import", (dir_ / "Tuning Fork.vorlopack").string(), "--replace"}).code, 0);
    EXPECT_EQ(ReadFile(installed), ReadFile(other));
}

TEST_F(PackProgram, ARefusedPackIsNeitherPlayedNorInstalled) {
    fs::path level = WriteLevelWithSong(dir_ / "maker");
    fs::path pack = dir_ / "slip.vorlopack";
    WriteFile(pack, MakeZip({{"manifest.json", "{}"}, {"../../song level.vorlo", ReadFile(level)}}));
    Ran played = run("player-profile", {"--headless", "--autoplay", "--level", pack.string()});
    EXPECT_EQ(played.code, 1);
    EXPECT_NE(played.err.find("leads outside its folder"), std::string::npos) << played.err;
    Ran imported = run("player-profile", {"import", pack.string()});
    EXPECT_EQ(imported.code, 1);
    EXPECT_NE(imported.err.find("nothing was installed"), std::string::npos) << imported.err;
    EXPECT_FALSE(fs::exists(dir_ / "player-profile" / "vorlo" / "levels"));
    EXPECT_EQ(TreeOf(dir_ / "tmp"), std::vector<std::string>{});
}

}  // namespace
