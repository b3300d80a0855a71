/*
 * Feeds made-up SDL key, text, mouse and wheel events through the fixture's input and steps the
 * engine, then reads back what the file browser lists, selects, answers or draws. Most checks run
 * on a temporary folder tree, and a callback stores the dialog's answer in the fixture, where an
 * empty result means cancelled. The last used folder is static state shared between browsers, so
 * it is cleared before these tests. The two lifetime tests at the end do without the tree and
 * check the order in which browser, engine and renderer may go away.
 */
#include "render_fixture.h"

#include "platform/render/file_browser.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A folder tree of levels, songs and other files, made fresh for each test.
class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per process and test: CTest runs tests side by side.
        root = fs::temp_directory_path() /
               fmt::format("vorlo_browser_{}_{}", getpid(), ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died early may have left a tree under the same process number, and stale
        // files would change the listings.
        fs::remove_all(root);
        // Creating levels/sub makes levels as well. The folders must exist before the files below,
        // since an ofstream does not create its parent folder.
        for (const char* d : {"levels/sub", "songs", "empty"}) fs::create_directories(root / d);
        for (const char* file : {"levels/a.vorlo", "levels/B.VORLO", "levels/notes.txt", "levels/.hidden.vorlo",
                                 "levels/sub/deep.vorlo", "zeta.vorlo", "readme.md", "songs/tune.ogg"})
            std::ofstream(root / file) << "x";
        browser = std::make_unique<FileBrowser>();
        // This is static and outlives the browser object, so a folder chosen in an earlier test of
        // the same process would otherwise leak into this one.
        FileBrowser::setLastFolder("");
    }
    void TearDown() override {
        browser.reset();
        fs::remove_all(root);
    }

    // An empty start is replaced by the root, so this helper cannot ask for a dialog without a
    // start folder. A test that needs one calls show itself.
    void open(FileDialogRequest::Kind kind, std::vector<std::string> ext = {"vorlo"}, std::string start = "") {
        FileDialogRequest r;
        r.kind = kind;
        r.extensions = std::move(ext);
        r.startFolder = start.empty() ? root.string() : start;
        // Cleared before the dialog is shown, so a stale answer from an earlier dialog of the same
        // test cannot satisfy a later check.
        answered = false;
        result.reset();
        browser->show(r, [this](const FileDialogResult& res) {
            EXPECT_FALSE(answered) << "answered once";
            answered = true;
            result = res;
        });
        f.step();
    }
    // The press gets a frame of its own. The release is queued after it and is seen by whichever
    // step comes next.
    void key(SDL_Keycode k, uint16_t mod = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        f.input->handleEvent(e, f.host->now());
        f.step();
        e.type = SDL_KEYUP;
        f.input->handleEvent(e, f.host->now());
    }
    // SDL's text field is a small fixed array. SDL_strlcpy cuts longer text and always terminates
    // it, so keep the pieces short.
    void type(const std::string& text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, text.c_str(), sizeof e.text.text);
        f.input->handleEvent(e, f.host->now());
        f.step();
    }
    // Without andFrame the press and release are both handed over before a frame runs, and the
    // caller must step.
    void click(Vec2 pixels, bool andFrame = true) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = int(pixels.x);
        e.button.y = int(pixels.y);
        f.input->handleEvent(e, f.host->now());
        if (andFrame) f.step();
        e.type = SDL_MOUSEBUTTONUP;
        f.input->handleEvent(e, f.host->now());
    }
    static Vec2 centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
    // Folders get a trailing slash, so one comparison of strings checks name, kind and order
    // together.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : browser->entries()) out.push_back(e.name + (e.folder ? "/" : ""));
        return out;
    }
    // Compares the bare name, without the slash that names() adds, and gives -1 when there is no
    // such row.
    int indexOf(const std::string& name) const {
        for (size_t i = 0; i < browser->entries().size(); ++i)
            if (browser->entries()[i].name == name) return int(i);
        return -1;
    }

    test::RenderFixture f{1280, 720};
    fs::path root;
    std::unique_ptr<FileBrowser> browser;
    bool answered = false;
    FileDialogResult result;
};

}  // namespace

TEST_F(BrowserTest, ListsFoldersFirstAndOnlyFilesOfTheAskedExtensions) {
    open(FileDialogRequest::Kind::Open);
    EXPECT_TRUE(browser->isOpen());
    EXPECT_EQ(names(), (std::vector<std::string>{"empty/", "levels/", "songs/", "zeta.vorlo"}));
    browser->navigate(root / "levels");
    // Plain alphabetical order would put sub/ last, so its place shows that folders lead. By byte
    // value B would come before a, so their order shows that case is ignored.
    EXPECT_EQ(names(), (std::vector<std::string>{"sub/", "a.vorlo", "B.VORLO"})) << "case-insensitive, no hidden files";
    browser->showHidden = true;
    // Navigates to the same folder again so that the listing is read with the new setting.
    browser->navigate(root / "levels");
    EXPECT_EQ(names(), (std::vector<std::string>{"sub/", ".hidden.vorlo", "a.vorlo", "B.VORLO"}));
    browser->navigate(root / "empty");
    EXPECT_TRUE(browser->entries().empty());
    EXPECT_EQ(browser->message(), browser->labels.empty);
    browser->cancel();
}

