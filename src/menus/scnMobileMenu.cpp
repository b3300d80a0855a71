#include "menus/scnMobileMenu.h"

#include "base/GameConstants.h"
#include "base/KrConstants.h"
#include "core/LevelFlow.h"
#include "core/scrController.h"
#include "input/KrInput.h"
#include "menus/MenuArt.h"
#include "menus/ReplayList.h"
#include "menus/scrUIController.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render/ui_graphics.h"
#include "platform/time.h"
#include "progress/Persistence.h"
#include "text/KrString.h"

#include <algorithm>

namespace {

scnMobileMenu* g_menu = nullptr;

using Anchor = engine::RectTransform::Anchor;

const engine::Color kCell = engine::Color::hex(0x2a2f55);
const engine::Color kBossCell = engine::Color::hex(0x4b2f5e);
const engine::Color kMissingCell = engine::Color::hex(0x1b1e36);
const engine::Color kDarkText = engine::Color::hex(0x1b1d33);

// Layout on the 1280×720 canvas, y measured down from the top edge.
// Positions are element centres (centred() below).
constexpr float kRowTop = 172, kRowStep = 60, kLabelWidth = 200, kCellStep = 104, kCellWidth = 92, kCellHeight = 50;

// Anchored elements keep their anchor as pivot; the grid places centres instead.
template <class T> T& centred(T& c) {
    if (auto* rt = c.gameObject().template getComponent<engine::RectTransform>()) rt->pivot = {0.5f, 0.5f};
    return c;
}

std::string replaced(std::string text, std::string_view hole, std::string_view with) {
    for (size_t at = text.find(hole); at != std::string::npos; at = text.find(hole, at + with.size()))
        text.replace(at, hole.size(), with);
    return text;
}

std::string modeName(scnMobileMenu::Mode m) {
    switch (m) {
        case scnMobileMenu::Mode::SpeedTrial: return KrString::Get("levelSelect.SpeedTrial");
        case scnMobileMenu::Mode::Practice: return KrString::Get("levelSelect.mode.practice");
        default: return KrString::Get("levelSelect.mode.normal");
    }
}

}  // namespace

scnMobileMenu* scnMobileMenu::instance() { return g_menu; }

scnMobileMenu::scnMobileMenu() = default;
scnMobileMenu::~scnMobileMenu() = default;

void scnMobileMenu::onDestroy() {
    if (g_menu == this) g_menu = nullptr;
}

void scnMobileMenu::start() {
    g_menu = this;
    mode_ = GCS::speedTrialMode ? Mode::SpeedTrial : GCS::practiceMode ? Mode::Practice : Mode::Normal;
    build();
    const int saved = Persistence::GetSavedCurrentLevel();
    bool selected = saved >= 0 && Select(saved) && rows_[size_t(row_)][size_t(column_)].available;
    for (size_t r = 0; !selected && r < rows_.size(); ++r)
        for (const Cell& c : rows_[r])
            if (!selected && c.available) selected = Select(c.levelIndex);
    refresh();
    if (scrUIController* ui = scrUIController::instance()) ui->SetToBlack();
}

