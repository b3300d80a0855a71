/*
 * Shows a list of stored replays through a fixed set of row widgets. The constructor makes the
 * widgets once and leaves the panel hidden; Open loads the entries and resets the choice, and from
 * then on Update has to be called every frame to move it. refresh copies entries_ and selected_
 * into the rows. A start goes through WatchSelected, which asks the given callback before it
 * leaves the scene.
 */
#include "menus/ReplayList.h"

#include "base/GameConstants.h"
#include "core/LevelFlow.h"
#include "input/KrInput.h"
#include "menus/MenuArt.h"
#include "platform/input.h"
#include "platform/render/ui_graphics.h"
#include "text/KrString.h"
#include "text/Placeholders.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

using Anchor = engine::RectTransform::Anchor;

constexpr float kPanelWidth = 760, kRowHeight = 44, kRowTop = 150;

// "2026-12-25T12:00:00Z" as "2026-12-25  12:00" (UTC, as recorded).
std::string shownDate(const std::string& iso) {
    // The length test comes first so that index 10 and the five characters from 11 exist; a bare
    // "2026-12-25" comes back unchanged.
    if (iso.size() < 16 || iso[10] != 'T') return iso;
    return iso.substr(0, 10) + "  " + iso.substr(11, 5);
}

}  // namespace

ReplayList::ReplayList(engine::GameObject& canvas, Watch watch) : watch_(std::move(watch)) {
    engine::UIImage& back = MenuArt::box(canvas, "Replays", Anchor::Center, {0, 0}, {kPanelWidth, 560},
                                         engine::Color::hex(0x1b1e36), 16);
    back.outlineWidth = 2;
    back.outlineColor = MenuArt::kGold;
    panel_ = &back.gameObject();
    heading_ = &MenuArt::text(*panel_, "", Anchor::Top, {0, -44}, {kPanelWidth - 40, 48}, 32);
    heading_->color = MenuArt::kGold;
    for (size_t i = 0; i < kRowsShown; ++i) {
        const float y = -(kRowTop + float(i) * (kRowHeight + 6));
        engine::UIImage& row = MenuArt::box(*panel_, fmt::format("Replay {}", i), Anchor::Top, {0, y},
                                            {kPanelWidth - 60, kRowHeight}, engine::Color::hex(0x2a2f55), 8);
        engine::UIText& text = MenuArt::text(row.gameObject(), "", Anchor::Stretch, {}, {}, 24);
        text.gameObject().getComponent<engine::RectTransform>()->stretch();
        rowBoxes_.push_back(&row);
        rowTexts_.push_back(&text);
    }
    message_ = &MenuArt::text(*panel_, "", Anchor::Bottom, {0, 64}, {kPanelWidth - 40, 40}, 22);
    engine::UIText& hint = MenuArt::text(*panel_, KrString::Get("replays.hint"), Anchor::Bottom, {0, 26},
                                         {kPanelWidth - 40, 30}, 18);
    hint.color = MenuArt::kDim;
    panel_->setActive(false);
}

void ReplayList::Open(const std::string& level, const std::string& title) {
    entries_ = ReplayStore::List(level, ReplayStore::folder());
    // An index left from a longer list could lie past the end of this one.
    selected_ = 0;
    open_ = true;
    heading_->text = Filled(KrString::Get("replays.heading"), "[level]", title);
    message_->text = entries_.empty() ? KrString::Get("replays.none") : std::string();
    message_->color = MenuArt::kDim;
    panel_->setActive(true);
    refresh();
}

void ReplayList::Close() {
    open_ = false;
    panel_->setActive(false);
}

// With 8 rows and selected_ 9, first is 9 - 8 + 1 = 2: the rows show entries 2 to 9 and the chosen
// one is at the bottom. Rows past the last entry are switched off, which for an empty list is all
// of them.
void ReplayList::refresh() {
    // The window of rows keeps the chosen one in view.
    const size_t first = selected_ >= kRowsShown ? selected_ - kRowsShown + 1 : 0;
    for (size_t i = 0; i < kRowsShown; ++i) {
        const size_t at = first + i;
        const bool shown = at < entries_.size();
        rowBoxes_[i]->gameObject().setActive(shown);
        if (!shown) continue;
        const Replay& r = entries_[at].replay;
        const bool chosen = at == selected_;
        const std::string result = KrString::Get(r.won ? "replays.won" : "replays.failed");
        rowTexts_[i]->text = fmt::format("{}    {:.2f}%    {}", shownDate(r.date), r.accuracy * 100, result);
        rowBoxes_[i]->color = chosen ? MenuArt::kGold : engine::Color::hex(0x2a2f55);
        rowTexts_[i]->color = chosen ? engine::Color::hex(0x1b1d33) : r.won ? MenuArt::kText : MenuArt::kDim;
    }
}

bool ReplayList::Update() {
    const engine::Input* in = engine::Input::current();
    if (!open_ || !in) return false;
    if (in->getKeyDown(SDLK_ESCAPE) || in->getKeyDown(SDLK_r)) {
        Close();
        return false;
    }
    // An empty list must not get in here: size() - 1 would wrap round and % size() would divide by
    // zero. With five entries, Up from 0 goes to 4 and Down from 4 to 0.
    if (!entries_.empty()) {
        if (KrInput::upPress()) selected_ = selected_ > 0 ? selected_ - 1 : entries_.size() - 1;
        if (KrInput::downPress()) selected_ = (selected_ + 1) % entries_.size();
        refresh();
    }
    if (in->getKeyDown(SDLK_RETURN) || in->getKeyDown(SDLK_SPACE) || in->getKeyDown(SDLK_KP_ENTER))
        return WatchSelected();
    return false;
}

bool ReplayList::WatchSelected() {
    // Also covers Enter on an empty list, where selected_ and the size are both 0.
    if (selected_ >= entries_.size()) return false;
    const Replay& r = entries_[selected_].replay;
    LevelFlowState state;
    state.portalArguments = r.level;
    const Travel travel = LevelFlow::Choose(PortalDestination::GoToLevel, state);
    std::string error;
    // A missing callback counts as a refusal. The travel chosen above is only taken once the
    // replay is accepted; otherwise the list stays open with the message in red.
    if (!watch_ || !watch_(r, error)) {
        message_->text = KrString::Get("replays.changed");
        message_->color = MenuArt::kRed;
        return false;
    }
    LevelFlow::Go(travel);
    return true;
}