TEST_F(BrowserTest, KeyboardWalksFoldersAndChoosesAFile) {
    open(FileDialogRequest::Kind::Open);
    key(SDLK_DOWN);  // levels/
    // The first row starts out selected, so one step down from empty/ gives index 1. The Return
    // below acts on this row, hence the assert.
    ASSERT_EQ(browser->selected(), 1);
    key(SDLK_RETURN);
    EXPECT_EQ(browser->folder(), root / "levels");
    key(SDLK_BACKSPACE);
    EXPECT_EQ(browser->folder(), root);
    EXPECT_EQ(browser->selected(), indexOf("levels")) << "coming up selects the folder we left";
    key(SDLK_RETURN);
    // levels lists sub/, a.vorlo and B.VORLO, so End lands on the last of them, whose extension is
    // in capitals.
    key(SDLK_END);
    key(SDLK_RETURN);
    EXPECT_FALSE(browser->isOpen());
    ASSERT_TRUE(answered);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, (root / "levels" / "B.VORLO").string());
    EXPECT_EQ(FileBrowser::lastFolder(), (root / "levels").string());
}

TEST_F(BrowserTest, EscapeCancelsAndTheNextDialogStartsInTheLastFolder) {
    std::string used;
    browser->onFolderUsed = [&](const std::string& folder) { used = folder; };
    open(FileDialogRequest::Kind::Open);
    browser->navigate(root / "levels" / "sub");
    // sub holds nothing but deep.vorlo, so the first row is already the file and Return chooses
    // it.
    key(SDLK_RETURN);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(used, (root / "levels" / "sub").string());
    // No start folder given: the last used one.
    FileDialogRequest r;
    r.extensions = {"vorlo"};
    browser->show(r, [&](const FileDialogResult& res) {
        answered = true;
        result = res;
    });
    EXPECT_EQ(browser->folder(), root / "levels" / "sub");
    // The first dialog left this true, and show was called directly here, so the helper's reset
    // did not happen.
    answered = false;
    key(SDLK_ESCAPE);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(result.has_value());
    EXPECT_FALSE(browser->isOpen());
}

TEST_F(BrowserTest, MouseSelectsOpensAndScrolls) {
    // With tune.ogg this makes 41 songs. The tracks take rows 0 to 39 and tune.ogg sorts after
    // them, which makes row 40 the last one.
    for (int i = 0; i < 40; ++i) std::ofstream(root / "songs" / fmt::format("track{:02}.ogg", i)) << "x";
    open(FileDialogRequest::Kind::Open, {"ogg"});
    Rect songs = browser->rowRect(indexOf("songs"));
    // A row out of view has a zero-sized rectangle, and clicking its centre would test nothing.
    ASSERT_GT(songs.w, 0);
    click(centre(songs));
    EXPECT_EQ(browser->selected(), indexOf("songs"));
    EXPECT_EQ(browser->folder(), root) << "one click only selects";
    click(centre(songs), false);  // a second click in the same frame's time window
    f.step();
    EXPECT_EQ(browser->folder(), root / "songs") << "a double click opens";
    f.step();
    // The list is longer than the box: the wheel scrolls it.
    EXPECT_EQ(browser->rowRect(40).w, 0) << "the last song is out of view";
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // Negative values scroll towards the end. Both the precise and the whole-number field are
    // filled, as SDL does for a real wheel.
    wheel.wheel.preciseY = -20;
    wheel.wheel.y = -20;
    Vec2 inList = centre(browser->lastLayout().list);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = int(inList.x);
    move.motion.y = int(inList.y);
    // The pointer is put over the list before the wheel turns, so the scroll is meant for the
    // list.
    f.input->handleEvent(move, f.host->now());
    f.input->handleEvent(wheel, f.host->now());
    f.step(2);
    EXPECT_GT(browser->rowRect(40).w, 0) << "scrolled to the end";
    click(centre(browser->lastLayout().cancelButton));
    EXPECT_TRUE(answered);
    EXPECT_FALSE(result.has_value());
}

