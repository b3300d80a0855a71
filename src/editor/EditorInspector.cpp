// The settings panel (left: the Level and Song pages), the inspector (right: the
// events of the selected floor) and the event bar (bottom: one button per kind).
#include "editor/scnEditor.h"

#include "audio/KrEditorUtils.h"
#include "editor/ImGuiLayer.h"
#include "editor/PropertyText.h"
#include "platform/time.h"
#include "text/KrString.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>

namespace Vorlo {

namespace {

// The panels are placed by code every frame, so ImGui must neither let the user move them nor
// store their positions. They also take no focus on appearing and no keyboard or gamepad
// navigation.
constexpr ImGuiWindowFlags kPanel = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                    ImGuiWindowFlags_NoNav;
// A tab is 60 high and its window adds 2 of padding above and below, so a step of 68 leaves a gap
// of 4 between tabs.
constexpr float kSettingsWidth = 330, kInspectorWidth = 320, kTabHeight = 60, kTabStep = 68;

// A slide towards `target` (0 shown … 1 hidden), eased over `seconds`.
float slide(float& t, bool shown, double dt, double seconds = 0.25) {
    // The stored t moves linearly and the easing applies to the returned value alone, so a slide
    // reversed halfway goes on from where it is. With dt 0.05 and 0.25 seconds, each frame moves t
    // by 0.2.
    const float step = float(dt / seconds);
    t = shown ? std::max(0.f, t - step) : std::min(1.f, t + step);
    const float k = 1 - t;
    // This works out as t squared: t = 0.5 gives 0.25. The clamps above make the ends exactly 0
    // and 1, which lets callers test for hidden >= 1.
    return 1 - (1 - (1 - k) * (1 - k));  // out-quad from the current side
}

// The label of a property row: its own key, else "editor.KIND.NAME", else "editor.NAME".
std::string propertyLabel(const PropertyInfo& info) {
    if (!info.customLocalizationKey.empty()) return KrString::Get(info.customLocalizationKey);
    bool exists = false;
    if (info.levelEventInfo) {
        // GetWithCheck reports whether the text exists, so a missing text for this kind falls
        // through to the general key. A property without levelEventInfo goes straight there.
        std::string text = KrString::GetWithCheck("editor." + info.levelEventInfo->name + "." + info.name, exists);
        if (exists) return text;
    }
    return KrString::Get("editor." + info.name);
}

// A little picture of an event kind, drawn into a square.
void drawKindIcon(ImDrawList* dl, LevelEventType kind, ImVec2 c, float r, ImU32 ink) {
    // The icon is drawn around the centre c and scaled by r, so tabs and event bar can share it.
    switch (kind) {
        case LevelEventType::SetSpeed:
            // Two chevrons: faster.
            for (float dx : {-0.45f, 0.15f}) {
                // With r = 18 the first chevron runs from 8.1 left of the centre to 1.8 left of
                // it, and the second from 2.7 to 9 right of it.
                dl->AddLine(ImVec2(c.x + dx * r, c.y - 0.5f * r), ImVec2(c.x + (dx + 0.35f) * r, c.y), ink, 3);
                dl->AddLine(ImVec2(c.x + (dx + 0.35f) * r, c.y), ImVec2(c.x + dx * r, c.y + 0.5f * r), ink, 3);
            }
            break;
        case LevelEventType::Twirl: {
            // A turn with an arrow head: the direction of rotation flips.
            dl->PathArcTo(c, 0.55f * r, 0.6f, 5.4f, 20);
            dl->PathStroke(ink, 0, 3);
            // The head sits where the arc begins, at 0.6 radians, so this angle and the 0.55
            // radius must match the PathArcTo call above.
            const ImVec2 tip(c.x + std::cos(0.6f) * 0.55f * r, c.y + std::sin(0.6f) * 0.55f * r);
            dl->AddTriangleFilled(ImVec2(tip.x + 0.3f * r, tip.y - 0.05f * r), ImVec2(tip.x - 0.2f * r, tip.y - 0.3f * r),
                                  ImVec2(tip.x - 0.05f * r, tip.y + 0.3f * r), ink);
            break;
        }
        // A kind without a picture of its own still gets a dot, so a new kind shows up without a
        // new case.
        default: dl->AddCircleFilled(c, 0.3f * r, ink); break;
    }
}

}  // namespace

// ================================================================== settings

void scnEditor::ShowSettings(SettingsTab tab) {
    // Asking for the tab that is already open closes the panel, so a tab button works as a toggle.
    settingsTab_ = (tab == settingsTab_) ? SettingsTab::None : tab;
}

void scnEditor::drawSettingsPanel(double dt) {
    const ImGuiIO& io = ImGui::GetIO();
    // Called every frame, before the early return below, because this call is what advances the
    // slide.
    const float hidden = slide(settingsSlide_, settingsTab_ != SettingsTab::None, dt);
    const float x = -kSettingsWidth * hidden;
    // The height stops at 420 and leaves 96 free at the bottom: with top 64, a display 500 high
    // gives 340 and one 600 high gives 420.
    const float top = showFilePanel_ ? filePanelBottom_ + 8 : 64, height = std::min(420.f, io.DisplaySize.y - top - 96);
    // The two tabs stand at the panel's right edge, so they stay when it slides away.
    ImGui::SetNextWindowPos(ImVec2(x + kSettingsWidth, top));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(4, 4));
    ImGui::Begin("##settingsTabs", nullptr, kPanel | ImGuiWindowFlags_AlwaysAutoResize);
    for (auto [tab, key] : {std::pair{SettingsTab::Level, "editor.settings.levelTab"}, std::pair{SettingsTab::Song, "editor.settings.songTab"}}) {
        const bool on = settingsTab_ == tab;
        // A colour is pushed whether or not the tab is lit, so the single pop below always
        // matches.
        ImGui::PushStyleColor(ImGuiCol_Button, on ? ImVec4(0.42f, 0.35f, 0.16f, 1) : ImGui::GetStyle().Colors[ImGuiCol_Button]);
        if (ImGui::Button(KrString::Get(key).c_str(), ImVec2(72, 30))) ShowSettings(tab);
        ImGui::PopStyleColor();
    }
    ImGui::End();
    ImGui::PopStyleVar();
    // The tabs are already drawn by now, so they stay clickable while the panel is fully hidden.
    if (hidden >= 1) return;

