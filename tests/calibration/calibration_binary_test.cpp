// The vorlo program runs calibration headless from a press-times file, saves the
// offset where a player's game keeps it, and the next level start plays with it.
#include "core/play_harness.h"

#include "platform/files.h"
#include "platform/prefs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int exitCode = -1;
    std::string out;
};

// Runs the binary with `args` and XDG_DATA_HOME set to `data`; standard output is kept.
ProgramRun runVorlo(const std::vector<std::string>& args, const fs::path& data) {
    const fs::path outFile = data / "stdout.txt";
    pid_t pid = ::fork();
    if (pid == 0) {
        int fd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 2);
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> argv{const_cast<char*>(VORLO_BINARY)};
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execve(VORLO_BINARY, argv.data(), environ);
        ::_exit(127);
    }
    ProgramRun r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(outFile);
    std::stringstream ss;
    ss << in.rdbuf();
    r.out = ss.str();
    return r;
}

}  // namespace

TEST(CalibrationProgram, AHeadlessRunFromPressTimesSavesTheOffsetThatTheNextLevelReads) {
    const fs::path data = fs::temp_directory_path() / ("vorlo_calib_" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);

    // Every beat of the song's music, 0.1 s late (song time: a beat every 60/130 s).
    std::ofstream times(data / "presses.txt");
    times << "# 0.1 s after every beat\n";
    const double crotchet = 60.0 / 130;
    for (int k = 4; (k + 2) * crotchet < 41.5; ++k) times << k * crotchet + 0.1 << "\n";
    times.close();

    ProgramRun r = runVorlo({"--headless", "--level", "scnCalibration", "--press-times", (data / "presses.txt").string(),
                      "--frames", "20000"},
                     data);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("\"saved\":true"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"rank\":5"), std::string::npos) << r.out;

    // What the next start of the game reads.
    {
        playtest::PlayHarness h;
        engine::Preferences store(data / "vorlo" / "prefs.txt");
        EXPECT_NEAR(store.getFloat("offset", 999), 0.1, 0.0005);
        h.options.inputOffset = std::numeric_limits<float>::quiet_NaN();  // the saved one
        h.load(playtest::Level("RRRRRRRRRR", 120, "2-3"));
        EXPECT_NEAR(h.cond().calibration_i, 0.1, 0.0005) << "the level plays with the calibrated offset";
    }
    fs::remove_all(data);
}
