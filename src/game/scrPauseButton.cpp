/*
 * Draws the pause button and turns a click or a new touch on it into a pause. Each frame update
 * decides whether the button can be used, handles a tap, and sets the opacity through show. Hits
 * are tested by Contains against the press rule's square, not against the drawn image.
 */
#include "game/scrPauseButton.h"

#include "base/KrConstants.h"
#include "core/scrController.h"
#include "input/KrInput.h"
#include "menus/MenuArt.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/render/ui_graphics.h"

namespace {
using Anchor = engine::RectTransform::Anchor;
constexpr float kSize = 46, kMargin = 26;      // canvas units (the 1280 × 720 reference)
constexpr float kBarWidth = 7, kBarHeight = 20, kBarGap = 7;
const engine::Color kFrame = engine::Color::hex(0x0c0e1e);
}  // namespace

bool scrPauseButton::Contains(engine::Vec2 p) {
    engine::Host* host = engine::Host::current();
    if (!host) return false;
    const SDL_Point size = host->windowSize();
    // The press rule's square is measured from the bottom-left corner.
    return KrInput::IsScreenPointInsidePauseButton({p.x, float(size.y) - p.y}, size.x, size.y);
}

// Hiding only sets the opacity to 0; the object stays active, so update can bring it back. At rest
// the bars get 0.35 and the frame 0.35 * 0.6 = 0.21.
void scrPauseButton::show(bool on, bool hover) {
    shown_ = on;
    const float a = on ? (hover ? kHoverAlpha : kRestAlpha) : 0;
    if (frame) {
        frame->color = kFrame.withAlpha(a * 0.6f);
        frame->outlineColor = engine::Color::white().withAlpha(a * 0.7f);
    }
    for (engine::UIImage* b : bars) b->color = engine::Color::white().withAlpha(a);
}

void scrPauseButton::update() {
    scrController* c = controller();
    const engine::Input* in = engine::Input::current();
    if (!c || !in || c->paused || c->startHeld() || c->isLevelEditor() || !KrC::hud()) {
        show(false, false);
        return;
    }
    bool tapped = in->getMouseButtonDown(SDL_BUTTON_LEFT) && Contains(in->mousePosition());
    for (const engine::Touch& t : in->touches())
        if (t.phase == engine::TouchPhase::Began && Contains(t.position)) tapped = true;
    // If the toggle returns false, the button stays on screen.
    if (tapped && c->TogglePauseGame(false)) {
        show(false, false);
        return;
    }
    show(true, Contains(in->mousePosition()));
}

scrPauseButton& scrPauseButton::Create(engine::GameObject& canvas) {
    engine::GameObject& o = MenuArt::element(canvas, "PauseButton", Anchor::TopRight, {-kMargin, -kMargin}, {kSize, kSize});
    auto& button = o.addComponent<scrPauseButton>();
    auto& frame = o.addComponent<engine::UIImage>();
    frame.cornerRadius = 12;
    frame.outlineWidth = 1.5f;
    frame.raycastTarget = false;
    button.frame = &frame;
    // The bar centres lie at -7 and 7; with a width of 7 that leaves a gap of 7 between them.
    for (float x : {-(kBarGap + kBarWidth) / 2, (kBarGap + kBarWidth) / 2}) {
        engine::UIImage& bar = MenuArt::box(o, "Bar", Anchor::Center, {x, 0}, {kBarWidth, kBarHeight}, engine::Color::white(), 2);
        bar.raycastTarget = false;
        button.bars.push_back(&bar);
    }
    button.show(true, false);
    return button;
}