    ImGui::SetNextWindowPos(ImVec2(x, top));
    ImGui::SetNextWindowSize(ImVec2(kSettingsWidth, height));
    ImGui::Begin("##settings", nullptr, kPanel);
    ImGui::PushFont(ui_->large());
    ImGui::TextUnformatted(KrString::Get(settingsTab_ == SettingsTab::Level ? "editor.settings.levelTab" : "editor.settings.songTab").c_str());
    ImGui::PopFont();
    ImGui::Separator();
    const EventRegistry& reg = EventRegistry::shared();
    using S = EventRegistry;
    // Draws one labelled text field for a setting and passes the finished text to `store`. Nothing
    // reaches the document while the user types, so one visit to a field makes at most one undo
    // step.
    auto textRow = [&](S::Setting s, auto&& store) {
        const PropertyInfo& info = reg.setting(s);
        std::string shown = SettingText(doc_.data(), s);
        // InputText edits this string in place, so it has to outlive the frame.
        std::string& buffer = fieldText_[int(s)];
        // Every row uses the label \"##v\"; the pushed number keeps their ImGui ids apart.
        ImGui::PushID(int(s));
        ImGui::TextUnformatted(propertyLabel(info).c_str());
        // A width of -1 fills the row, while -64 leaves room for the unit on the same line.
        ImGui::SetNextItemWidth(info.unit.empty() ? -1 : -64);
        // The buffer follows the document unless this field is being typed in, so an undo or a
        // refused value shows the real setting again.
        if (!ImGui::IsItemActive() && activeField_ != int(s)) buffer = shown;
        ui_->want(buffer);
        ImGui::InputText("##v", &buffer);
        if (ImGui::IsItemActivated()) activeField_ = int(s);
        // Leaving the field in whatever way ends the edit. The document's setters ignore an
        // unchanged value, so clicking in and out of a text leaves no undo step.
        if (ImGui::IsItemDeactivated()) {
            activeField_ = -1;
            store(buffer);
        }
        // Works on the last item drawn, so it must come before the unit label.
        drawComposition();
        if (!info.unit.empty()) {
            ImGui::SameLine();
            ImGui::TextDisabled("%s", KrString::Get("editor.unit." + info.unit).c_str());
        }
        ImGui::PopID();
    };
    if (settingsTab_ == SettingsTab::Song) {
        // The song file: its name and a browse button that imports the file beside the level.
        const PropertyInfo& file = reg.setting(S::SongFile);
        ImGui::TextUnformatted(propertyLabel(file).c_str());
        // A copy is enough: the field is read-only, and the name changes through BrowseSong.
        std::string name = doc_.data().songFilename;
        ui_->want(name);
        ImGui::SetNextItemWidth(-110);
        ImGui::InputText("##song", &name, ImGuiInputTextFlags_ReadOnly);
        ImGui::SameLine();
        if (ImGui::Button(KrString::Get("editor.browse").c_str(), ImVec2(-1, 0))) BrowseSong();
        // SetBpm may still refuse the number as unplayable; the document then keeps its tempo and
        // the field returns to it on the next frame.
        textRow(S::Bpm, [&](const std::string& t) { doc_.SetBpm(ValidatedFloat(reg.setting(S::Bpm), t, doc_.data().bpm)); });
        textRow(S::Offset, [&](const std::string& t) { doc_.SetOffset(ValidatedInt(reg.setting(S::Offset), t)); });
        textRow(S::Volume, [&](const std::string& t) { doc_.SetVolume(ValidatedInt(reg.setting(S::Volume), t)); });
        drawTapTempo();
    } else {
        // The member pointer must name a text that EditorDocument::Settings holds, or the edit
        // would be dropped.
        textRow(S::SongName, [&](const std::string& t) { doc_.SetText(&LevelData::song, t); });
        textRow(S::Artist, [&](const std::string& t) { doc_.SetText(&LevelData::artist, t); });
        textRow(S::Author, [&](const std::string& t) { doc_.SetText(&LevelData::author, t); });
    }
    ImGui::End();
}

