/*
 * Runs the overlay that lists one world's levels and starts travel to the chosen one. The
 * constructor builds the fixed widgets once and hides them; Open() rebuilds the cells for a world
 * and shows the panel, and Update() must then be called every frame to read the keys. Move() and
 * ChangeMode() alter selected_ and mode_ and call refresh(), which redraws from that state. While
 * the replay list is open it gets the input in place of the panel. Once travel has begun, entered_
 * blocks further input until the next Open().
 */
#include "menus/LevelListPanel.h"

#include "base/GameConstants.h"
#include "core/LevelFlow.h"
#include "core/VorloBase.h"
#include "core/WorldEntry.h"
#include "input/KrInput.h"
#include "menus/InstalledLevels.h"
#include "menus/MenuArt.h"
#include "menus/ReplayList.h"
#include "menus/WorldRules.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render/ui_graphics.h"
#include "text/KrString.h"
#include "text/Placeholders.h"

#include <algorithm>

namespace {

using Anchor = engine::RectTransform::Anchor;

const engine::Color kCell = engine::Color::hex(0x2a2f55);
const engine::Color kBossCell = engine::Color::hex(0x4b2f5e);
const engine::Color kMissingCell = engine::Color::hex(0x1b1e36);
const engine::Color kDarkText = engine::Color::hex(0x1b1d33);
// Cells are 100 wide at a step of 112, so a row of eight takes 7 * 112 + 100 = 884 and still fits
// the width of 900; a ninth would not.
constexpr float kWidth = 900, kHeight = 380, kCellStep = 112, kCellWidth = 100, kCellHeight = 58;

// Moves the pivot to the middle, so that a cell's position means its centre, as the row layout in
// Open() assumes. Returns its argument so it can wrap the call that creates the box.
template <class T> T& centred(T& c) {
    if (auto* rt = c.gameObject().template getComponent<engine::RectTransform>()) rt->pivot = {0.5f, 0.5f};
    return c;
}

std::string modeName(LevelListPanel::Mode m) {
    switch (m) {
        case LevelListPanel::Mode::SpeedTrial: return KrString::Get("levelSelect.SpeedTrial");
        case LevelListPanel::Mode::Practice: return KrString::Get("levelSelect.mode.practice");
        // Normal, and any value not named above, reads as the normal mode.
        default: return KrString::Get("levelSelect.mode.normal");
    }
}

}  // namespace

LevelListPanel::LevelListPanel(engine::GameObject& owner, Watch watch) {
    engine::GameObject& canvas = MenuArt::canvas(owner.scene(), "LevelListCanvas", 500, &owner);
    // The map stays in sight, darkened behind the panel.
    engine::GameObject& shade = MenuArt::element(canvas, "Shade", Anchor::Stretch, {}, {});
    // Stretched over the canvas, so it darkens everything behind the panel. The panel is its
    // child, which lets shade_ show and hide both together.
    shade.getComponent<engine::RectTransform>()->stretch();
    shade.addComponent<engine::UIImage>().color = engine::Color::black().withAlpha(0.55f);
    engine::UIImage& back = MenuArt::box(shade, "Level list", Anchor::Center, {0, 0}, {kWidth, kHeight},
                                         engine::Color::hex(0x14172e), 18);
    back.outlineWidth = 2;
    back.outlineColor = MenuArt::kGold;
    panel_ = &back.gameObject();
    shade_ = &shade;
    heading_ = &MenuArt::text(*panel_, "", Anchor::Top, {0, -46}, {kWidth - 40, 52}, 36);
    heading_->color = MenuArt::kGold;
    status_ = &MenuArt::text(*panel_, "", Anchor::Center, {0, -44}, {kWidth - 40, 40}, 26);
    modeText_ = &MenuArt::text(*panel_, "", Anchor::Center, {0, -92}, {kWidth - 40, 36}, 24);
    modeText_->color = MenuArt::kGold;
    engine::UIText& hint = MenuArt::text(*panel_, KrString::Get("levelList.hint"), Anchor::Bottom, {0, 30},
                                         {kWidth - 40, 30}, 18);
    hint.color = MenuArt::kDim;
    // The replay list is given the canvas rather than the shade, and Close() closes it separately.
    replays_ = std::make_unique<ReplayList>(canvas, std::move(watch));
    shade_->setActive(false);
}

