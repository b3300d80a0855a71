/*
 * Routes each file dialog request to a scripted answer, the GTK chooser or the in-game browser,
 * and answers it as cancelled when none can take it. Every path ends in one wrapped callback,
 * which records the answer's frame and folder before it calls the caller's. All of it shares one
 * State without a lock, so calls must not run at the same time on several threads.
 */
#include "platform/dialogs.h"

#include "platform/dialogs_gtk.h"
#include "platform/log.h"
#include "platform/time.h"

#include <deque>
#include <filesystem>

namespace engine {
namespace {

struct State {
    std::unique_ptr<FileDialogBackend> inGame;
    std::unique_ptr<FileDialogBackend> gtk;
    bool gtkEnabled = true;
    bool scripted = false;
    std::deque<FileDialogResult> answers;
    std::vector<FileDialogRequest> requests;
    bool answeredOnce = false;
    uint64_t answerFrame = 0;
    std::string lastFolder;
    bool showing = false;  // inside a backend's show() or waiting for its answer
};

State& state() {
    static State s;
    return s;
}

// Creates the backend on the first request that needs it, so GTK is not started before then. Null
// means that GTK is switched off or cannot show a dialog.
FileDialogBackend* gtkBackend() {
    State& s = state();
    if (!s.gtkEnabled) return nullptr;
    if (!s.gtk) s.gtk = makeGtkFileDialog();
    return s.gtk->available() ? s.gtk.get() : nullptr;
}

}  // namespace

void FileDialogs::show(const FileDialogRequest& request, FileDialogCallback done) {
    State& s = state();
    // Wraps the answer: exactly once, and remembered for answeredThisFrame/lastFolder.
    auto answered = std::make_shared<bool>(false);
    // std::function can be copied, so the flag lives on the heap, where all copies of this
    // callback share it.
    FileDialogCallback finish = [answered, done = std::move(done)](const FileDialogResult& r) {
        if (*answered) return;
        *answered = true;
        State& st = state();
        st.showing = false;
        st.answeredOnce = true;
        st.answerFrame = Time::frameCount;
        // Cancelling keeps the earlier folder. "/music/a.ogg" stores "/music", and a bare "a.ogg"
        // has no parent, so it changes nothing.
        if (r && !r->empty()) {
            std::filesystem::path folder = std::filesystem::path(*r).parent_path();
            if (!folder.empty()) st.lastFolder = folder.string();
        }
        // Called last, when the state is already up to date, so `done` may ask for another dialog.
        if (done) done(r);
    };
    if (s.scripted) {
        s.requests.push_back(request);
        if (s.answers.empty()) {
            log::warningf("No scripted answer left for the file dialog '{}'; answering cancelled", request.title);
            finish(std::nullopt);
            return;
        }
        FileDialogResult r = s.answers.front();
        // Removed before the callback runs, so a dialog requested from inside it gets the next
        // answer.
        s.answers.pop_front();
        finish(r);
        return;
    }
    if (isOpen()) {
        log::warningf("A file dialog is already open; the dialog '{}' was cancelled", request.title);
        finish(std::nullopt);
        return;
    }
    FileDialogRequest r = request;
    if (r.startFolder.empty()) r.startFolder = s.lastFolder;
    FileDialogBackend* backend = gtkBackend();
    if (!backend && s.inGame && s.inGame->available()) backend = s.inGame.get();
    if (!backend) {
        log::warningf("No file dialog can be shown here (no display and no in-game browser); the dialog '{}' "
                      "was cancelled",
                      request.title);
        finish(std::nullopt);
        return;
    }
    // Must be set before show(): a backend may answer inside that call, and setting it afterwards
    // would undo the callback's reset.
    s.showing = true;
    backend->show(r, finish);
}

bool FileDialogs::isOpen() {
    State& s = state();
    if (s.showing) return true;
    return (s.inGame && s.inGame->isOpen()) || (s.gtk && s.gtk->isOpen());
}

bool FileDialogs::answeredThisFrame() {
    State& s = state();
    // `answerFrame` starts at 0, so without `answeredOnce` frame 0 would count as answered.
    return s.answeredOnce && s.answerFrame == Time::frameCount;
}

std::string FileDialogs::lastFolder() { return state().lastFolder; }

void FileDialogs::setInGameBrowser(std::unique_ptr<FileDialogBackend> backend) { state().inGame = std::move(backend); }

void FileDialogs::setGtkEnabled(bool enabled) { state().gtkEnabled = enabled; }

void FileDialogs::setScriptedAnswers(std::vector<FileDialogResult> answers) {
    State& s = state();
    s.scripted = true;
    s.answers.assign(answers.begin(), answers.end());
    s.requests.clear();
}

void FileDialogs::clearScripted() {
    State& s = state();
    s.scripted = false;
    s.answers.clear();
    s.requests.clear();
    // The frame count starts again with the next run: an old answer's frame is not its.
    s.answeredOnce = false;
}

const std::vector<FileDialogRequest>& FileDialogs::scriptedRequests() { return state().requests; }

}  // namespace engine