// ================================================================== inspector

void scnEditor::drawInspector(double dt) {
    const ImGuiIO& io = ImGui::GetIO();
    // Events are kept as places in the document's list, which is how SetEventValue addresses them.
    std::vector<size_t> onFloor;
    for (size_t i = 0; i < doc_.data().levelEvents.size(); ++i)
        if (selected_ > 0 && doc_.data().levelEvents[i].floor == selected_) onFloor.push_back(i);
    // Each kind appears once, in the registry's order, however many events of it the floor has.
    std::vector<LevelEventType> kinds;
    for (const auto& info : EventRegistry::shared().levelEventsInfo())
        for (size_t i : onFloor)
            if (doc_.data().levelEvents[i].eventType == info->type && std::find(kinds.begin(), kinds.end(), info->type) == kinds.end())
                kinds.push_back(info->type);
    // The kind shown: the one chosen, else the first in the enumeration's order.
    if (std::find(kinds.begin(), kinds.end(), shownKind_) == kinds.end()) {
        // The kinds stand in registry order, so the lowest enumeration value has to be searched
        // for. With no events on the floor the shown kind stays None.
        shownKind_ = LevelEventType::None;
        for (LevelEventType k : kinds)
            if (shownKind_ == LevelEventType::None || int(k) < int(shownKind_)) shownKind_ = k;
    }
    // Floor 0 counts as a selection here, so the inspector opens on it and says that it has no
    // events.
    const bool wanted = selected_ >= 0 && !playMode();
    // Runs even when nothing is wanted, so t moves to 1 in the meantime and the inspector slides
    // in from the edge the next time it appears.
    const float hidden = slide(inspectorSlide_, wanted && inspectorShown_ && !permaHideInspector_, dt);
    const float width = kInspectorWidth, top = 64;
    // On a display 1280 wide, x goes from 960 when shown to 1280 when hidden.
    const float x = io.DisplaySize.x - width + width * hidden;
    if (!wanted) return;

    // The tabs, one per kind on the floor, stacked down the inspector's left edge.
    for (size_t k = 0; k < kinds.size(); ++k) {
        // Placed relative to x, the tabs travel with the panel and rest at the screen's edge when
        // it is hidden. The first two stand at y 72 and 140.
        ImGui::SetNextWindowPos(ImVec2(x - 52, top + 8 + kTabStep * float(k)));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(2, 2));
        ImGui::Begin(("##tab" + std::to_string(k)).c_str(), nullptr, kPanel | ImGuiWindowFlags_AlwaysAutoResize);
        const bool selectedTab = kinds[k] == shownKind_;
        const ImVec2 p = ImGui::GetCursorScreenPos();
        const float w = selectedTab ? 50 : 45;
        // The invisible button takes the clicks, and the tab is painted over it. Painting adds no
        // item, so the click and hover tests below still refer to this button.
        ImGui::InvisibleButton("##t", ImVec2(w, kTabHeight));
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddRectFilled(p, ImVec2(p.x + w, p.y + kTabHeight), IM_COL32(255, 255, 255, selectedTab ? 178 : 115), 6);
        drawKindIcon(dl, kinds[k], ImVec2(p.x + w / 2, p.y + kTabHeight / 2), 18, IM_COL32(27, 29, 51, selectedTab ? 255 : 153));
        if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) {
            // Another tab on an open inspector just switches the kind; a click on the shown tab,
            // or with the inspector closed, goes to the branch below.
            if (inspectorShown_ && !permaHideInspector_ && kinds[k] != shownKind_) shownKind_ = kinds[k];
            else {
                // The user opens or closes the inspector: it stays so until they change it.
                inspectorShown_ = permaHideInspector_;
                // The two flags end as opposites: an open inspector (true, false) becomes closed
                // (false, true), and the next click turns it back.
                permaHideInspector_ = !inspectorShown_;
                shownKind_ = kinds[k];
            }
        }
        // Removes all events of this kind on the floor; the path is remade only if something went.
        if (ImGui::IsItemClicked(ImGuiMouseButton_Right) && doc_.RemoveEvents(selected_, kinds[k])) RemakePath();
        // The text goes in as an argument because SetTooltip takes a format, in which a percent
        // sign in a translation would be misread.
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", KrString::Get("editor." + std::string(LevelEventTypeName(kinds[k]))).c_str());
        ImGui::End();
        ImGui::PopStyleVar();
    }
    if (hidden >= 1) return;

    ImGui::SetNextWindowPos(ImVec2(x, top));
    ImGui::SetNextWindowSize(ImVec2(width, 0));
    ImGui::Begin("##inspector", nullptr, kPanel | ImGuiWindowFlags_AlwaysAutoResize);
    if (kinds.empty()) {
        ImGui::TextDisabled("%s", KrString::Get("editor.inspector").c_str());
        ImGui::Separator();
        ImGui::TextWrapped("%s", KrString::Get("editor.dialog.noEventsOnTile").c_str());
        // ImGui needs an End for every Begin, on this early return as well.
        ImGui::End();
        return;
    }
    ImGui::PushFont(ui_->large());
    ImGui::TextUnformatted(KrString::Get("editor." + std::string(LevelEventTypeName(shownKind_))).c_str());
    ImGui::PopFont();
    ImGui::Separator();
    size_t index = 0;
    for (size_t i : onFloor)
        if (doc_.data().levelEvents[i].eventType == shownKind_) {
            // If the floor has several events of the kind, the first in the list is the one
            // edited, while the delete button below removes them all.
            index = i;
            break;
        }
    const LevelEvent& event = doc_.data().levelEvents[index];
    // An event without a definition has no rows, but can still be deleted. Setting a value neither
    // adds nor removes events, so the index holds for the rows that follow.
    if (event.info)
        for (const PropertyInfo& info : event.info->propertiesInfo) drawPropertyRow(index, info);
    ImGui::Spacing();
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.55f, 0.18f, 0.16f, 1));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.72f, 0.26f, 0.22f, 1));
    if (ImGui::Button(KrString::Get("editor.deleteEvent").c_str(), ImVec2(-1, 0)) && doc_.RemoveEvents(selected_, shownKind_))
        RemakePath();
    ImGui::PopStyleColor(2);
    ImGui::End();
}

