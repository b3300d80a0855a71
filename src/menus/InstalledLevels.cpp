/*
 * Builds the installed-levels scene and turns key presses into choosing, opening and deleting.
 * BuildInstalledLevels creates the widgets and hands them to the component along with the
 * services; start() then loads the list, and update() reads the keys once per frame. selected_
 * indexes levels_, not the visible rows, and refresh() maps the one onto the other. Two flags
 * steer the input: asking_ marks a delete waiting for its second press, and left_ stops input once
 * the scene is being left.
 */
#include "menus/InstalledLevels.h"

#include "base/GameConstants.h"
#include "core/LevelFlow.h"
#include "input/KrInput.h"
#include "menus/MenuArt.h"
#include "menus/ReplayList.h"
#include "platform/input.h"
#include "platform/render/ui_graphics.h"
#include "platform/scene.h"
#include "text/KrString.h"
#include "text/Placeholders.h"

#include <fmt/format.h>

#include <cmath>

namespace {

using Anchor = engine::RectTransform::Anchor;

// Rows are placed by kRowTop plus a pitch of kRowHeight + 8, so 58 units from one row to the next.
constexpr float kPanelWidth = 1000, kRowHeight = 50, kRowTop = 150;
const engine::Color kRow = engine::Color::hex(0x2a2f55);

}  // namespace

// Rounds to whole seconds before splitting, so 59.6 becomes 60 and shows as "1:00", not "0:60".
// Negative lengths count as 0, and minutes are not folded into hours: 3725 gives "62:05".
std::string scnInstalledLevels::LengthText(double seconds) {
    const long s = std::lround(std::max(0.0, seconds));
    return fmt::format("{}:{:02d}", s / 60, int(s % 60));
}

void scnInstalledLevels::start() { reload(); }

// Also runs after a delete, when selected_ may point past the end: with five levels and index 4
// chosen, removing one leaves four and the choice moves to index 3. An empty list puts it at 0. A
// missing list service counts as no levels.
void scnInstalledLevels::reload() {
    levels_ = services.list ? services.list() : std::vector<InstalledLevel>{};
    if (selected_ >= levels_.size()) selected_ = levels_.empty() ? 0 : levels_.size() - 1;
    say(levels_.empty() ? KrString::Get("installed.none") : std::string(), false);
    refresh();
}

void scnInstalledLevels::say(const std::string& text, bool warning) {
    if (!message) return;
    message->text = text;
    message->color = warning ? MenuArt::kRed : MenuArt::kDim;
}

void scnInstalledLevels::refresh() {
    // The window starts at the top until the choice passes the last row, then scrolls just enough
    // to keep it at the bottom: with 8 rows and index 9 chosen, first is 2 and the rows show 2 to
    // 9.
    const size_t first = selected_ >= kRowsShown ? selected_ - kRowsShown + 1 : 0;
    for (size_t i = 0; i < rowBoxes.size(); ++i) {
        const size_t at = first + i;
        const bool shown = at < levels_.size();
        // Rows past the end of the list are hidden, which also clears rows left over from a longer
        // list.
        rowBoxes[i]->gameObject().setActive(shown);
        if (!shown) continue;
        const InstalledLevel& l = levels_[at];
        const bool chosen = at == selected_;
        std::string line = l.title.empty() ? l.name : l.title;
        if (!l.artist.empty()) line += "  —  " + l.artist;
        if (!l.author.empty()) line += "    " + Filled(KrString::Get("installed.by"), "[author]", l.author);
        line += "    " + LengthText(l.seconds);
        line += "    " + Filled(KrString::Get("installed.difficulty"), "[score]", fmt::format("{:.1f}", l.difficulty));
        rowTexts[i]->text = line;
        rowBoxes[i]->color = chosen ? MenuArt::kGold : kRow;
        rowTexts[i]->color = chosen ? engine::Color::hex(0x1b1d33) : MenuArt::kText;
    }
}

void scnInstalledLevels::act(InstalledLevelsServices::Open how) {
    // With an empty list selected_ is 0 and equals the size, so this test covers that case too.
    if (selected_ >= levels_.size() || !services.open) return;
    std::string error;
    if (services.open(levels_[selected_], how, error)) {
        // update() returns early from now on, so no second key can act while the scene is being
        // left. A failed open leaves the flag unset and the list usable.
        left_ = true;
        return;
    }
    say(Filled(KrString::Get("installed.cannotOpen"), "[error]", error), true);
}

