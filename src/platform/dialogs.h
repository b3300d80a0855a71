// Open and save file dialogs behind one small interface.
//
// Backends: GTK3's native chooser when a display is present (it goes through the
// desktop portal where one runs), the in-game file browser otherwise (drawn by the
// rendering layer, which registers it), and a scripted answer for tests. A request
// is answered through its callback, possibly frames later (the in-game browser).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    std::string title;
    /// Extensions without the dot ("vorlo", "ogg"), matched without regard to case;
    /// empty: any file.
    std::vector<std::string> extensions;
    /// What the filter is called in the dialog ("Audio files"); empty: the extensions.
    std::string filterName;
    /// Folder shown first; empty: the last used folder, else the home folder.
    std::string startFolder;
    /// Suggested file name for Save.
    std::string defaultName;
};

/// The chosen path, or nothing when the player cancelled.
using FileDialogResult = std::optional<std::string>;
using FileDialogCallback = std::function<void(const FileDialogResult&)>;

class FileDialogBackend {
public:
    virtual ~FileDialogBackend() = default;
    /// Whether the backend can show a dialog here (GTK: a display is present).
    virtual bool available() const = 0;
    /// Shows the dialog; `done` is called exactly once, now or on a later frame.
    virtual void show(const FileDialogRequest& request, FileDialogCallback done) = 0;
    /// True while a dialog of this backend is open (the game ignores its own input then).
    virtual bool isOpen() const { return false; }
};

class FileDialogs {
public:
    /// Chooses the first available of: scripted (if set), GTK, in-game browser. With
    /// none available, or while another dialog is open, the request is answered as
    /// cancelled with a warning. `done` is called exactly once.
    static void show(const FileDialogRequest& request, FileDialogCallback done);
    static bool isOpen();
    /// An answer was delivered during the frame being run: the click or key that
    /// closed the dialog must not be read again by the game.
    static bool answeredThisFrame();
    /// The folder of the last chosen path (empty before any).
    static std::string lastFolder();

    /// Backends are owned here. The rendering layer registers the in-game browser.
    static void setInGameBrowser(std::unique_ptr<FileDialogBackend> backend);
    static void setGtkEnabled(bool enabled);
    /// Tests: every request is answered from this queue, in order (nullopt: cancel).
    static void setScriptedAnswers(std::vector<FileDialogResult> answers);
    static void clearScripted();
    /// The requests seen by the scripted backend (tests check titles and filters).
    static const std::vector<FileDialogRequest>& scriptedRequests();
};

}  // namespace engine