void scnEditor::drawPropertyRow(size_t eventIndex, const PropertyInfo& info) {
    const LevelEvent& event = doc_.data().levelEvents[eventIndex];
    const PropertyValue* value = event.get(info.name);
    // A property the event does not carry gets no row. Returning before PushID keeps the id stack
    // balanced.
    if (!value) return;
    ImGui::PushID(info.name.c_str());
    ImGui::TextUnformatted(propertyLabel(info).c_str());
    switch (info.type) {
        case PropertyType::Bool:
        case PropertyType::Enum: {
            // One button per value, side by side across 250 points.
            std::vector<std::string> names;
            // The order matters: the place of a button is the value it sets, so \"True\" must be
            // number 1.
            if (info.type == PropertyType::Bool) names = {"False", "True"};
            else if (info.enumType)
                for (std::string_view n : info.enumType->values) names.emplace_back(n);
            const int current = info.type == PropertyType::Bool ? int(std::get<bool>(*value))
                                                                : std::get<EnumValue>(*value).value;
            // Whole-number division: three values get 83 each. An enumeration without values takes
            // the first branch, which avoids dividing by zero.
            const float w = names.empty() ? 250.f : float(250 / int(names.size()));
            for (size_t n = 0; n < names.size(); ++n) {
                if (n) ImGui::SameLine(0, 0);
                const bool on = int(n) == current;
                ImGui::PushStyleColor(ImGuiCol_Button, on ? ImVec4(0.95f, 0.76f, 0.3f, 1) : ImGui::GetStyle().Colors[ImGuiCol_Button]);
                ImGui::PushStyleColor(ImGuiCol_Text, on ? ImVec4(0.1f, 0.11f, 0.2f, 1) : ImGui::GetStyle().Colors[ImGuiCol_Text]);
                if (ImGui::Button(names[n].c_str(), ImVec2(w, 0))) {
                    PropertyValue v = info.type == PropertyType::Bool ? PropertyValue(n == 1) : PropertyValue(EnumValue{int(n)});
                    // Pressing the button already lit changes nothing: SetEventValue returns false
                    // for an equal value, so there is no undo step and no rebuild.
                    if (doc_.SetEventValue(eventIndex, info.name, v)) RemakePath();
                }
                ImGui::PopStyleColor(2);
            }
            break;
        }
        case PropertyType::Color: {
            // A colour is "rrggbb" or "rrggbbaa" text; the picker edits it.
            float rgba[4] = {1, 1, 1, 1};
            ColorFromText(std::get<std::string>(*value), rgba);
            if (ImGui::ColorEdit4("##c", rgba, ImGuiColorEditFlags_AlphaBar | ImGuiColorEditFlags_DisplayHex) &&
                ImGui::IsItemDeactivatedAfterEdit())
                doc_.SetEventValue(eventIndex, info.name, ColorToText(rgba));
            if (ImGui::IsItemDeactivatedAfterEdit()) doc_.SetEventValue(eventIndex, info.name, ColorToText(rgba));
            break;
        }
        default: {
            // Kept by property name, so events with a property of the same name share a buffer; it
            // is refilled from the shown event while no field of that event is active.
            std::string& buffer = eventFieldText_[info.name];
            // Settings rows put their own numbers in the same activeField_; starting at 1000 keeps
            // the two apart as long as those numbers stay below it.
            const int id = 1000 + int(eventIndex);
            if (activeField_ != id) buffer = PropertyValueText(*value);
            ui_->want(buffer);
            ImGui::SetNextItemWidth(info.unit.empty() ? -1 : -64);
            ImGui::InputText("##v", &buffer);
            if (ImGui::IsItemActivated()) activeField_ = id;
            if (ImGui::IsItemDeactivated()) {
                activeField_ = -1;
                // The text is turned into the property's own type before it is stored, because
                // SetEventValue refuses a value of another type.
                PropertyValue v = *value;
                if (info.type == PropertyType::Float) v = ValidatedFloat(info, buffer, std::get<float>(*value));
                else if (info.type == PropertyType::Int) v = ValidatedInt(info, buffer);
                else v = buffer;
                if (doc_.SetEventValue(eventIndex, info.name, v)) RemakePath();
            }
            // Must follow the text field directly, before the unit label becomes the last item.
            drawComposition();
            if (!info.unit.empty()) {
                ImGui::SameLine();
                ImGui::TextDisabled("%s", KrString::Get("editor.unit." + info.unit).c_str());
            }
        }
    }
    ImGui::PopID();
}

