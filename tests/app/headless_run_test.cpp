// The vorlo program run as a player or a script would run it: headless runs with
// screenshots, bad options, no display, and a data folder that is damaged or
// cannot be written. Every run gets its own data folder.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; runVorlo copies the list as the base of the
// child's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// What one run left behind: its exit code, and everything it wrote to standard error.
struct Outcome {
    int exitCode = -1;
    std::string err;
};

// Owns a uniquely named folder and deletes it with its contents on destruction.
class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the X's in place, so it needs a writable buffer.
        std::string p = (fs::temp_directory_path() / "vorlo-app-XXXXXX").string();
        path = ::mkdtemp(p.data());
    }
    ~TempDir() {
        // With an error_code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// Runs the binary with `args`; `env` entries ("NAME=value", or "NAME" to remove)
// change the inherited environment.
Outcome runVorlo(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& cwd) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        // "DISPLAY=:0" gives "DISPLAY"; an entry without '=' is taken whole.
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (auto& change : env)
            if (change.substr(0, change.find('=')) == name) replaced = true;
        if (!replaced) environment.push_back(entry);
    }
    // A bare name has done its work by now: the loop above dropped the inherited entry, and
    // nothing is added in its place.
    for (auto& change : env)
        if (change.find('=') != std::string::npos) environment.push_back(change);

    // Runs in the same folder share this file; it is truncated at each start, so an Outcome holds
    // the messages of its own run.
    fs::path errFile = cwd / "stderr.txt";
    pid_t pid = ::fork();
    if (pid == 0) {
        // Opened before chdir, so that a relative cwd would still lead to the same file.
        int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 2);
        int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        // Codes 126 and 127 mark a failed chdir or exec. _exit ends the child without running the
        // test program's exit handlers or flushing its copied stream buffers.
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        std::vector<char*> argv{const_cast<char*>(VORLO_BINARY)};
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // execve needs both arrays to end in null. Their pointers borrow from args and
        // environment, which stay alive until the new program replaces this one.
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        ::execve(VORLO_BINARY, argv.data(), envp.data());
        ::_exit(127);
    }
    Outcome r;
    // waitpid blocks until the child ends, so its messages are complete when the file is read.
    // There is no time limit: a run that hangs also hangs the test.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A run killed by a signal reports 128 plus the signal number, as shells do: SIGSEGV, 11,
    // becomes 139.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    return r;
}

struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB per pixel
};

std::optional<Image> loadPng(const fs::path& p) {
    SDL_Surface* s = IMG_Load(p.c_str());
    if (!s) return std::nullopt;
    // This SDL format takes four bytes per pixel with an unused top byte, which the mask below
    // clears so that equal colours compare equal. Rows are found by pitch, since they may be
    // padded beyond w * 4 bytes.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(s);
    if (!c) return std::nullopt;
    Image img{c->w, c->h, {}};
    for (int y = 0; y < c->h; ++y)
        for (int x = 0; x < c->w; ++x)
            img.rgb.push_back(*reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(c->pixels) + y * c->pitch + x * 4) &
                              0xffffff);
    SDL_FreeSurface(c);
    return img;
}

// GoogleTest builds a new fixture for each test, so tests do not share a folder, but several runs
// within one test do.
class HeadlessRun : public ::testing::Test {
protected:
    TempDir dir;
    std::string dataHome() const { return "XDG_DATA_HOME=" + (dir.path / "data").string(); }
};

}  // namespace

