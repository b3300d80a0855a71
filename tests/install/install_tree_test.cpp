// The installed game: the build is installed once into a temporary folder (as a package
// would lay it out under /usr) and the installed program is run from there. It must
// find its content and songs beside itself, never in the source or build tree.
#include "platform/json_lenient.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The code stays -1 when the program did not exit by itself, for example when a signal ended it.
struct ProgramRun {
    int code = -1;
    std::string out, err;
};

// A file that cannot be opened gives an empty string, so callers see missing content rather than
// an error.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs `argv` (no shell) in `cwd` with extra environment, capturing its output.
ProgramRun runProgram(const std::vector<std::string>& argv, const fs::path& cwd,
                      const std::map<std::string, std::string>& env = {}) {
    // Output goes to files rather than pipes, so the parent can simply wait; a pipe that nobody
    // reads could fill up and block the child. The folder must exist and be writable, and two runs
    // must not use it at once.
    const fs::path out = cwd / ".stdout", err = cwd / ".stderr";
    pid_t pid = ::fork();
    if (pid == 0) {
        // This happens in the child, so the test process keeps its own environment and working
        // folder. The 1 lets these values replace inherited ones.
        for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
        // _exit ends the child without running the test process's exit handlers or flushing the
        // output buffers it inherited.
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        // The files are opened after the change of folder, so `cwd` has to be absolute; a relative
        // one would be applied twice.
        if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) ::_exit(127);
        // execvp wants writable strings and a null pointer at the end. The pointers in `args`
        // point into `copy`, which must stay unchanged until the call. A name without a slash is
        // searched for in PATH, and the call returns only on failure, which gives 127.
        std::vector<std::string> copy = argv;
        std::vector<char*> args;
        for (auto& a : copy) args.push_back(a.data());
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ProgramRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(out);
    r.err = readFile(err);
    // Removed so that the next run in this folder cannot read old output.
    fs::remove(out);
    fs::remove(err);
    return r;
}

// Width and height from a PNG's header.
std::optional<std::pair<uint32_t, uint32_t>> pngSize(const fs::path& p) {
    std::string b = readFile(p);
    // The name sits in bytes 1 to 3 of the signature and the first chunk's type in bytes 12 to 15.
    // Width and height follow at 16 and 20, four bytes each, hence the minimum of 24 bytes.
    if (b.size() < 24 || b.compare(1, 3, "PNG") != 0 || b.compare(12, 4, "IHDR") != 0) return std::nullopt;
    // Numbers are stored with the highest byte first: 0, 0, 1, 0 is 256. Each byte goes through
    // uint8_t because a signed char of 0x80 or more would fill the upper bits with ones.
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
               uint32_t(uint8_t(b[at + 3]));
    };
    return std::make_pair(be32(16), be32(20));
}