void scnMobileMenu::build() {
    engine::GameObject& root = MenuArt::canvas(scene(), "MenuCanvas", 0, &gameObject());
    centred(MenuArt::text(root, KrString::Get("levelSelect.heading"), Anchor::Top, {0, -58}, {1000, 64}, 46));
    engine::UIText& sub =
        centred(MenuArt::text(root, KrString::Get("levelSelect.subtitle"), Anchor::Top, {0, -104}, {1000, 36}, 22));
    sub.color = MenuArt::kDim;

    engine::Engine* e = engine::Engine::current();
    const float rowWidth = kLabelWidth + 7 * kCellStep;
    const float left = (1280 - rowWidth) / 2;
    for (int w = 0; w < GCNS::numOfWorlds; ++w) {
        const float y = -(kRowTop + float(w) * kRowStep);
        const std::string number = w < GCNS::numOfWorlds - 1 ? std::to_string(w + 1) : std::string("B");
        centred(MenuArt::text(root, replaced(KrString::Get("levelSelect.world"), "[number]", number), Anchor::TopLeft,
                              {left + kLabelWidth / 2, y}, {kLabelWidth, kCellHeight}, 26));
        const int first = GCNS::worldlevels[size_t(w)];
        const int end = w + 1 < GCNS::numOfWorlds ? GCNS::worldlevels[size_t(w + 1)] : int(GCNS::levelScenes.size());
        std::vector<Cell> row;
        for (int i = first; i < end; ++i) {
            Cell c;
            c.levelIndex = i;
            const std::string name(GCNS::levelScenes[size_t(i)]);
            c.available = e && e->hasScene(name);
            const float x = left + kLabelWidth + kCellStep / 2 + float(i - first) * kCellStep;
            c.box = &centred(MenuArt::box(root, "Cell " + name, Anchor::TopLeft, {x, y}, {kCellWidth, kCellHeight}, kCell, 10));
            c.label = &MenuArt::text(c.box->gameObject(), name, Anchor::Stretch, {}, {}, 24);
            c.label->gameObject().getComponent<engine::RectTransform>()->stretch();
            row.push_back(c);
        }
        rows_.push_back(std::move(row));
    }
    status_ = &centred(MenuArt::text(root, "", Anchor::Bottom, {0, 128}, {1200, 44}, 30));
    modeText_ = &centred(MenuArt::text(root, "", Anchor::Bottom, {0, 82}, {1200, 36}, 24));
    modeText_->color = MenuArt::kGold;
    engine::UIText& hint =
        centred(MenuArt::text(root, KrString::Get("levelSelect.hint"), Anchor::Bottom, {0, 40}, {1240, 30}, 18));
    hint.color = MenuArt::kDim;
    replays_ = std::make_unique<ReplayList>(root, watchReplay);
}

void scnMobileMenu::refresh() {
    for (size_t r = 0; r < rows_.size(); ++r)
        for (size_t c = 0; c < rows_[r].size(); ++c) {
            Cell& cell = rows_[r][c];
            const bool selected = int(r) == row_ && int(c) == column_;
            const bool boss = VorloBase::IsBossLevelName(GCNS::levelScenes[size_t(cell.levelIndex)]);
            cell.box->color = selected ? MenuArt::kGold : !cell.available ? kMissingCell : boss ? kBossCell : kCell;
            cell.box->outlineWidth = selected ? 0 : 2;
            cell.box->outlineColor = engine::Color::hex(0x3c4270);
            cell.label->color = selected ? kDarkText : cell.available ? MenuArt::kText : MenuArt::kDim;
        }
    if (rows_.empty()) return;
    const Cell& cell = rows_[size_t(row_)][size_t(column_)];
    const std::string name(GCNS::levelScenes[size_t(cell.levelIndex)]);
    bool hasTitle = false;
    std::string title = KrString::GetWithCheck(name + ".title", hasTitle);
    std::string line = name + "   " + (hasTitle ? title : KrString::Get(name + ".title"));
    if (!cell.available) line += "   ·   " + KrString::Get("levelSelect.comingSoon");
    status_->text = line;
    modeText_->text = replaced(KrString::Get("levelSelect.mode"), "[mode]", modeName(mode_));
}

void scnMobileMenu::Move(int rowStep, int columnStep) {
    if (rows_.empty()) return;
    const int rows = int(rows_.size());
    row_ = ((row_ + rowStep) % rows + rows) % rows;
    const int columns = int(rows_[size_t(row_)].size());
    column_ = std::clamp(column_ + columnStep, 0, columns - 1);
    refresh();
}

