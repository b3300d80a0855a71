// File dialogs: scripted answers, the in-game browser answering frames later, no
// backend at all, and what the game may ask about the last answer.
#include "platform/dialogs.h"
#include "platform/dialogs_gtk.h"
#include "platform/engine.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

using namespace engine;

namespace {

// An in-game browser stand-in that answers when the test says so.
class FakeBrowser : public FileDialogBackend {
public:
    // The counter belongs to the test, because the browser itself is handed over to FileDialogs.
    explicit FakeBrowser(bool available, int* shown) : available_(available), shown_(shown) {}
    bool available() const override { return available_; }
    // Only stores the request and its callback. The dialog then stays open across as many frames
    // as the test likes, until it calls answer.
    void show(const FileDialogRequest& r, FileDialogCallback done) override {
        ++*shown_;
        lastTitle = r.title;
        lastFolder = r.startFolder;
        pending = std::move(done);
    }
    bool isOpen() const override { return bool(pending); }
    void answer(const FileDialogResult& r) {
        // The callback is taken out and pending cleared before the call, so isOpen is already
        // false inside it, and a dialog opened from the callback keeps its own pending answer. The
        // explicit nullptr is needed because a moved-from std::function has no guaranteed state.
        // Calling answer with nothing pending throws std::bad_function_call.
        auto fn = std::move(pending);
        pending = nullptr;
        fn(r);
    }
    std::string lastTitle, lastFolder;
    FileDialogCallback pending;

private:
    bool available_;
    int* shown_;
};

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::reset();
        FileDialogs::setGtkEnabled(false);  // never pop up a real window from the tests
        // Scripted answers are shared by the whole process, so leftovers from another test would
        // answer this one's requests.
        FileDialogs::clearScripted();
    }
    void TearDown() override {
        FileDialogs::clearScripted();
        // Drops the fake browser, so references a test took to it end here and the next test
        // starts without a backend.
        FileDialogs::setInGameBrowser(nullptr);
        Time::reset();
    }
};

// Leaves startFolder unset, which is what lets a test see the folder of the last answer being used
// instead.
FileDialogRequest openSong() {
    FileDialogRequest r;
    r.title = "Import Song";
    r.extensions = {"mp3", "ogg", "wav", "aiff", "aif"};
    r.filterName = "Audio files";
    return r;
}

}  // namespace

TEST_F(DialogsTest, ScriptedAnswersComeInOrderAndRequestsAreRecorded) {
    // Two answers for three requests: a path, then nullopt for a cancel. The third request finds
    // the queue empty.
    FileDialogs::setScriptedAnswers({std::string("/levels/a/song.ogg"), std::nullopt});
    std::vector<FileDialogResult> got;
    FileDialogs::show(openSong(), [&](const FileDialogResult& r) { got.push_back(r); });
    FileDialogRequest save;
    save.kind = FileDialogRequest::Kind::Save;
    save.title = "editor.dialog.saveLevel";
    save.defaultName = "level";
    save.extensions = {"vorlo"};
    FileDialogs::show(save, [&](const FileDialogResult& r) { got.push_back(r); });
    log::Capture capture;
    log::setQuiet(true);
    FileDialogs::show(openSong(), [&](const FileDialogResult& r) { got.push_back(r); });
    log::setQuiet(false);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], std::optional<std::string>("/levels/a/song.ogg"));
    EXPECT_EQ(got[1], std::nullopt);
    EXPECT_EQ(got[2], std::nullopt) << "with the queue empty the answer is cancel";
    EXPECT_EQ(capture.count(LogLevel::Warning, "No scripted answer"), 1);
    auto& seen = FileDialogs::scriptedRequests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(seen[1].defaultName, "level");
    EXPECT_EQ(seen[0].extensions.size(), 5u);
    // The folder comes from the first answer, /levels/a/song.ogg; the two cancels after it leave
    // it alone.
    EXPECT_EQ(FileDialogs::lastFolder(), "/levels/a");
}