void scnInstalledLevels::deleteSelected() {
    if (selected_ >= levels_.size()) return;
    // Copied, because reload() replaces levels_ while the title is still needed for the last
    // message.
    const InstalledLevel l = levels_[selected_];
    const std::string title = l.title.empty() ? l.name : l.title;
    // The first call just asks and returns; the second, with asking_ set, goes on to remove.
    if (!asking_) {
        asking_ = true;
        say(Filled(KrString::Get("installed.confirmDelete"), "[title]", title), true);
        return;
    }
    asking_ = false;
    std::string error;
    if (!services.remove || !services.remove(l, error)) {
        say(Filled(KrString::Get("installed.cannotDelete"), "[error]", error), true);
        return;
    }
    reload();
    // Must follow reload(), which writes the message line itself and would wipe this text.
    say(Filled(KrString::Get("installed.deleted"), "[title]", title), false);
}

void scnInstalledLevels::update() {
    const engine::Input* in = engine::Input::current();
    if (!in || left_) return;
    const bool deleteKey = in->getKeyDown(SDLK_DELETE);
    if (asking_ && !deleteKey && !in->keysDown().empty()) {
        // Any other key keeps the level.
        asking_ = false;
        // Clears the question and returns, so the key that cancels does nothing else: Escape here
        // withdraws the question without leaving the scene.
        say(std::string(), false);
        return;
    }
    if (KrInput::backPressed()) {
        left_ = true;
        LevelFlow::Go(Travel{TravelHow::Wipe, std::string(GCNS::sceneLevelSelect)});
        return;
    }
    // The wrapping below needs at least one level: size() - 1 would underflow and % would divide
    // by zero.
    if (levels_.empty()) return;
    // Both directions wrap: with five levels, Up from 0 goes to 4 and Down from 4 goes to 0.
    if (KrInput::upPress()) selected_ = selected_ > 0 ? selected_ - 1 : levels_.size() - 1;
    if (KrInput::downPress()) selected_ = (selected_ + 1) % levels_.size();
    refresh();
    if (deleteKey) deleteSelected();
    else if (in->getKeyDown(SDLK_p)) act(InstalledLevelsServices::Open::Practise);
    else if (in->getKeyDown(SDLK_e)) act(InstalledLevelsServices::Open::Edit);
    else if (KrInput::confirmPressed()) act(InstalledLevelsServices::Open::Play);
}

void BuildInstalledLevels(engine::Scene& scene, InstalledLevelsServices services) {
    MenuArt::camera(scene, MenuArt::kBackground);
    engine::GameObject& canvas = MenuArt::canvas(scene, "Canvas");
    engine::UIText& heading =
        MenuArt::text(canvas, KrString::Get("installed.heading"), Anchor::Top, {0, -60}, {kPanelWidth, 64}, 44);
    heading.color = MenuArt::kText;
    auto& list = scene.createObject("InstalledLevels").addComponent<scnInstalledLevels>();
    // start() calls services.list and fills the rows, so the services, rows and message must be in
    // place before it runs.
    list.services = std::move(services);
    for (size_t i = 0; i < scnInstalledLevels::kRowsShown; ++i) {
        const float y = -(kRowTop + float(i) * (kRowHeight + 8));
        engine::UIImage& row = MenuArt::box(canvas, fmt::format("Level {}", i), Anchor::Top, {0, y},
                                            {kPanelWidth, kRowHeight}, kRow, 8);
        engine::UIText& text = MenuArt::text(row.gameObject(), "", Anchor::Stretch, {}, {}, 22);
        text.gameObject().getComponent<engine::RectTransform>()->stretch();
        row.gameObject().setActive(false);
        // The box and text of a row share one index in the two vectors; refresh() loops over the
        // boxes and relies on that.
        list.rowBoxes.push_back(&row);
        list.rowTexts.push_back(&text);
    }
    list.message = &MenuArt::text(canvas, "", Anchor::Bottom, {0, 90}, {kPanelWidth, 40}, 24);
    engine::UIText& hint =
        MenuArt::text(canvas, KrString::Get("installed.hint"), Anchor::Bottom, {0, 40}, {kPanelWidth + 100, 30}, 18);
    hint.color = MenuArt::kDim;
}
