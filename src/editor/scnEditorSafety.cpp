// Nothing is lost: the questions before unsaved changes would go, the periodic
// autosave beside the level, and the offer of an autosave newer than its level.
#include "editor/scnEditor.h"

#include "editor/ImGuiLayer.h"
#include "level/LevelFile.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/time.h"
#include "text/KrString.h"

#include <imgui.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace Vorlo {

// The suffix goes after the whole name, so "a.vorlo" is backed up as "a.vorlo.autosave" in the
// same folder. Documents without a file share one backup in the data folder.
std::string scnEditor::AutosavePathOf(const std::string& levelPath) {
    if (levelPath.empty()) return (engine::files::dataFolder() / "untitled.vorlo.autosave").string();
    return levelPath + ".autosave";
}

// A clean document runs the action at once. Otherwise this returns with the question pending, and
// the action runs later from the chosen answer, so callers must put everything that depends on it
// inside the action.
void scnEditor::AskBeforeLosing(std::function<void()> action) {
    if (!doc_.dirty()) return action();
    ++unsavedQuestions;
    engine::log::info("Unsaved changes: asking before they are lost");
    Question q;
    q.text = KrString::Get("editor.dialog.unsavedChanges");
    // The action is parked in afterSave_ because a document without a file first goes through the
    // save dialog. savedTo() runs it after the write; a failed save or a cancelled dialog clears
    // it.
    q.answers.push_back({KrString::Get("editor.dialog.saveChanges"), [this, action] {
                             // The action follows a save that worked, and only then.
                             afterSave_ = action;
                             SaveLevel();
                         }});
    q.answers.push_back({KrString::Get("editor.dialog.discard"), action});
    q.answers.push_back({KrString::Get("editor.dialog.cancel"), [] {}});
    // These are indexes into answers, in the order pushed above: Return saves, N discards, Escape
    // cancels.
    q.enterAnswer = 0;
    q.noAnswer = 1;
    q.escapeAnswer = 2;
    question_ = std::move(q);
}

// With unsaved changes the answer is false, and quitting is left to the question: saving or
// discarding calls quit, cancelling leaves the editor open.
bool scnEditor::OnCloseRequested() {
    if (!doc_.dirty()) return true;
    AskBeforeLosing([] {
        if (engine::Engine* e = engine::Engine::current()) e->quit(0);
    });
    return false;
}

void scnEditor::answerQuestion(size_t answer) {
    if (!question_ || answer >= question_->answers.size()) return;
    // The function is copied out and the question cleared before the call. The answer may raise a
    // question of its own, which a later reset would wipe out.
    std::function<void()> f = question_->answers[answer].second;
    question_.reset();
    if (f) f();
}

void scnEditor::drawQuestion() {
    if (!question_) return;
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), io.DisplaySize, IM_COL32(0, 0, 0, 128));
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2, io.DisplaySize.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(460, 0));
    ImGui::SetNextWindowFocus();
    ImGui::Begin("##question", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    ui_->want(question_->text);
    ImGui::TextWrapped("%s", question_->text.c_str());
    ImGui::Spacing();
    const float w = (ImGui::GetContentRegionAvail().x - 16) / float(question_->answers.size());
    // A click wins over a key pressed in the same frame, since keys are read only while nothing is
    // chosen.
    std::optional<size_t> chosen;
    for (size_t i = 0; i < question_->answers.size(); ++i) {
        if (i) ImGui::SameLine();
        if (ImGui::Button(question_->answers[i].first.c_str(), ImVec2(w, 0))) chosen = i;
    }
    ImGui::End();
    // Keys: Return takes the first answer, N the "no" one, Escape cancels.
    if (const engine::Input* in = engine::Input::current(); in && !chosen) {
        if (in->getKeyDown(SDLK_RETURN) || in->getKeyDown(SDLK_KP_ENTER)) chosen = question_->enterAnswer;
        else if (in->getKeyDown(SDLK_n) && question_->noAnswer >= 0) chosen = size_t(question_->noAnswer);
        else if (in->getKeyDown(SDLK_ESCAPE)) chosen = question_->escapeAnswer;
    }
    // Answered last, because answerQuestion() clears the question that the drawing above reads.
    if (chosen) answerQuestion(*chosen);
}

// ================================================================== autosave

void scnEditor::autosaveIfDue() {
    if (engine::Time::unscaledTime < nextAutosave_) return;
    // The next time is set before anything is written, so a failed backup waits a full interval
    // instead of retrying every frame.
    nextAutosave_ = engine::Time::unscaledTime + backupInterval;
    // Only what is not saved needs a copy; each level has its own.
    if (!doc_.dirty()) return;
    const std::string path = AutosavePathOf(doc_.path());
    std::string error;
    if (EditorDocument::writer()(path, doc_.data().Encode(), &error)) engine::log::infof("backup saved to '{}'", path);
    else engine::log::warningf("The autosave '{}' was not written: {}", path, error);
}

// Expects doc_ to hold the level just opened from levelPath, since the backup is compared with it.
// A missing time or an equal one means no offer.
void scnEditor::offerAutosaveOf(const std::string& levelPath) {
    const std::string autosave = AutosavePathOf(levelPath);
    const auto saved = engine::files::modifiedTime(autosave), level = engine::files::modifiedTime(levelPath);
    if (!saved || !level || *saved <= *level) return;
    LevelData recovered;
    // An unreadable backup, or one with the same content as the level, is passed over without a
    // word.
    if (!ReadLevelFile(autosave, recovered).ok || recovered.Encode() == doc_.data().Encode()) return;
    Question q;
    q.text = KrString::Get("editor.dialog.autosaveFound");
    // Captured by value: the answer comes after this function's locals are gone. The level's own
    // path is kept, so the next save writes over that file.
    q.answers.push_back({KrString::Get("editor.dialog.openAutosave"), [this, recovered, levelPath] {
                             // The recovered level is not the file yet: it counts as unsaved.
                             doc_.Reset(recovered, levelPath);
                             doc_.MarkUnsaved();
                             RemakePath();
                             SelectFloor(0);
                         }});
    // The backup stays on disk, so it can be offered again at the next opening.
    q.answers.push_back({KrString::Get("editor.dialog.keepLevel"), [] {}});
    q.enterAnswer = 0;
    q.escapeAnswer = 1;
    question_ = std::move(q);
}

void scnEditor::savedTo(const std::string& path) {
    // The level is newer than any autosave of it now.
    const std::string autosave = AutosavePathOf(path);
    if (engine::files::exists(autosave)) engine::files::remove(autosave);
    // Emptied before the call, so that the action can set a follow-up of its own. The explicit
    // null is needed because a moved-from std::function has no specified state.
    if (std::function<void()> then = std::move(afterSave_)) {
        afterSave_ = nullptr;
        then();
    }
}

}  // namespace Vorlo