// ================================================================== event bar

void scnEditor::drawEventBar() {
    // Floor 0 gets no bar, since the document refuses events on it.
    if (selected_ <= 0 || playMode()) return;
    const ImGuiIO& io = ImGui::GetIO();
    const auto& kinds = EventRegistry::shared().levelEventsInfo();
    // The pivot (0, 1) pins the window's bottom left corner to that of the display, so its height
    // need not be known.
    ImGui::SetNextWindowPos(ImVec2(0, io.DisplaySize.y), ImGuiCond_Always, ImVec2(0, 1));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(5, 5));
    ImGui::Begin("##eventBar", nullptr, kPanel | ImGuiWindowFlags_AlwaysAutoResize);
    for (size_t d = 0; d < kinds.size(); ++d) {
        // The d-th button stands at d × 75 + 5.
        ImGui::SetCursorPosX(float(d) * 75 + 5);
        // Taken before the button is drawn, because drawing it moves the cursor; the icon and name
        // are then painted over the button from this corner.
        const ImVec2 p = ImGui::GetCursorScreenPos();
        const LevelEventType kind = kinds[d]->type;
        if (ImGui::Button(("##kind" + std::to_string(d)).c_str(), ImVec2(70, 56))) {
            AddEventAtSelected(kind);
            // The inspector opens on this kind. Should the floor have no such event after all,
            // drawInspector falls back to one it has.
            shownKind_ = kind;
            inspectorShown_ = true;
            permaHideInspector_ = false;
        }
        const bool hover = ImGui::IsItemHovered();
        drawKindIcon(ImGui::GetWindowDrawList(), kind, ImVec2(p.x + 35, p.y + 24), 18, ImGui::GetColorU32(ImGuiCol_Text));
        const std::string name = KrString::Get("editor." + kinds[d]->name);
        // CalcTextSize measures at full size, so the width is scaled like the text. A name 60 wide
        // becomes 45 and starts 12.5 from the left edge of the 70 wide button.
        const float tw = ImGui::CalcTextSize(name.c_str()).x * 0.75f;
        ImGui::GetWindowDrawList()->AddText(ui_->regular(), ui_->regular()->FontSize * 0.75f, ImVec2(p.x + 35 - tw / 2, p.y + 40),
                                            ImGui::GetColorU32(ImGuiCol_TextDisabled), name.c_str());
        if (hover) ImGui::SetTooltip("%s (%zu)", name.c_str(), d + 1);
        if (d + 1 < kinds.size()) ImGui::SameLine();
    }
    // Read before End, while the bar is still the current window.
    eventBarRight_ = ImGui::GetWindowPos().x + ImGui::GetWindowSize().x;
    ImGui::End();
    ImGui::PopStyleVar();
}

