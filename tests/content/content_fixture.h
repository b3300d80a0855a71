// Runs the vorlo binary for the content tests, each test in a folder of its own.
#pragma once

#include "platform/json_lenient.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Starts the vorlo binary as a child process and hands its exit code and output back to a test as
// plain values. A Workspace supplies the scratch folder, runVorlo points the program's saves and
// output there and waits for it to end, and FloorsOf turns the lines of one such run into
// FloorLine values. The Workspace has to live as long as the test reads files from it, since its
// destructor deletes the folder.
extern char** environ;

namespace content_test {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A file that cannot be opened reads as an empty string, with no error raised.
inline std::string readText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Text that does not parse gives a null Json, on which contains() is false, so callers can test
// for a missing file that way.
inline Json readJsonFile(const fs::path& p) {
    auto parsed = engine::parseLenientJson(readText(p));
    return parsed ? *parsed.value : Json();
}

// A folder of its own for one test: the run's saves and its files.
struct Workspace {
    Workspace() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        // Parameterised tests have slashes in their names, which would make nested folders:
        // "Scenes/Level" and "PassesTheCheck/1_1" become "Scenes_Level_PassesTheCheck_1_1".
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        path = fs::temp_directory_path() / ("vorlo_levels_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(path);
        fs::create_directories(path / "data");
    }
    ~Workspace() { fs::remove_all(path); }
    fs::path path;
};

struct ProgramRun {
    // Stays -1 when the program could not be started, so a check for 0 or 2 fails.
    int code = -1;
    std::string out, err;
};

// The vorlo binary with `args`, its output captured in files of the workspace.
inline ProgramRun runVorlo(const Workspace& ws, const std::vector<std::string>& args) {
    const fs::path out = ws.path / "stdout.txt", err = ws.path / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> env{"XDG_DATA_HOME=" + (ws.path / "data").string(), "SDL_VIDEODRIVER=dummy",
                                 "SDL_AUDIODRIVER=dummy"};
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        // Inherited values for the names set above are left out so that no name appears twice, and
        // the display variables go so that no run reaches a real screen.
        if (!entry.starts_with("XDG_DATA_HOME=") && !entry.starts_with("SDL_") && !entry.starts_with("DISPLAY=") &&
            !entry.starts_with("WAYLAND_DISPLAY="))
            env.push_back(entry);
    }
    std::vector<char*> argv{const_cast<char*>(VORLO_BINARY)}, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Taken after env is complete: a later push_back could move the strings and leave these
    // pointers dangling.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    ProgramRun r;
    if (posix_spawn(&pid, VORLO_BINARY, &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A run ended by a signal gets 128 plus its number, as in a shell: signal 11 gives 139.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = readText(out);
    r.err = readText(err);
    return r;
}

struct FloorLine {
    double x = 0, y = 0, entryTime = 0;
};

// The floors of a level as `vorlo floors --level NAME` prints them.
inline std::vector<FloorLine> FloorsOf(const Workspace& ws, const std::string& level) {
    ProgramRun r = runVorlo(ws, {"floors", "--level", level});
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return one.
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<FloorLine> floors;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        auto f = engine::parseLenientJson(line);
        if (!f) {
            ADD_FAILURE() << "not a floor line: " << line;
            continue;
        }
        const Json& j = *f.value;
        floors.push_back({j["x"].get<double>(), j["y"].get<double>(), j["entryTime"].get<double>()});
    }
    return floors;
}

}  // namespace content_test