bool scnMobileMenu::Select(int levelIndex) {
    for (size_t r = 0; r < rows_.size(); ++r)
        for (size_t c = 0; c < rows_[r].size(); ++c)
            if (rows_[r][c].levelIndex == levelIndex) {
                row_ = int(r);
                column_ = int(c);
                refresh();
                return true;
            }
    return false;
}

int scnMobileMenu::selectedLevel() const {
    if (rows_.empty()) return -1;
    return rows_[size_t(row_)][size_t(column_)].levelIndex;
}

void scnMobileMenu::SetMode(Mode m) {
    mode_ = m;
    refresh();
}

bool scnMobileMenu::EnterSelected() {
    if (entered_ || rows_.empty()) return false;
    const Cell& cell = rows_[size_t(row_)][size_t(column_)];
    if (!cell.available) return false;
    entered_ = true;
    GCS::practiceMode = mode_ == Mode::Practice;
    LevelFlowState state;
    state.portalArguments = std::string(GCNS::levelScenes[size_t(cell.levelIndex)]);
    const int destination =
        mode_ == Mode::SpeedTrial ? PortalDestination::GoToLevelSpeedTrial : PortalDestination::GoToLevel;
    LevelFlow::Go(LevelFlow::Choose(destination, state));
    return true;
}

void scnMobileMenu::pointer() {
    const engine::Input* in = engine::Input::current();
    if (!in) return;
    // Hovering selects only once the player moves the pointer: a pointer that merely
    // rests over a cell when the menu opens must not take the selection from the last
    // level played.
    const engine::Vec2 mouse = in->mousePosition();
    const bool clicked = in->getMouseButtonDown(SDL_BUTTON_LEFT);
    if (!in->mouseMoved() && !clicked) return;
    for (size_t r = 0; r < rows_.size(); ++r)
        for (size_t c = 0; c < rows_[r].size(); ++c) {
            auto* rect = rows_[r][c].box->gameObject().getComponent<engine::RectTransform>();
            if (!rect || !rect->containsWindowPoint(mouse)) continue;
            if (int(r) != row_ || int(c) != column_) {
                row_ = int(r);
                column_ = int(c);
                refresh();
            }
            if (clicked) EnterSelected();
            return;
        }
}

void scnMobileMenu::update() {
    if (shownSince_ < 0) {
        shownSince_ = engine::Time::unscaledTime;
        if (scrUIController* ui = scrUIController::instance()) ui->FadeFromBlack(0.3f);
    }
    if (entered_) return;
    const engine::Input* in = engine::Input::current();
    if (replays_ && replays_->open()) {
        entered_ = replays_->Update();
        return;
    }
    if (in && in->getKeyDown(SDLK_r) && !rows_.empty()) {
        const std::string name(GCNS::levelScenes[size_t(rows_[size_t(row_)][size_t(column_)].levelIndex)]);
        bool hasTitle = false;
        const std::string title = KrString::GetWithCheck(name + ".title", hasTitle);
        replays_->Open(name, hasTitle ? name + "   " + title : name);
        return;
    }
    if (in) {
        if (KrInput::leftPress()) Move(0, -1);
        if (KrInput::rightPress()) Move(0, 1);
        if (KrInput::upPress()) Move(-1, 0);
        if (KrInput::downPress()) Move(1, 0);
        if (in->getKeyDown(SDLK_TAB)) SetMode(Mode((int(mode_) + 1) % 3));
        if (in->getKeyDown(SDLK_e) && !entered_) {
            // The level editor, through the wipe as every scene change.
            entered_ = true;
            GCS::practiceMode = false;
            LevelFlow::Go(LevelFlow::Choose(PortalDestination::EditorScene, LevelFlowState{}));
            return;
        }
        if (KrInput::confirmPressed()) EnterSelected();
        if (!entered_) pointer();
    }
    const bool autoplay = KrC::autoPlay() || scrController::autoplayFromCommandLine;
    if (autoplay && !entered_ && engine::Time::unscaledTime - shownSince_ >= kAutoplayEnterAfter) EnterSelected();
}
