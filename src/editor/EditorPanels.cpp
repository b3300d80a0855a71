// The editor's panels, drawn with ImGui each frame over the play area.
#include "editor/scnEditor.h"

#include "base/KrConstants.h"
#include "editor/ImGuiLayer.h"
#include "editor/PropertyText.h"
#include "fx/scrCamera.h"
#include "input/KrInput.h"
#include "level/scrFloor.h"
#include "level/scrLevelMaker.h"
#include "platform/host.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/time.h"
#include "text/KrString.h"

#include <imgui.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Vorlo {

namespace {

// Panels fit themselves to their content each frame. NoFocusOnAppearing keeps one that turns up,
// such as a notification, from taking the focus.
constexpr ImGuiWindowFlags kFixed = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
                                    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;

// Takes the colour as 0xRRGGBBAA: 0xb8423acc gives red 0xb8, green 0x42, blue 0x3a and alpha 0xcc.
ImU32 col(uint32_t rgba) { return IM_COL32(rgba >> 24, (rgba >> 16) & 0xff, (rgba >> 8) & 0xff, rgba & 0xff); }

// A file button's label: its name, then its shortcut dimmed.
bool fileButton(const std::string& name, const std::string& shortcut, float width) {
    // The buttons share the id "##file", so the name is pushed to tell them apart; two with one
    // name in the same window would clash.
    ImGui::PushID(name.c_str());
    const ImVec2 start = ImGui::GetCursorScreenPos();
    // Drawn without a label, because a button's own label has one colour. The two texts are laid
    // over it, inset by the frame padding as a label would be.
    const bool clicked = ImGui::Button("##file", ImVec2(width, 0));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImGuiStyle& s = ImGui::GetStyle();
    const ImVec2 text(start.x + s.FramePadding.x, start.y + s.FramePadding.y);
    dl->AddText(text, ImGui::GetColorU32(ImGuiCol_Text), name.c_str());
    const float w = ImGui::CalcTextSize(name.c_str()).x;
    const std::string dim = " (" + shortcut + ")";
    dl->AddText(ImVec2(text.x + w, text.y), ImGui::GetColorU32(ImGuiCol_TextDisabled), dim.c_str());
    ImGui::PopID();
    return clicked;
}

}  // namespace

// The file panel comes before the debug label, which hangs from filePanelBottom_. During a
// playtest the file panel is not drawn, and the label uses the value last recorded.
void scnEditor::drawPanels() {
    const double dt = engine::Time::unscaledDeltaTime;
    drawToolbar();
    // Asked after the toolbar, whose play button may just have changed the mode.
    if (!playMode()) {
        drawFilePanel();
        drawSettingsPanel(dt);
        drawDirectionButtons();
        drawEventBar();
        drawWaveform();
    }
    drawInspector(dt);
    drawPopup();
    drawHelp();
    drawNotifications();
    drawDebugLabel();
}

void scnEditor::drawDebugLabel() {
    if (!KrC::debug() || selected_ < 0) return;
    // The selected floor's events: each kind, then its values with their types.
    std::string text;
    for (const LevelEvent& e : doc_.data().levelEvents) {
        if (e.floor != selected_) continue;
        text += std::string(LevelEventTypeName(e.eventType)) + "\n";
        for (const auto& [name, value] : e.data) {
            // Indexed by value.index(), so the names must keep the order of the value type's
            // alternatives. A new alternative needs its name here too, or the index runs past the
            // table.
            static constexpr const char* kTypes[] = {"None", "Boolean", "Int32", "Single", "String", "Enum"};
            text += fmt::format("\t{}: [{}] {}\n", name, kTypes[value.index()], PropertyValueText(value));
        }
        text += "\n";
    }
    if (text.empty()) return;
    // The font has no tab stop: a tab shows as four spaces.
    for (size_t at = text.find('\t'); at != std::string::npos; at = text.find('\t', at)) text.replace(at, 1, "    ");
    ui_->want(text);
    // The foreground list draws over the ImGui windows, so no panel hides the text.
    ImGui::GetForegroundDrawList()->AddText(ImVec2(12, filePanelBottom_ + 6), IM_COL32(255, 255, 255, 230), text.c_str());
}