// Installs the build once for the suite and runs programs against that one tree. Since the tests
// share it, a test that moves or renames something puts it back before it checks the result of the
// run.
class InstalledGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes running at the same time apart. A folder left behind
        // under the same id is cleared first.
        root_ = fs::temp_directory_path() / ("vorlo_install_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        // runProgram changes into this folder and writes its captures there, so it has to exist
        // before the first call.
        fs::create_directories(root_ / "work");
        // DESTDIR is put in front of the prefix: the files land in root_/dest/usr while the
        // install still believes it is going to /usr.
        ProgramRun r = runProgram({VORLO_CMAKE, "--install", VORLO_BUILD_DIR, "--prefix", "/usr"}, root_ / "work",
                                  {{"DESTDIR", (root_ / "dest").string()}});
        // The failure is kept as text, and SetUp() reports it for each test.
        installError_ = r.code == 0 ? "" : "cmake --install failed:\n" + r.out + r.err;
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }

    // A fatal failure here keeps the test body from running against an incomplete tree.
    void SetUp() override { ASSERT_TRUE(installError_.empty()) << installError_; }

    // A function rather than a constant, because root_ is empty until SetUpTestSuite() has run.
    // The default argument of vorlo() is evaluated at each call and so sees the final path.
    static fs::path usr() { return root_ / "dest" / "usr"; }
    static fs::path share() { return usr() / "share"; }

    // The installed program, run from a folder of its own with a fresh data folder.
    static ProgramRun vorlo(const std::vector<std::string>& args, const fs::path& program = usr() / "bin" / "vorlo") {
        fs::create_directories(root_ / "home");
        std::vector<std::string> argv{program.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        // The dummy drivers let SDL start on a machine without a display or sound device.
        return runProgram(argv, root_ / "work",
                          {{"XDG_DATA_HOME", (root_ / "home").string()},
                           {"SDL_VIDEODRIVER", "dummy"},
                           {"SDL_AUDIODRIVER", "dummy"}});
    }

    // Output that does not parse or has no result gives a readable placeholder, so the comparison
    // fails with a message instead of reading through an empty value.
    static std::string resultOf(const ProgramRun& r) {
        auto s = engine::parseLenientJson(r.out);
        return s && s.value->contains("result") ? (*s.value)["result"].get<std::string>() : "(no summary)";
    }

    // Lines the game wrote as warnings or errors.
    static std::vector<std::string> complaints(const ProgramRun& r) {
        std::vector<std::string> found;
        // The prefix must stand at the very start of a line; the same word further along does not
        // count.
        std::istringstream lines(r.err);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("warning:", 0) == 0 || line.rfind("error:", 0) == 0 || line.rfind("vorlo:", 0) == 0)
                found.push_back(line);
        return found;
    }

    // Static because gtest makes a new fixture object for each test, while the installed tree has
    // to outlast them all.
    static inline fs::path root_;
    static inline std::string installError_;
};

TEST_F(InstalledGame, TheTreeHoldsTheProgramItsDataAndTheDesktopFiles) {
    // The names must stay relative: joining an absolute path to usr() would discard usr() and test
    // the real system.
    for (const fs::path rel : {"bin/vorlo", "share/vorlo/content/KrConstants.json",
                               "share/vorlo/content/LevelEditorProperties.json", "share/vorlo/content/levels/1-1.json",
                               "share/vorlo/content/songs/songs.json", "share/vorlo/content/strings/Translations.csv",
                               "share/vorlo/content/sounds/sndKick.wav", "share/vorlo/songs/songs.json",
                               "share/vorlo/songs/1-1.ogg", "share/applications/vorlo.desktop",
                               "share/applications/vorlo-editor.desktop", "share/metainfo/org.vorlo.Vorlo.metainfo.xml",
                               "share/mime/packages/vorlo.xml", "share/icons/hicolor/scalable/apps/vorlo.svg"})
        EXPECT_TRUE(fs::is_regular_file(usr() / rel)) << rel;
    // Notes for the developers stay in the source tree.
    for (const auto& e : fs::recursive_directory_iterator(share() / "vorlo"))
        EXPECT_NE(e.path().extension(), ".md") << e.path();
    // Each bitmap icon has the size its folder promises.
    for (uint32_t size : {16u, 24u, 32u, 48u, 64u, 128u, 256u, 512u}) {
        // For size 16 this is icons/hicolor/16x16/apps/vorlo.png.
        fs::path icon = share() / "icons/hicolor" / (std::to_string(size) + "x" + std::to_string(size)) / "apps/vorlo.png";
        auto got = pngSize(icon);
        ASSERT_TRUE(got) << icon;
        EXPECT_EQ(*got, std::make_pair(size, size)) << icon;
    }
}

TEST_F(InstalledGame, PrintsItsVersion) {
    ProgramRun r = vorlo({"--version"});
    EXPECT_EQ(r.code, 0) << r.err;
    // The whole output is compared, so an extra line fails as well.
    EXPECT_EQ(r.out, std::string("vorlo ") + VORLO_VERSION + "\n");
}