// ================================================================== the song file

void scnEditor::BrowseSong() {
    if (doc_.path().empty()) {
        // The song goes beside the level: the level needs a place first.
        popup_ = Popup::SaveBeforeImportingSounds;
        return;
    }
    KrEditorUtils::ShowFileSelectorForAudio(KrString::Get("editor.dialog.importSong"), KrEditorUtils::kNoSizeLimit,
                                            [editor = this](const std::optional<std::string>& name) {
                                                // The callback holds a bare pointer, so it first
                                                // checks that this editor is still the current one.
                                                // An empty optional changes nothing.
                                                if (scnEditor::instance() != editor || !name) return;
                                                if (editor->doc_.SetSongFilename(*name)) editor->ReloadSong();
                                            });
}

// Reads the state and rectangle of the last ImGui item, so it has to be called right after the
// text field it belongs to.
void scnEditor::drawComposition() {
    // Text an input method is still composing shows just under the field being typed in.
    if (!ImGui::IsItemActive() || ui_->composition().empty()) return;
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    // The foreground list is drawn over all windows, so the text is not clipped where it hangs
    // below its panel.
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    const ImVec2 size = ImGui::CalcTextSize(ui_->composition().c_str());
    const ImVec2 at(min.x + 6, max.y + 2);
    dl->AddRectFilled(ImVec2(at.x - 4, at.y - 2), ImVec2(at.x + size.x + 4, at.y + size.y + 2), IM_COL32(32, 36, 63, 240), 4);
    dl->AddText(at, IM_COL32(242, 193, 78, 255), ui_->composition().c_str());
    // The line along the bottom of the text marks it as not yet entered.
    dl->AddLine(ImVec2(at.x, at.y + size.y), ImVec2(at.x + size.x, at.y + size.y), IM_COL32(242, 193, 78, 255), 1);
}

}  // namespace Vorlo
