/*
 * Adds a developer panel of clickable texts to the world menu and checks resolution requests.
 * Build() creates one text per entry and stores it with its action in a component on the panel,
 * whose update() finds the entry under a click or tap and runs it. Progress entries change the
 * saved progress and then reload the level select. The resolution entry goes through the menu,
 * while SetResolution() here accepts just the modes that the pause screen's hooks report.
 */
#include "menus/MenuDebugPanel.h"

#include "base/GameConstants.h"
#include "menus/MenuArt.h"
#include "menus/scnMobileMenu.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/ui_graphics.h"
#include "platform/scene.h"
#include "progress/PauseMenuScreen.h"
#include "progress/Persistence.h"

#include <functional>
#include <vector>

namespace {

using Anchor = engine::RectTransform::Anchor;

// Runs the action of the entry clicked or tapped.
class DebugPanelButtons : public engine::Component {
public:
    // The label doubles as the hit area: its rectangle decides whether a tap belongs to this
    // entry. The pointer does not own the label.
    struct Button {
        engine::UIText* label = nullptr;
        std::function<void()> action;
    };
    std::vector<Button> buttons;

    void update() override {
        const engine::Input* in = engine::Input::current();
        if (!in) return;
        // Mouse presses and new touches are gathered in one list, so both take the same hit test.
        // Touches in other phases are skipped, so holding a finger down does not repeat the
        // action.
        std::vector<engine::Vec2> taps;
        if (in->getMouseButtonDown(SDL_BUTTON_LEFT)) taps.push_back(in->mousePosition());
        for (const engine::Touch& t : in->touches())
            if (t.phase == engine::TouchPhase::Began) taps.push_back(t.position);
        for (const engine::Vec2 at : taps)
            for (Button& b : buttons)
                if (auto* r = b.label->gameObject().getComponent<engine::RectTransform>(); r && r->containsWindowPoint(at)) {
                    // One action per frame, then out: the action may ask for a scene reload, and a
                    // click that also arrives as a touch must not run it twice.
                    b.action();
                    return;
                }
    }
};

void reloadLevelSelect() {
    if (engine::Engine* e = engine::Engine::current()) e->loadScene(GCNS::sceneLevelSelect);
}

}  // namespace

namespace MenuDebugPanel {

bool SetResolution(const std::string& text) {
    // Only a mode the display offers: any other pair would ask the display for a
    // full-screen mode it may not have.
    const std::optional<PauseScreenMode> asked = ParseWindowResolution(text);
    PauseMenuScreen& screen = PauseMenuScreen::get();
    // Without the hooks, or when the text does not parse, the request ends in the warning below. A
    // requested rate of 0 matches any rate, so the first mode of that size is taken; otherwise the
    // rate must match as well. The display's own mode is passed on, not the parsed one.
    if (asked && screen.modes && screen.setResolution)
        for (const PauseScreenMode& m : screen.modes())
            if (m.width == asked->width && m.height == asked->height &&
                (asked->refreshRate == 0 || m.refreshRate == asked->refreshRate))
                return screen.setResolution(m, true);
    engine::log::warningf("Resolution '{}' refused: not one of the display's modes", text);
    return false;
}

engine::GameObject& Build(engine::GameObject& canvas, scnMobileMenu& menu, engine::UIText*& resolutionLabel) {
    // Under the pause button, clear of the controller's debug texts at the top left.
    engine::UIImage& back = MenuArt::box(canvas, "DebugPanel", Anchor::TopRight, {-16, -90}, {300, 236},
                                         engine::Color::hex(0x202538).withAlpha(0.9f), 10);
    // With the pivot at the top right, the position is that of the panel's corner: 16 in from the
    // right and 90 down.
    back.gameObject().getComponent<engine::RectTransform>()->pivot = {1, 1};
    engine::GameObject& panel = back.gameObject();
    auto& buttons = panel.addComponent<DebugPanelButtons>();
    auto entry = [&](const std::string& label, float y, std::function<void()> action) -> engine::UIText& {
        engine::UIText& t = MenuArt::text(panel, label, Anchor::TopLeft, {16, y}, {268, 30}, 20,
                                          engine::TextAnchor::MiddleLeft);
        // The pivot at the top left makes y the top edge of the entry. Entries are 34 apart and 30
        // high, so the last, at -182, ends 212 down in a panel 236 high.
        t.gameObject().getComponent<engine::RectTransform>()->pivot = {0, 1};
        buttons.buttons.push_back({&t, std::move(action)});
        return t;
    };
    // The comma runs the progress change first, so the level select reloads with it already made.
    entry("Complete first 5", -12, [] { Persistence::CompleteFirst5(), reloadLevelSelect(); });
    entry("Complete main", -46, [] { Persistence::CompleteAllMainLevels(), reloadLevelSelect(); });
    entry("Unlock bonus", -80, [] { Persistence::CompleteAllMainLevelsAndSpeedTrials(), reloadLevelSelect(); });
    entry("Complete 100%", -114, [] { Persistence::Complete100(), reloadLevelSelect(); });
    entry("Start benchmark", -148, [&menu] {
        // Set before entering the portal and taken back if that fails, so a refused start does not
        // leave benchmark mode on.
        GCS::turnOnBenchmarkMode = true;
        if (!menu.EnterPortal(0, true)) GCS::turnOnBenchmarkMode = false;
    });
    // The resolution: a click steps to the display's next mode.
    const PauseScreenMode now = PauseMenuScreen::get().current ? PauseMenuScreen::get().current() : PauseScreenMode{};
    // The action holds references to the menu and to the caller's label pointer, so both must
    // outlive the panel.
    resolutionLabel = &entry(FormatWindowResolution(now), -182, [&menu, &resolutionLabel] {
        PauseMenuScreen& screen = PauseMenuScreen::get();
        if (!screen.modes || !screen.current) return;
        const std::vector<PauseScreenMode> modes = screen.modes();
        if (modes.empty()) return;
        const PauseScreenMode cur = screen.current();
        size_t next = 0;
        for (size_t i = 0; i < modes.size(); ++i)
            if (modes[i].width == cur.width && modes[i].height == cur.height) next = (i + 1) % modes.size();
        const std::string text = FormatWindowResolution(modes[next]);
        // The label changes only when the mode was accepted, so it does not show a refused one.
        if (menu.SetResolution(text) && resolutionLabel) resolutionLabel->text = text;
    });
    resolutionLabel->color = MenuArt::kText;
    return panel;
}

}  // namespace MenuDebugPanel