TEST_F(InstalledGame, PlaysALevelWithItsSongWithoutComplaint) {
    ProgramRun r = vorlo({"--headless", "--autoplay", "--level", "1-1"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(resultOf(r), "won") << r.out;
    // Compared with an empty list rather than asked whether it is empty, so a failure prints the
    // offending lines.
    EXPECT_EQ(complaints(r), std::vector<std::string>()) << r.err;
}

TEST_F(InstalledGame, AFileMissingFromTheInstallIsNotTakenFromTheBuildTree) {
    // Each file still exists in the source or build tree; a program that looked there
    // would not notice it gone from the install.
    struct Case {
        fs::path installed;
        fs::path inTree;
        bool runs;                // the level still plays (silent) or is refused
        std::string complaint;    // a text the message names
    };
    // Without its song the level still plays and exits with 0, but the message names the installed
    // path. Without its level file the program exits with 1.
    const Case cases[] = {
        {share() / "vorlo/songs/1-1.ogg", fs::path(VORLO_BUILD_DIR) / "generated/songs/1-1.ogg", true,
         (share() / "vorlo/songs/1-1.ogg").string()},
        {share() / "vorlo/content/levels/1-1.json", fs::path(VORLO_SOURCE_DIR) / "content/levels/1-1.json", false,
         "there is no level \"1-1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installed.string());
        // If the tree had no copy either, the case could not tell where the program looked.
        ASSERT_TRUE(fs::exists(c.inTree));
        fs::path aside = c.installed.string() + ".aside";
        fs::rename(c.installed, aside);
        ProgramRun r = vorlo({"--headless", "--autoplay", "--level", "1-1"});
        // Put back before the checks, since the next case and the other tests need the file.
        fs::rename(aside, c.installed);
        EXPECT_EQ(r.code, c.runs ? 0 : 1) << r.err;
        EXPECT_NE(r.err.find(c.complaint), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(VORLO_SOURCE_DIR), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(VORLO_BUILD_DIR), std::string::npos) << r.err;
    }
}

TEST_F(InstalledGame, TheTreeStillWorksMovedAndStartedThroughALink) {
    fs::path moved = root_ / "dest" / "opt-vorlo";
    fs::rename(usr(), moved);
    fs::create_directories(root_ / "dest" / "games");
    // The link's folder holds nothing but the link, so the data can only be found by following it
    // to the real program and searching from there.
    fs::create_symlink(moved / "bin" / "vorlo", root_ / "dest" / "games" / "vorlo");
    ProgramRun r = vorlo({"--headless", "--autoplay", "--level", "1-1"}, root_ / "dest" / "games" / "vorlo");
    // Both steps are undone before the first ASSERT, which would leave the test early and the
    // other tests without their tree.
    fs::remove(root_ / "dest" / "games" / "vorlo");
    fs::rename(moved, usr());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(resultOf(r), "won") << r.out;
    EXPECT_EQ(complaints(r), std::vector<std::string>()) << r.err;
}

TEST_F(InstalledGame, TheDesktopFilesAreValidAndTieLevelFilesToTheEditor) {
    const fs::path apps = share() / "applications";
    ProgramRun desktop = runProgram({"desktop-file-validate", (apps / "vorlo.desktop").string(),
                                     (apps / "vorlo-editor.desktop").string()}, root_ / "work");
    EXPECT_EQ(desktop.code, 0) << desktop.out << desktop.err;
    // Warnings can come with exit code 0, so any output at all counts as a failure.
    EXPECT_EQ(desktop.out + desktop.err, "");
    // --no-net keeps the result independent of a network connection.
    ProgramRun meta = runProgram({"appstreamcli", "validate", "--no-net",
                                  (share() / "metainfo/org.vorlo.Vorlo.metainfo.xml").string()}, root_ / "work");
    EXPECT_EQ(meta.code, 0) << meta.out << meta.err;

    // The caches a desktop builds from them: *.vorlo is the level type, and the editor
    // entry opens it.
    ProgramRun mime = runProgram({"update-mime-database", (share() / "mime").string()}, root_ / "work");
    ASSERT_EQ(mime.code, 0) << mime.err;
    // Each entry in globs2 starts with a weight, so only the type and pattern after it are
    // searched for.
    EXPECT_NE(readFile(share() / "mime/globs2").find("application/x-vorlo-level:*.vorlo"), std::string::npos);
    ProgramRun menu = runProgram({"update-desktop-database", apps.string()}, root_ / "work");
    ASSERT_EQ(menu.code, 0) << menu.err;
    EXPECT_NE(readFile(apps / "mimeinfo.cache").find("application/x-vorlo-level=vorlo-editor.desktop;"),
              std::string::npos)
        << readFile(apps / "mimeinfo.cache");
}

}  // namespace