TEST_F(HeadlessRun, WritesTheRequestedFrameAsAPng) {
    Outcome r = runVorlo({"--headless", "--frames", "120", "--screenshot", "60:shot.png"}, {dataHome()}, dir.path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto shot = loadPng(dir.path / "shot.png");
    ASSERT_TRUE(shot) << "frame 60 was saved as a readable PNG";
    EXPECT_EQ(shot->w, 1280);
    EXPECT_EQ(shot->h, 720);
    // The set keeps distinct colours; a frame filled with one colour would give a size of 1.
    std::set<uint32_t> colours(shot->rgb.begin(), shot->rgb.end());
    EXPECT_GT(colours.size(), 3u) << "a drawn scene, not a blank frame";
}

TEST_F(HeadlessRun, DemoSceneMovesAndTwoRunsGiveTheSamePixels) {
    // The tag keeps the two runs' pictures apart, as both write into the same folder.
    auto run = [&](const std::string& tag) {
        return runVorlo({"--headless", "--demo", "--frames", "100", "--screenshot", "1:" + tag + "1.png",
                         "--screenshot", "100:" + tag + "100.png"},
                        {dataHome()}, dir.path);
    };
    Outcome a = run("a"), b = run("b");
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    auto first = loadPng(dir.path / "a1.png"), last = loadPng(dir.path / "a100.png");
    ASSERT_TRUE(first && last) << "frames count from 1 and the last frame is saved too";
    EXPECT_NE(first->rgb, last->rgb) << "the shapes move";
    EXPECT_EQ(last->rgb, loadPng(dir.path / "b100.png")->rgb) << "the virtual clock makes runs repeatable";
}

TEST_F(HeadlessRun, PixelScaleAndSizeChangeTheFrame) {
    // 640x360 units at 2 pixels per unit make the expected 1280x720 picture.
    Outcome r = runVorlo({"--headless", "--frames", "1", "--size", "640x360", "--pixel-scale", "2", "--screenshot",
                      "1:hidpi.png"},
                     {dataHome()}, dir.path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto img = loadPng(dir.path / "hidpi.png");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->w, 1280);
    EXPECT_EQ(img->h, 720);
}

// Each case pairs arguments with a piece of the message they must produce, so the rest of the
// wording can change freely.
TEST_F(HeadlessRun, BadOptionsExitWithAMessageAndCodeTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--frames", "many"}, "--frames"},
        {{"--screenshot", "0:x.png"}, "FRAME from 1"},
        {{"--screenshot", "12"}, "FRAME:FILE.png"},
        {{"--fps", "0"}, "--fps"},
        {{"--size", "10x10"}, "--size"},
        {{"--wobble"}, "unknown option"},
    };
    for (auto& c : cases) {
        Outcome r = runVorlo(c.args, {dataHome()}, dir.path);
        EXPECT_EQ(r.exitCode, 2) << c.args[0];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

// The bare names remove the display variables from the child's environment. SDL_VIDEODRIVER goes
// too, since an inherited "dummy" driver would let a window open without a display.
TEST_F(HeadlessRun, WithoutADisplayTheGameSaysToUseHeadless) {
    // SDL's video drivers leak a little when they fail to connect; that is not ours.
    Outcome r = runVorlo({"--frames", "5"},
                     {dataHome(), "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "ASAN_OPTIONS=detect_leaks=0"},
                     dir.path);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Cannot open a window"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}

TEST_F(HeadlessRun, UnwritableDataFolderWarnsAndTheGameGoesOn) {
    // No folder can be created beneath a regular file, even by root, whom permission bits would
    // not stop.
    std::ofstream(dir.path / "blocker") << "a file where the data folder should be";
    Outcome r = runVorlo({"--headless", "--frames", "10", "--screenshot", "10:ok.png"},
                     {"XDG_DATA_HOME=" + (dir.path / "blocker").string()}, dir.path);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("will not be saved"), std::string::npos) << r.err;
    // The picture's relative path leads to the working folder, so it can be written although the
    // data folder cannot.
    EXPECT_TRUE(loadPng(dir.path / "ok.png"));
}

TEST_F(HeadlessRun, DamagedPreferenceFileIsMovedAsideAndTheGameGoesOn) {
    fs::create_directories(dir.path / "data" / "vorlo");
    // The text breaks off after an entry's name, with no value and no line end.
    std::ofstream(dir.path / "data" / "vorlo" / "prefs.txt") << "vorlo-preferences 1\ni\tglobalVol";
    Outcome r = runVorlo({"--headless", "--frames", "10"}, {dataHome()}, dir.path);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("is damaged"), std::string::npos) << r.err;
    // The name goes on after "damaged-", so the folder is searched by prefix; exactly one such
    // file is expected.
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir.path / "data" / "vorlo"))
        if (e.path().filename().string().find("prefs.txt.damaged-") == 0) ++aside;
    EXPECT_EQ(aside, 1);
    EXPECT_TRUE(fs::exists(dir.path / "data" / "vorlo" / "vorlo.log")) << "the run keeps a log beside the saves";
}

TEST_F(HeadlessRun, MalformedInputScriptStopsTheRunBeforeItStarts) {
    std::ofstream(dir.path / "bad.txt") << "# presses\n10 key Space\n12 key Spcae\n";
    Outcome r = runVorlo({"--headless", "--frames", "30", "--screenshot", "1:never.png", "--input-script", "bad.txt"},
                         {dataHome()}, dir.path);
    EXPECT_EQ(r.exitCode, 2);
    // Searching backwards from position 0 can match at the start alone, so nothing may be printed
    // before this message.
    EXPECT_EQ(r.err.rfind("bad.txt:3: unknown key \"Spcae\"", 0), 0u) << r.err;
    // The bad entry is for frame 12 and the picture for frame 1, so a missing picture shows that
    // the script was checked before the first frame.
    EXPECT_FALSE(fs::exists(dir.path / "never.png")) << "not one frame ran";
    Outcome missing = runVorlo({"--headless", "--input-script", "none.txt"}, {dataHome()}, dir.path);
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("none.txt: not a readable file"), std::string::npos) << missing.err;
}

// The demo scene opens a file dialog on O and logs its answer.
TEST_F(HeadlessRun, DialogAnswersAreUsedInOrderThenDialogsAreCancelled) {
    // Four presses meet three answers: a relative path, a cancel and an absolute path. The fourth
    // dialog finds none left, and 25 frames leave time for the press at frame 20.
    std::ofstream(dir.path / "keys.txt") << "5 key O\n10 key O\n15 key O\n20 key O\n";
    Outcome r = runVorlo({"--headless", "--demo", "--frames", "25", "--input-script", "keys.txt", "--dialog-answer",
                          "songs/first.ogg", "--dialog-answer", "cancel", "--dialog-answer", "/tmp/third.vorlo"},
                         {dataHome()}, dir.path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> answers;
    std::istringstream lines(r.err);
    // Each line is cut to start at "demo: ", which drops whatever the log puts before it.
    for (std::string line; std::getline(lines, line);)
        if (line.find("demo: ") != std::string::npos) answers.push_back(line.substr(line.find("demo: ")));
    // The relative answer is expected as an absolute path under the run's folder. weakly_canonical
    // resolves symbolic links in the temporary path, which could otherwise make the strings
    // differ.
    const std::string first = (fs::weakly_canonical(dir.path) / "songs" / "first.ogg").string();
    std::vector<std::string> expected{"demo: chose '" + first + "'", "demo: the dialog was cancelled",
                                      "demo: chose '/tmp/third.vorlo'", "demo: the dialog was cancelled"};
    // Comparing whole lists checks the order and the number of answers as well as their text.
    EXPECT_EQ(answers, expected) << r.err;
    EXPECT_NE(r.err.find("No scripted answer left for the file dialog"), std::string::npos)
        << "the fourth dialog had no answer left";
}
