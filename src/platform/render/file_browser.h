// The in-game file browser: the open and save dialog where there is no display
// server or GTK. A modal overlay drawn by the renderer over everything else.
//
// Keyboard: arrows, Page Up/Down, Home/End move the selection; Enter opens a folder
// or chooses a file; Backspace (or Alt+Up) goes to the parent folder; Escape
// cancels; in a save dialog typing edits the name, Tab moves between the name and
// the list, and Backspace in the name deletes. Mouse: click selects, double-click
// opens or chooses, the wheel scrolls, and the buttons do what they say.
//
// Names typed for saving are checked: no path separators, no "." or "..", and the
// first allowed extension is added when none is given. Choosing an existing file to
// save over asks for a second confirmation.
#pragma once

#include "platform/dialogs.h"
#include "platform/engine.h"
#include "platform/render/renderer.h"
#include "platform/render/text_layout.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <vector>

namespace engine {

/// Texts of the browser's own controls (the game may translate them).
struct FileBrowserLabels {
    std::string openTitle = "Open file";
    std::string saveTitle = "Save file";
    std::string open = "Open";
    std::string save = "Save";
    std::string cancel = "Cancel";
    std::string up = "Up";
    std::string name = "Name";
    std::string replace = "A file of this name exists. Choose Save again to replace it.";
    std::string invalidName = "That is not a valid file name.";
    std::string unreadable = "This folder cannot be read.";
    std::string empty = "No matching files here.";
};

class FileBrowser : public FileDialogBackend, public Overlay {
public:
    struct Entry {
        std::string name;
        bool folder = false;
    };

    /// While shown, reads its input in the frames of the engine running then and draws
    /// through the current renderer. It may outlive both (the dialog registry keeps it).
    FileBrowser() = default;
    ~FileBrowser() override;
    FileBrowser(const FileBrowser&) = delete;
    FileBrowser& operator=(const FileBrowser&) = delete;

    // --- FileDialogBackend
    bool available() const override;
    void show(const FileDialogRequest& request, FileDialogCallback done) override;
    bool isOpen() const override { return open_; }

    // --- State (for the game and tests)
    const std::filesystem::path& folder() const { return folder_; }
    const std::vector<Entry>& entries() const { return entries_; }
    /// Index into entries(), or -1.
    int selected() const { return selected_; }
    const std::string& nameField() const { return name_; }
    /// A message shown under the list (invalid name, unreadable folder…), or "".
    const std::string& message() const { return message_; }

    /// Folder of the last file chosen in this run ("" before any).
    static const std::string& lastFolder();
    static void setLastFolder(std::string folder);
    /// Called with the folder whenever a file is chosen (the game saves it).
    std::function<void(const std::string&)> onFolderUsed;

    FileBrowserLabels labels;
    bool showHidden = false;

    // --- Actions (what keys and clicks do)
    void moveSelection(int delta);
    /// Enter: open the selected folder, or choose the selected file / typed name.
    void activate();
    void goUp();
    void cancel();
    /// Opens `folder` (stays where it is, with a message, when it cannot be read).
    void navigate(const std::filesystem::path& folder);
    void setNameField(std::string name) { name_ = std::move(name); }

    // --- Overlay
    void drawOverlay(DrawList& list, Vec2 outputSize, float pixelScale) override;

    /// Where the parts were drawn last (output pixels); clicks are matched against it.
    struct Layout {
        float scale = 1;
        Rect panel, title, path, list, name, upButton, cancelButton, okButton, messageLine;
        float row = 28;
        int visibleRows = 1;
    };
    const Layout& lastLayout() const { return last_; }
    /// The rectangle of entry `index` as last drawn; empty when it is scrolled out of view.
    Rect rowRect(int index) const;

private:
    struct Repeat {
        SDL_Keycode key;
        double since = -1, next = 0;
    };

    void frame();
    void handleKeys();
    void handleMouse();
    void finish(FileDialogResult result);
    void chooseName();
    void refresh();
    void keepSelectionVisible();
    Layout layoutFor(Vec2 output) const;
    void text(DrawList& list, const std::string& s, const Rect& box, float size, Color color,
              TextAnchor anchor = TextAnchor::MiddleLeft);
    bool allowed(const std::filesystem::path& file) const;

    void attach();
    void detach();

    Engine* engine_ = nullptr;  // the engine whose frames drive the open dialog
    int callbackId_ = 0;
    // Seen by the frame callback: cleared when the browser goes, so that a callback
    // left in an engine that is not current any more does nothing.
    std::shared_ptr<FileBrowser*> alive_ = std::make_shared<FileBrowser*>(this);
    bool open_ = false;
    FileDialogRequest request_;
    FileDialogCallback done_;
    Renderer* shownOn_ = nullptr;
    std::filesystem::path folder_;
    std::vector<Entry> entries_;
    int selected_ = -1;
    int scroll_ = 0;
    std::string name_;
    bool nameFocused_ = false;
    std::string message_;
    std::string pendingReplace_;  // the path a second Save will replace
    double lastClickTime_ = -1;
    int lastClickIndex_ = -1;
    Layout last_;
    std::map<std::string, TextLayout> textCache_;
    Repeat repeats_[4] = {{SDLK_UP}, {SDLK_DOWN}, {SDLK_PAGEUP}, {SDLK_PAGEDOWN}};
};

}  // namespace engine