TEST_F(BrowserTest, SavingChecksTheNameAddsTheExtensionAndAsksBeforeReplacing) {
    open(FileDialogRequest::Kind::Save);
    EXPECT_TRUE(browser->nameField().empty());
    type("my ");
    type("level");
    key(SDLK_BACKSPACE);  // edits the name, not the folder
    EXPECT_EQ(browser->nameField(), "my leve");
    EXPECT_EQ(browser->folder(), root);
    key(SDLK_RETURN);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, (root / "my leve.vorlo").string());

    // Names that would leave the folder or are empty are refused.
    for (const char* bad : {"../escape", "a/b", "..", "", "   "}) {
        // A fresh dialog for each name, so the message cannot be left over from the name before.
        open(FileDialogRequest::Kind::Save);
        browser->setNameField(bad);
        key(SDLK_RETURN);
        EXPECT_TRUE(browser->isOpen()) << bad;
        EXPECT_EQ(browser->message(), browser->labels.invalidName) << bad;
        browser->cancel();
    }

    // An existing file needs a second confirmation.
    open(FileDialogRequest::Kind::Save);
    // The extension is added before the check for an existing file: zeta becomes zeta.vorlo, which
    // SetUp made.
    browser->setNameField("zeta");
    key(SDLK_RETURN);
    EXPECT_TRUE(browser->isOpen());
    EXPECT_EQ(browser->message(), browser->labels.replace);
    // Return asked the question and the button answers it, so the pending confirmation holds
    // across keyboard and mouse.
    click(centre(browser->lastLayout().okButton));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, (root / "zeta.vorlo").string());
}

TEST_F(BrowserTest, AnUnreadableStartFolderFallsBackAndANewRequestCancelsTheOpenOne) {
    open(FileDialogRequest::Kind::Open, {"vorlo"}, (root / "does-not-exist").string());
    EXPECT_TRUE(browser->isOpen());
    EXPECT_TRUE(fs::is_directory(browser->folder()));
    bool firstAnswered = false;
    // Starts with a value, so finding it empty later proves that the callback ran and passed a
    // cancelled result.
    FileDialogResult first = std::string("untouched");
    FileDialogRequest r;
    r.startFolder = root.string();
    browser->show(r, [&](const FileDialogResult& res) {
        firstAnswered = true;
        first = res;
    });
    // The dialog opened by `open` above was answered (cancelled) when the second came.
    EXPECT_TRUE(answered);
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(browser->isOpen());
    browser->cancel();
    EXPECT_TRUE(firstAnswered);
    EXPECT_FALSE(first.has_value());
}

TEST_F(BrowserTest, IsDrawnOverTheGame) {
    open(FileDialogRequest::Kind::Save);
    type("new level");
    const Image& img = f.frame();
    std::printf("browser: %s\n", f.save("file_browser").c_str());
    // The panel and its selected row are on screen, and the name field holds text.
    Rect panel = browser->lastLayout().panel;
    EXPECT_GT(panel.w, 600);
    EXPECT_GT(test::countNear(img, Rgba::from(Color{0.12f, 0.13f, 0.17f}), 6, panel), 100000);
    Rect name = browser->lastLayout().name;
    EXPECT_GT(test::inkBox(img, Rgba::from(Color{0.08f, 0.09f, 0.12f}), 90, name).w, 80);
    browser->cancel();
    const Image& after = f.frame();
    EXPECT_EQ(test::countNear(after, Rgba::from(Color{0.12f, 0.13f, 0.17f}), 6, panel), 0) << "gone when closed";
}

TEST(FileBrowserLifetime, MayOutliveTheEngineAndRendererItWasShownWith) {
    auto browser = std::make_unique<FileBrowser>();
    {
        test::RenderFixture f(320, 180);
        EXPECT_TRUE(browser->available());
        FileDialogRequest r;
        r.startFolder = fs::temp_directory_path().string();
        // The callback captures nothing, so it can still be called after the fixture's scope has
        // ended.
        browser->show(r, [](const FileDialogResult&) {});
        f.step(2);
        EXPECT_TRUE(browser->isOpen());
    }
    EXPECT_FALSE(browser->available()) << "nothing to draw with";
    // Cancelling and destroying must both work with no engine or renderer left.
    browser->cancel();
    browser.reset();
}

TEST(FileBrowserLifetime, GoingAwayWhileShownLeavesNothingBehind) {
    test::RenderFixture older(640, 360);
    auto browser = std::make_unique<FileBrowser>();
    FileDialogRequest r;
    r.startFolder = fs::temp_directory_path().string();
    browser->show(r, [](const FileDialogResult&) {});
    const Image& shown = older.frame();
    const Rgba panel = Rgba::from(Color{0.12f, 0.13f, 0.17f});
    EXPECT_GT(test::countNear(shown, panel, 6), 10000);
    {
        // The browser goes while a newer engine and renderer are the current ones.
        test::RenderFixture newer(160, 90);
        // Destroyed while still shown and without a cancel, so it must detach from the older
        // fixture and not from the current one.
        browser.reset();
    }
    // The older engine and renderer it was shown with must not reach it any more.
    const Image& after = older.frame(2);
    EXPECT_EQ(test::countNear(after, panel, 6), 0);
}