LevelListPanel::~LevelListPanel() = default;

void LevelListPanel::Open(int world, bool speedTrials) {
    // An index out of range is moved to the nearest world, so the table lookups below stay in
    // bounds.
    world = std::clamp(world, 0, GCNS::numOfWorlds - 1);
    world_ = world;
    speedTrials_ = speedTrials;
    // The cells of the previous Open() are still there, since Close() just hides the panel.
    // Destroy their boxes before dropping the pointers; the labels were created under the boxes.
    for (Cell& c : cells_)
        if (c.box) c.box->gameObject().scene().destroy(c.box->gameObject());
    cells_.clear();
    engine::Engine* e = engine::Engine::current();
    const int first = GCNS::worldlevels[size_t(world)];
    // A world's levels run up to the start of the next world. The last world has no next entry, so
    // its range ends with the scene list.
    const int end = world + 1 < GCNS::numOfWorlds ? GCNS::worldlevels[size_t(world + 1)] : int(GCNS::levelScenes.size());
    // Centres the row on x = 0: seven levels span six steps of 112, so the cells run from -336 to
    // 336.
    const float left = -float(end - first - 1) * kCellStep / 2;
    for (int i = first; i < end; ++i) {
        Cell c;
        c.levelIndex = i;
        const std::string name(GCNS::levelScenes[size_t(i)]);
        // Without a running engine every level counts as missing.
        c.available = e && e->hasScene(name);
        c.box = &centred(MenuArt::box(*panel_, "Cell " + name, Anchor::Center, {left + float(i - first) * kCellStep, 40},
                                      {kCellWidth, kCellHeight}, kCell, 10));
        c.label = &MenuArt::text(c.box->gameObject(), name, Anchor::Stretch, {}, {}, 26);
        c.label->gameObject().getComponent<engine::RectTransform>()->stretch();
        cells_.push_back(c);
    }
    heading_->text = WorldRules::WorldNameText(world);
    selected_ = 0;
    // The mode is kept from the last time the panel was open, unless it was the speed trial and
    // this world does not offer it.
    if (mode_ == Mode::SpeedTrial && !speedTrials_) mode_ = Mode::Normal;
    shade_->setActive(true);
    open_ = true;
    entered_ = false;
    refresh();
}

void LevelListPanel::Close() {
    if (replays_ && replays_->open()) replays_->Close();
    shade_->setActive(false);
    open_ = false;
}

void LevelListPanel::refresh() {
    for (size_t i = 0; i < cells_.size(); ++i) {
        Cell& cell = cells_[i];
        const bool selected = int(i) == selected_;
        const bool boss = VorloBase::IsBossLevelName(GCNS::levelScenes[size_t(cell.levelIndex)]);
        // The choice overrides the other states, and a missing level overrides the boss colour, so
        // a missing boss level looks like any other missing one.
        cell.box->color = selected ? MenuArt::kGold : !cell.available ? kMissingCell : boss ? kBossCell : kCell;
        cell.box->outlineWidth = selected ? 0 : 2;
        cell.box->outlineColor = engine::Color::hex(0x3c4270);
        cell.label->color = selected ? kDarkText : cell.available ? MenuArt::kText : MenuArt::kDim;
    }
    // A world without levels has nothing selected, and indexing cells_ below would be out of
    // bounds.
    if (cells_.empty()) return;
    const Cell& cell = cells_[size_t(selected_)];
    const std::string name(GCNS::levelScenes[size_t(cell.levelIndex)]);
    bool hasTitle = false;
    // A level without a title in the texts is shown by its scene name alone.
    const std::string title = KrString::GetWithCheck(name + ".title", hasTitle);
    std::string line = hasTitle ? name + "   " + title : name;
    if (!cell.available) line += "   ·   " + KrString::Get("levelSelect.comingSoon");
    status_->text = line;
    modeText_->text = Filled(KrString::Get("levelSelect.mode"), "[mode]", modeName(mode_));
}