void scnEditor::drawFilePanel() {
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::Begin("##filePanel", nullptr, kFixed);
    // The dropdown: a file icon and an arrow, brighter while the pointer is on it.
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // Reserves the space and reports the click; the icon and arrow are drawn over it from p, taken
    // before this call moves the cursor.
    const bool pressed = ImGui::InvisibleButton("##fileToggle", ImVec2(44, 28));
    const bool hover = ImGui::IsItemHovered();
    if (pressed) showFilePanel_ = !showFilePanel_;
    const double now = engine::Time::unscaledTime;
    // The fade starts again only when the pointer enters or leaves while the panel is closed. An
    // open panel keeps the icon at full strength.
    if (!showFilePanel_ && hover != hoveringFileActions_) {
        hoveringFileActions_ = hover;
        fileFadeStart_ = now;
    }
    // Coming on: from half to whole in a quarter second; leaving: back to half.
    const float t = float(std::clamp((now - fileFadeStart_) / 0.25, 0.0, 1.0));
    // A tenth of a second after the pointer arrives t is 0.4 and alpha 0.7; a tenth after it
    // leaves, alpha is 0.8.
    const float alpha = showFilePanel_ ? 1.f : hoveringFileActions_ ? 0.5f + 0.5f * t : 1.f - 0.5f * t;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImU32 ink = ImGui::GetColorU32(ImGuiCol_Text, alpha);
    dl->AddRect(ImVec2(p.x + 3, p.y + 3), ImVec2(p.x + 19, p.y + 25), ink, 2, 0, 2);
    dl->AddLine(ImVec2(p.x + 7, p.y + 10), ImVec2(p.x + 15, p.y + 10), ink, 2);
    dl->AddLine(ImVec2(p.x + 7, p.y + 15), ImVec2(p.x + 15, p.y + 15), ink, 2);
    // Screen y grows downwards, so the tip at 11 points up while the panel is open, and the tip at
    // 18 points down while it is closed.
    if (showFilePanel_) dl->AddTriangleFilled(ImVec2(p.x + 27, p.y + 18), ImVec2(p.x + 39, p.y + 18), ImVec2(p.x + 33, p.y + 11), ink);
    else dl->AddTriangleFilled(ImVec2(p.x + 27, p.y + 11), ImVec2(p.x + 39, p.y + 11), ImVec2(p.x + 33, p.y + 18), ink);
    ImGui::SameLine();
    const std::string label = fileLabel() + (doc_.dirty() ? " *" : "");
    ui_->want(label);
    ImGui::AlignTextToFramePadding();
    if (doc_.path().empty()) {
        ImGui::TextDisabled("%s", label.c_str());
    } else {
        ImGui::PushFont(ui_->bold());
        ImGui::TextUnformatted(label.c_str());
        ImGui::PopFont();
    }
    if (showFilePanel_) {
        const float width = 260;
        // The key combinations are only label text here; this function does not listen for the
        // keys.
        if (fileButton(KrString::Get("editor.newLevel"), KrInput::KeyComboToString(true, false, SDLK_n), width)) NewLevel();
        if (fileButton(KrString::Get("editor.open"), KrInput::KeyComboToString(true, false, SDLK_o), width)) OpenLevel();
        if (fileButton(KrString::Get("editor.save"), KrInput::KeyComboToString(true, false, SDLK_s), width)) SaveLevel();
        if (fileButton(KrString::Get("editor.saveAs"), KrInput::KeyComboToString(true, true, SDLK_s), width)) SaveLevelAs();
        ImGui::Separator();
        if (ImGui::Button(KrString::Get("editor.file.exportPack").c_str(), ImVec2(width, 0))) ExportPack();
    }
    // Read before End, since both calls answer for the current window. The debug label takes its
    // place from this.
    filePanelBottom_ = ImGui::GetWindowPos().y + ImGui::GetWindowSize().y;
    ImGui::End();
}

