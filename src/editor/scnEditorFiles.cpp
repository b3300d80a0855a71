// The editor's files: new, open, save and save as.
#include "editor/scnEditor.h"

#include "audio/KrEditorUtils.h"
#include "level/LevelFile.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/log.h"
#include "progress/Persistence.h"
#include "share/LevelPack.h"
#include "text/KrString.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace Vorlo {

namespace {

// The editor a dialog's answer goes back to, if it is still there when the answer comes.
template <class F> engine::FileDialogCallback toEditor(scnEditor* editor, F&& f) {
    return [editor, f = std::forward<F>(f)](const engine::FileDialogResult& answer) {
        if (scnEditor::instance() != editor) return;
        if (!answer || answer->empty()) return;  // cancelled: nothing happens
        f(*answer);
    };
}

void rememberFolderOf(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().string();
    if (!folder.empty()) Persistence::SetLastUsedFolder(folder);
}

}  // namespace

std::string scnEditor::fileLabel() const {
    if (doc_.path().empty()) return KrString::Get("editor.levelNotSaved");
    return fs::path(doc_.path()).filename().string();
}

void scnEditor::NewLevel() {
    showFilePanel_ = false;
    AskBeforeLosing([this] { newLevelNow(); });
}

void scnEditor::newLevelNow() {
    // A new document has no file: cancelling nothing, overwriting nothing. Its first
    // save asks where it goes.
    doc_.Reset(LevelData{}, std::string());
    DeselectFloors();
    RemakePath();
    notices_.Show(KrString::Get("editor.notification.levelReset"));
}

void scnEditor::OpenLevel() {
    showFilePanel_ = false;
    AskBeforeLosing([this] { openDialogNow(); });
}

void scnEditor::openDialogNow() {
    engine::FileDialogRequest r;
    r.kind = engine::FileDialogRequest::Kind::Open;
    r.title = KrString::Get("editor.dialog.openFile");
    r.extensions = {"vorlo"};
    r.startFolder = Persistence::GetLastUsedFolder();
    engine::FileDialogs::show(r, toEditor(this, [this](const std::string& answer) {
        // Only a file:// address is decoded; a path is a path as it stands.
        if (std::optional<std::string> path = KrEditorUtils::PathFromChosenFile(answer)) OpenLevelFile(*path);
    }));
}

bool scnEditor::OpenLevelFile(const std::string& path) {
    LevelData opened;
    LevelFileResult r = ReadLevelFile(path, opened);
    if (!r.ok) {
        // The open document, its file and the shown name stay as they were.
        engine::log::warningf("The level '{}' was not opened: {}", path, r.summary);
        notices_.Show(KrString::Get("editor.notification.loadingFailed"), EditorNotifications::Kind::Failure);
        return false;
    }
    // Kept absolute: the song beside it is found from any working folder.
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    doc_.Reset(std::move(opened), ec ? path : absolute.lexically_normal().string());
    rememberFolderOf(path);
    RemakePath();
    SelectFloor(0);
    notices_.Show(KrString::Get("editor.notification.levelLoaded"));
    offerAutosaveOf(path);
    return true;
}

void scnEditor::SaveLevel() {
    showFilePanel_ = false;
    if (doc_.path().empty()) return SaveLevelAs();
    saveTo(doc_.path());
}

void scnEditor::SaveLevelAs() {
    showFilePanel_ = false;
    engine::FileDialogRequest r;
    r.kind = engine::FileDialogRequest::Kind::Save;
    r.title = KrString::Get("editor.dialog.saveLevel");
    r.extensions = {"vorlo"};
    r.startFolder = Persistence::GetLastUsedFolder();
    r.defaultName = "level";
    engine::FileDialogs::show(r, [this, editor = this](const engine::FileDialogResult& answer) {
        if (scnEditor::instance() != editor) return;
        std::optional<std::string> path;
        if (answer && !answer->empty()) path = KrEditorUtils::PathFromChosenFile(*answer);
        if (!path) {
            afterSave_ = nullptr;  // cancelled: what was to follow the save does not happen
            return;
        }
        // A level is a .vorlo file; the backup names never are.
        if (fs::path(*path).extension() != ".vorlo") *path += ".vorlo";
        saveAsChecked(*path);
    });
}

void scnEditor::ExportPack() {
    showFilePanel_ = false;
    // A pack carries the level's file: what is on screen is saved into it first.
    if (doc_.dirty() || doc_.path().empty()) {
        afterSave_ = [this] { ExportPack(); };
        return SaveLevel();
    }
    engine::FileDialogRequest r;
    r.kind = engine::FileDialogRequest::Kind::Save;
    r.title = KrString::Get("editor.dialog.exportPack");
    r.extensions = {"vorlopack"};
    r.startFolder = fs::path(doc_.path()).parent_path().string();
    r.defaultName = fs::path(doc_.path()).stem().string();
    engine::FileDialogs::show(r, toEditor(this, [this](const std::string& answer) {
        std::optional<std::string> out = KrEditorUtils::PathFromChosenFile(answer);
        if (!out) return;
        if (fs::path(*out).extension() != ".vorlopack") *out += ".vorlopack";
        LevelShare::PackManifest manifest;
        std::string error;
        if (!LevelShare::WriteLevelPack(doc_.path(), *out, manifest, error)) {
            engine::log::errorf("The level was not packed into '{}': {}", *out, error);
            notices_.Show(KrString::Get("editor.notification.packNotExported"), EditorNotifications::Kind::Failure);
            return;
        }
        engine::log::infof("Level packed into '{}'", *out);
        notices_.Show(KrString::Get("editor.notification.packExported"));
    }));
}

void scnEditor::saveAsChecked(const std::string& path) {
    // A new document nobody touched would wipe a real level: ask first.
    LevelData there;
    if (doc_.untouched() && engine::files::isFile(path) && ReadLevelFile(path, there).ok &&
        (!there.levelEvents.empty() || CountFloors(there.pathData) > CountFloors(LevelData{}.pathData))) {
        Question q;
        q.text = KrString::Get("editor.dialog.replaceLevel");
        q.answers.push_back({KrString::Get("editor.dialog.replace"), [this, path] { saveTo(path); }});
        q.answers.push_back({KrString::Get("editor.dialog.cancel"), [this] { afterSave_ = nullptr; }});
        q.enterAnswer = 0;
        q.escapeAnswer = 1;
        question_ = std::move(q);
        return;
    }
    saveTo(path);
}

void scnEditor::saveTo(const std::string& path) {
    std::string error;
    if (!doc_.SaveTo(path, &error)) {
        // The document stays as it is, unsaved, and the old file untouched.
        engine::log::errorf("The level was not saved to '{}': {}", path, error);
        notices_.Show(KrString::Get("editor.notification.levelNotSaved"), EditorNotifications::Kind::Failure);
        afterSave_ = nullptr;
        return;
    }
    rememberFolderOf(path);
    engine::log::infof("Level saved to '{}'", path);
    notices_.Show(KrString::Get("editor.notification.levelSaved"));
    savedTo(path);
}

}  // namespace Vorlo