TEST_F(DialogsTest, WithNoBackendTheRequestIsCancelledWithAWarning) {
    log::Capture capture;
    log::setQuiet(true);
    int calls = 0;
    // Starts as a path, so finding nullopt afterwards proves that the callback delivered the
    // cancel.
    FileDialogResult answer = std::string("untouched");
    FileDialogs::show(openSong(), [&](const FileDialogResult& r) {
        ++calls;
        answer = r;
    });
    log::setQuiet(false);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(answer, std::nullopt);
    EXPECT_EQ(capture.count(LogLevel::Warning, "No file dialog can be shown"), 1);
}

TEST_F(DialogsTest, InGameBrowserAnswersOnALaterFrameAndBlocksASecondDialog) {
    int shown = 0;
    auto owned = std::make_unique<FakeBrowser>(true, &shown);
    // Taken before ownership moves to FileDialogs, so that the test can still answer through it.
    // It stays valid until TearDown removes the browser.
    FakeBrowser& browser = *owned;
    FileDialogs::setInGameBrowser(std::move(owned));
    Engine engine;
    engine.createEmptyScene("editor");
    std::vector<FileDialogResult> got;
    FileDialogs::show(openSong(), [&](const FileDialogResult& r) { got.push_back(r); });
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(FileDialogs::isOpen());
    engine.step(0.016);
    EXPECT_TRUE(got.empty());

    log::setQuiet(true);
    FileDialogs::show(openSong(), [&](const FileDialogResult& r) { got.push_back(r); });
    log::setQuiet(false);
    ASSERT_EQ(got.size(), 1u) << "a second dialog while one is open is cancelled at once";
    EXPECT_EQ(got[0], std::nullopt);
    EXPECT_EQ(shown, 1);

    // The answer arrives during a later frame; the game can tell it came this frame.
    bool answeredDuringFrame = false;
    // Answering from a frame callback puts the answer inside step, so answeredThisFrame can be
    // read in the same frame.
    int cb = engine.addFrameCallback(FramePhase::Early, [&] {
        browser.answer(std::string("/music/beat.ogg"));
        answeredDuringFrame = FileDialogs::answeredThisFrame();
    });
    engine.step(0.016);
    // Must go before the next step: the callback would call answer again with nothing pending, and
    // that throws.
    engine.removeFrameCallback(cb);
    EXPECT_TRUE(answeredDuringFrame);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], std::optional<std::string>("/music/beat.ogg"));
    EXPECT_FALSE(FileDialogs::isOpen());
    engine.step(0.016);
    EXPECT_FALSE(FileDialogs::answeredThisFrame()) << "only in the frame of the answer";

    // The next dialog starts in the folder of the last answer when none is given.
    FileDialogs::show(openSong(), [](const FileDialogResult&) {});
    EXPECT_EQ(browser.lastFolder, "/music");
    // Completes the last dialog, so none is left open when the test ends.
    browser.answer(std::nullopt);
}

TEST_F(DialogsTest, UnavailableInGameBrowserIsNotUsed) {
    int shown = 0;
    FileDialogs::setInGameBrowser(std::make_unique<FakeBrowser>(false, &shown));
    log::setQuiet(true);
    int calls = 0;
    FileDialogs::show(openSong(), [&](const FileDialogResult&) { ++calls; });
    log::setQuiet(false);
    EXPECT_EQ(shown, 0);
    // The request still gets its one answer although the browser was passed over, so a caller is
    // not left waiting.
    EXPECT_EQ(calls, 1);
}

TEST(GtkDialog, ExtensionPatternsMatchAnyCase) {
    struct Case {
        const char* ext;
        const char* name;
        bool match;
    } cases[] = {
        {"ogg", "song.ogg", true}, {"ogg", "SONG.OGG", true}, {"ogg", "song.OgG", true},
        {"ogg", "song.ogg.txt", false}, {"aif", "x.aiff", false}, {"vorlo", "level.vorlo", true},
        {"mp3", "track.MP3", true}, {"mp3", "track.mp4", false},
    };
    for (auto& c : cases)
        EXPECT_EQ(::fnmatch(caseInsensitivePattern(c.ext).c_str(), c.name, 0) == 0, c.match) << c.ext << " " << c.name;
}
