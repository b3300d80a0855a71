// The toolbar (play/pause, rewind, auto with its mascot, playtest speed, help,
// settings, exit), the popup before importing a song and the help overlay.
#include "editor/scnEditor.h"

#include "base/GameConstants.h"
#include "base/KrConstants.h"
#include "editor/ImGuiLayer.h"
#include "platform/input.h"
#include "platform/time.h"
#include "text/KrString.h"

#include <imgui.h>

#include <cmath>

namespace Vorlo {

namespace {

constexpr ImGuiWindowFlags kBar = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                  ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
                                  ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;

// A square tool button with a picture drawn by `draw` (centre, half size, ink).
template <class Draw> bool toolButton(const char* id, const std::string& tip, Draw&& draw, bool on = false) {
    // Taken first, because InvisibleButton moves the cursor on. The invisible button does the
    // clicking, and the background goes into the draw list before the picture so that it lies
    // beneath.
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float s = 40;
    const bool clicked = ImGui::InvisibleButton(id, ImVec2(s, s));
    const bool hover = ImGui::IsItemHovered();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // A button that is on keeps its lit colour even under the pointer.
    const ImU32 bg = on ? IM_COL32(107, 90, 42, 255) : hover ? IM_COL32(58, 64, 112, 255) : IM_COL32(32, 36, 63, 255);
    dl->AddRectFilled(p, ImVec2(p.x + s, p.y + s), bg, 8);
    draw(dl, ImVec2(p.x + s / 2, p.y + s / 2), s / 2, IM_COL32(223, 227, 255, 255));
    // Passed through "%s" so that a percent sign in a translated tip is not read as a format.
    if (hover && !tip.empty()) ImGui::SetTooltip("%s", tip.c_str());
    return clicked;
}

// The mascot: a round face whose eyes look left or right, bright with autoplay on and
// grey with it off (the six images of the auto switch).
void drawMascot(ImDrawList* dl, ImVec2 c, float r, bool on, int look) {
    const ImU32 face = on ? IM_COL32(242, 193, 78, 255) : IM_COL32(108, 108, 108, 255);
    dl->AddCircleFilled(c, r * 0.78f, face, 24);
    // look is −1, 0 or 1. In a 40-point button r is 20, so the pupils move 2.4 points to the left
    // or right, or stay centred.
    const float dx = float(look) * r * 0.12f;
    for (float side : {-1.f, 1.f}) {
        const ImVec2 eye(c.x + side * r * 0.28f, c.y - r * 0.1f);
        dl->AddCircleFilled(eye, r * 0.17f, IM_COL32(255, 255, 255, 255), 12);
        dl->AddCircleFilled(ImVec2(eye.x + dx, eye.y), r * 0.09f, IM_COL32(27, 29, 51, 255), 10);
    }
    // With y growing downwards, the angles from 0.3 to 2.84 run through the lower half of the
    // circle: a smile. Switched off, the mouth is a flat line. Both branches only lay the path,
    // which PathStroke then draws and clears.
    if (on) dl->PathArcTo(ImVec2(c.x, c.y + r * 0.2f), r * 0.3f, 0.3f, 2.84f, 10);
    else dl->PathLineTo(ImVec2(c.x - r * 0.25f, c.y + r * 0.35f)), dl->PathLineTo(ImVec2(c.x + r * 0.25f, c.y + r * 0.35f));
    dl->PathStroke(IM_COL32(27, 29, 51, 255), 0, 2);
}

}  // namespace

void scnEditor::drawToolbar() {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2, 8), ImGuiCond_Always, ImVec2(0.5f, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 6));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 6));
    ImGui::Begin("##toolbar", nullptr, kBar);
    // Read once, so every button in this frame goes by the same mode even after the play button
    // has changed it.
    const bool playing = playMode();
    // Play and pause: the picture follows the mode.
    if (toolButton("##play", KrString::Get(playing ? "editor.toolbar.stop" : "editor.toolbar.play"),
                   [playing](ImDrawList* dl, ImVec2 c, float r, ImU32 ink) {
                       if (playing) {
                           dl->AddRectFilled(ImVec2(c.x - r * 0.4f, c.y - r * 0.45f), ImVec2(c.x - r * 0.12f, c.y + r * 0.45f), ink, 2);
                           dl->AddRectFilled(ImVec2(c.x + r * 0.12f, c.y - r * 0.45f), ImVec2(c.x + r * 0.4f, c.y + r * 0.45f), ink, 2);
                       } else {
                           dl->AddTriangleFilled(ImVec2(c.x - r * 0.3f, c.y - r * 0.45f), ImVec2(c.x - r * 0.3f, c.y + r * 0.45f),
                                                 ImVec2(c.x + r * 0.48f, c.y), ink);
                       }
                   }))
        playing ? StopPlaytest() : Play();
    ImGui::SameLine();
    // toolButton stands before the check for playing because it also draws: the other way round,
    // the button would vanish during a playtest.
    if (toolButton("##rewind", KrString::Get("editor.toolbar.rewind"), [](ImDrawList* dl, ImVec2 c, float r, ImU32 ink) {
            dl->AddRectFilled(ImVec2(c.x - r * 0.45f, c.y - r * 0.42f), ImVec2(c.x - r * 0.3f, c.y + r * 0.42f), ink);
            dl->AddTriangleFilled(ImVec2(c.x + r * 0.4f, c.y - r * 0.42f), ImVec2(c.x + r * 0.4f, c.y + r * 0.42f),
                                  ImVec2(c.x - r * 0.25f, c.y), ink);
        }) && !playing) {
        SelectFloor(0);
        // Leaves no ImGui window with the focus after the click.
        ImGui::SetWindowFocus(nullptr);
    }
    ImGui::SameLine();
    // Auto: the mascot, which looks towards the planet that pivots at each hit.
    const bool on = KrC::autoPlay();
    const bool blinking = engine::Time::unscaledTime < blinkUntil_;
    // With auto on, a blink with blinkRed_ set looks right and one without it looks left; with
    // auto off the sides are swapped. Once blinkUntil_ has passed, the eyes return to the centre.
    const int look = blinking ? (blinkRed_ == on ? 1 : -1) : 0;
    // The mascot brings its own colours and ignores the ink. The state goes in twice: to the
    // drawing for the face, and as the last argument for the lit background.
    if (toolButton("##auto", KrString::Get("editor.toolbar.auto"),
                   [on, look](ImDrawList* dl, ImVec2 c, float r, ImU32) { drawMascot(dl, c, r, on, look); }, on))
        KrC::setAutoPlay(!on);
    ImGui::SameLine();
    // Playtest speed: 1×, 0.75×, 0.5× (as in a speed trial: the pitch too).
    const char* speeds[] = {"1×", "0.75×", "0.5×"};
    // Runs parallel to speeds: the combo's index picks from both, so a new speed needs an entry in
    // each, a case in current and a higher count in the Combo call.
    const float values[] = {1.f, 0.75f, 0.5f};
    // Exact comparison works because 0.75 and 0.5 have exact float values. Any other speed shows
    // as 1×, and playSpeed stays as it is until a choice is made.
    int current = playSpeed == 0.75f ? 1 : playSpeed == 0.5f ? 2 : 0;
    ImGui::SetNextItemWidth(84);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8, 11));
    // The combo still opens during a playtest, but a choice made then is dropped, and the next
    // frame shows the old speed again.
    if (ImGui::Combo("##speed", &current, speeds, 3) && !playing) playSpeed = values[current];
    ImGui::PopStyleVar();
    // Asks about the last item, so it has to follow the combo before another item is added.
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", KrString::Get("editor.toolbar.speed").c_str());
    ImGui::SameLine();
    if (toolButton("##help", KrString::Get("editor.toolbar.help"), [](ImDrawList* dl, ImVec2 c, float r, ImU32 ink) {
            dl->AddCircle(c, r * 0.5f, ink, 20, 2);
            dl->AddText(ImVec2(c.x - 4, c.y - 9), ink, "?");
        }, showHelp_))
        showHelp_ = !showHelp_;
    ImGui::SameLine();
    if (toolButton("##settings", KrString::Get("editor.toolbar.settings"), [](ImDrawList* dl, ImVec2 c, float r, ImU32 ink) {
            // Eight teeth, an eighth of a turn apart. With r at 20 they reach from 6 to 11 points,
            // and the ring at 6.4 covers their inner ends.
            for (int k = 0; k < 8; ++k) {
                const float a = float(k) * 0.785398f;
                dl->AddLine(ImVec2(c.x + std::cos(a) * r * 0.3f, c.y + std::sin(a) * r * 0.3f),
                            ImVec2(c.x + std::cos(a) * r * 0.55f, c.y + std::sin(a) * r * 0.55f), ink, 4);
            }
            dl->AddCircle(c, r * 0.32f, ink, 16, 3);
        }))
        OpenMenu();
    ImGui::SameLine();
    // As with the other buttons, the action runs between Begin and End. The lines below still use
    // this object and the open window, so both must outlast the call.
    if (toolButton("##exit", KrString::Get("editor.toolbar.exit"), [](ImDrawList* dl, ImVec2 c, float r, ImU32 ink) {
            dl->AddRect(ImVec2(c.x - r * 0.45f, c.y - r * 0.45f), ImVec2(c.x + r * 0.1f, c.y + r * 0.45f), ink, 2, 0, 2);
            dl->AddLine(ImVec2(c.x - r * 0.1f, c.y), ImVec2(c.x + r * 0.5f, c.y), ink, 3);
            dl->AddTriangleFilled(ImVec2(c.x + r * 0.55f, c.y), ImVec2(c.x + r * 0.3f, c.y - r * 0.22f),
                                  ImVec2(c.x + r * 0.3f, c.y + r * 0.22f), ink);
        }))
        ExitEditor();
    // Read while the toolbar is still the current window; after End the calls would answer for
    // another one.
    toolbarBottom_ = ImGui::GetWindowPos().y + ImGui::GetWindowSize().y;
    ImGui::End();
    ImGui::PopStyleVar(2);
}