void LevelListPanel::Move(int step) {
    if (cells_.empty()) return;
    // Stops at both ends of the row, unlike ChangeMode(), which wraps.
    selected_ = std::clamp(selected_ + step, 0, int(cells_.size()) - 1);
    refresh();
}

void LevelListPanel::ChangeMode(int step) {
    const int modes = speedTrials_ ? 3 : 2;
    // Without speed trials the modes are Normal and Practice.
    int m = int(mode_);
    // Practice has enum value 2, but with two modes it must be position 1 for the modulo to work;
    // the last step maps the position back.
    if (!speedTrials_) m = m == int(Mode::Practice) ? 1 : 0;
    // In C++ the remainder of a negative number is negative, hence the added modes: from Normal
    // with step -1 and three modes, -1 becomes 2, Practice. With two modes it becomes 1, which is
    // Practice as well.
    m = ((m + step) % modes + modes) % modes;
    mode_ = speedTrials_ ? Mode(m) : (m == 1 ? Mode::Practice : Mode::Normal);
    refresh();
}

bool LevelListPanel::EnterSelected() {
    if (!open_ || entered_ || cells_.empty()) return false;
    const Cell& cell = cells_[size_t(selected_)];
    if (!cell.available) return false;
    // Set before travel starts, so a second confirm is turned away at the top.
    entered_ = true;
    // Written for every mode, so that a flag left from an earlier practice run does not carry
    // over. Practice uses the same destination as normal play and differs in this flag.
    GCS::practiceMode = mode_ == Mode::Practice;
    LevelFlowState state;
    state.portalArguments = std::string(GCNS::levelScenes[size_t(cell.levelIndex)]);
    const int destination = mode_ == Mode::SpeedTrial ? PortalDestination::GoToLevelSpeedTrial : PortalDestination::GoToLevel;
    LevelFlow::Go(LevelFlow::Choose(destination, state));
    return true;
}

bool LevelListPanel::Update() {
    // Returns true on each call after travel has begun, and false for a panel that was closed by
    // key.
    if (!open_ || entered_) return entered_;
    const engine::Input* in = engine::Input::current();
    // The open replay list uses up the frame, so the same Escape cannot close both it and the
    // panel. Its result goes into entered_, so a true result locks the panel too.
    if (replays_ && replays_->open()) {
        entered_ = replays_->Update();
        return entered_;
    }
    if (!in) return false;
    if (KrInput::cancelPressed() || in->getKeyDown(SDLK_TAB)) {
        Close();
        return true;
    }
    if (in->getKeyDown(SDLK_r) && !cells_.empty()) {
        const std::string name(GCNS::levelScenes[size_t(cells_[size_t(selected_)].levelIndex)]);
        bool hasTitle = false;
        const std::string title = KrString::GetWithCheck(name + ".title", hasTitle);
        replays_->Open(name, hasTitle ? name + "   " + title : name);
        // Returns at once so that no other key of this frame moves the choice behind the replay
        // list.
        return false;
    }
    if (in->getKeyDown(SDLK_l)) {
        // The levels installed from packs have a list of their own.
        entered_ = true;
        LevelFlow::Go(Travel{TravelHow::Wipe, scnInstalledLevels::kSceneName});
        return true;
    }
    if (KrInput::leftPress()) Move(-1);
    if (KrInput::rightPress()) Move(1);
    if (KrInput::upPress()) ChangeMode(-1);
    if (KrInput::downPress()) ChangeMode(1);
    // Checked after the movement keys, so a confirm in the same frame enters the level just moved
    // to.
    if (KrInput::confirmPressed()) return EnterSelected();
    return false;
}