void scnEditor::drawNotifications() {
    if (!notices_.showing()) return;
    // Refers to the front entry of the queue, so the queue must not advance while this function
    // draws.
    const std::string& text = notices_.text();
    ui_->want(text);
    const ImGuiIO& io = ImGui::GetIO();
    // The label's x runs −135 → 165 → −135 in a 1280-point-wide frame; its centre.
    const float x = notices_.x() * io.DisplaySize.x / 1280.f;
    // The pivot of one half makes x the label's centre whatever the text's length. On a display
    // 1920 points wide, 165 becomes 247.5 and −135 becomes −202.5.
    ImGui::SetNextWindowPos(ImVec2(x, io.DisplaySize.y - 110), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    const bool failure = notices_.kind() == EditorNotifications::Kind::Failure;
    // Pushed before Begin, which paints the background and border. Both are popped after End.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, failure ? ImVec4(0.45f, 0.12f, 0.1f, 0.95f) : ImVec4(0.1f, 0.11f, 0.24f, 0.95f));
    ImGui::PushStyleColor(ImGuiCol_Border, failure ? ImVec4(1, 0.6f, 0.42f, 0.8f) : ImVec4(0.95f, 0.76f, 0.3f, 0.8f));
    // NoInputs lets clicks through to whatever lies under the label.
    ImGui::Begin("##notification", nullptr, kFixed | ImGuiWindowFlags_NoInputs);
    ImGui::TextUnformatted(text.c_str());
    ImGui::End();
    ImGui::PopStyleColor(2);
}

void scnEditor::drawDirectionButtons() {
    scrFloor* f = floorAt(selected_);
    engine::Camera* cam = camera_ ? camera_->camobj : engine::Camera::main();
    if (!f || !cam || playMode()) return;
    const engine::Input* in = engine::Input::current();
    // Left shift swaps one set of buttons for the other: an entry shows only while its extraRow
    // equals this. Without an input object the plain set shows.
    const bool extra = in && in->getKey(SDLK_LSHIFT);
    const float back = backAngleOfSelected();
    engine::Renderer* r = engine::Renderer::current();
    const float scale = r ? r->pixelScale() : 1.f;
    const engine::Vec2 centre = f->gameObject().position();
    // About one floor out from the selected floor, but never closer than 54 points.
    const float unitPoints = cam->view().pixelsPerUnit() / scale;
    // The camera measures in pixels and ImGui in points, hence the division by scale. With 200
    // pixels per unit and a scale of 2, a unit is 100 points and the radius 105; at 80 pixels it
    // would be 42, so 54 holds.
    const float radius = std::max(54.f, unitPoints * 1.05f);
    const engine::Vec2 c = cam->worldToScreen(centre) / scale;
    for (size_t i = 0; i < DirectionButtons().size(); ++i) {
        const DirectionButtonInfo& b = DirectionButtons()[i];
        if (b.extraRow != extra) continue;
        // The cast keeps a character above 127 from turning negative where char is signed.
        const float a = scrLevelMaker::GetAngleFromFloorCharDirection(static_cast<unsigned char>(b.pathChar));
        // The button that points the same way as the selected floor's back angle becomes the
        // delete button.
        const bool isDelete = EditorDocument::SameDirection(back, a);
        if (isDelete && selected_ == 0) continue;  // nothing lies before floor 0
        const float rad = a * float(M_PI) / 180.f;
        float size = 30;
        if (int(i) == pulsedButton_) {
            // A used button swells and settles (out-quad) over a fifth of a second.
            const float t = float((engine::Time::unscaledTime - pulsedAt_) / 0.2);
            // Starts at 40.5 points, is about 32.6 after a tenth of a second (t = 0.5) and is back
            // at 30 when t reaches 1.
            if (t < 1) size *= 1.f + 0.35f * (1 - t) * (1 - t);
        }
        // Angles turn anticlockwise while screen y grows downwards, so the sine is subtracted: 90°
        // puts the button straight above the floor.
        ImGui::SetNextWindowPos(ImVec2(c.x + std::cos(rad) * radius, c.y - std::sin(rad) * radius), ImGuiCond_Always,
                                ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowBgAlpha(0);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
        // Each button sits in a window of its own, named by its label; two shown with the same
        // label would land in one window.
        const std::string id = std::string("##dir") + b.label;
        ImGui::Begin(id.c_str(), nullptr, kFixed);
        // Half the height as rounding makes a plain button a circle, and the wider delete button,
        // 48 by 30 points at rest, a pill.
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, size / 2);
        if (isDelete) {
            ImGui::PushStyleColor(ImGuiCol_Button, col(0xb8423acc));
            ImGui::PushStyleColor(ImGuiCol_ButtonHovered, col(0xd9574eff));
            ImGui::PushStyleColor(ImGuiCol_ButtonActive, col(0xff7a6bff));
        } else {
            ImGui::PushStyleColor(ImGuiCol_Button, col(0x3a4070e6));
            ImGui::PushStyleColor(ImGuiCol_ButtonHovered, col(0x4a5290ff));
            ImGui::PushStyleColor(ImGuiCol_ButtonActive, col(0xf2c14eff));
        }
        const std::string text = isDelete ? std::string("× ") + b.label : std::string(b.label);
        // Both kinds make the same call with their pathChar; isDelete changes only the look.
        if (ImGui::Button(text.c_str(), ImVec2(isDelete ? size * 1.6f : size, size))) CreateFloor(b.pathChar);
        // Each branch above pushed three colours, so one count serves both. The rounding goes
        // next, and the two window variables after End.
        ImGui::PopStyleColor(3);
        ImGui::PopStyleVar();
        ImGui::End();
        ImGui::PopStyleVar(2);
    }
}

}  // namespace Vorlo