void scnEditor::drawPopup() {
    // The backdrop goes into the background list, beneath the ImGui windows, so it darkens the
    // play area and not the panels.
    if (popup_ != Popup::SaveBeforeImportingSounds) return;
    const ImGuiIO& io = ImGui::GetIO();
    // The dark backdrop, then the window.
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), io.DisplaySize, IM_COL32(0, 0, 0, 128));
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2, io.DisplaySize.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(420, 0));
    // Without auto-resize the width stays at 420, which gives the wrapped text a fixed edge. The
    // height of 0 still fits itself to the content.
    ImGui::Begin("##popup", nullptr, kBar & ~ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::TextWrapped("%s", KrString::Get("editor.dialog.saveBeforeImportingSounds").c_str());
    ImGui::Spacing();
    if (ImGui::Button(KrString::Get("editor.dialog.ok").c_str(), ImVec2(120, 0))) popup_ = Popup::None;
    ImGui::SameLine();
    // A width of −1 stretches the button almost to the window's right edge, beside the 120-point
    // one.
    if (ImGui::Button(KrString::Get("editor.saveAs").c_str(), ImVec2(-1, 0))) {
        // Cleared before the call, so that a popup_ set while saving would not be wiped.
        popup_ = Popup::None;
        SaveLevelAs();
    }
    ImGui::End();
}

void scnEditor::drawHelp() {
    if (!showHelp_) return;
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2, io.DisplaySize.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // Leaves at least 20 points free on each side: 760 wide on a 1280-point display, 660 on a
    // 700-point one.
    ImGui::SetNextWindowSize(ImVec2(std::min(760.f, io.DisplaySize.x - 40), 0));
    ImGui::Begin("##help", nullptr, kBar & ~ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::PushFont(ui_->large());
    ImGui::TextUnformatted(KrString::Get("editor.help.title").c_str());
    ImGui::PopFont();
    ImGui::Separator();
    // Shown in this order, one bullet for each key.
    for (const char* key : {"editor.help.select", "editor.help.grow", "editor.help.delete", "editor.help.events",
                            "editor.help.edit", "editor.help.files", "editor.help.play"}) {
        // Bullet keeps the cursor on its line, so the text follows beside it.
        ImGui::Bullet();
        ImGui::TextWrapped("%s", KrString::Get(key).c_str());
    }
    ImGui::End();
}

}  // namespace Vorlo
