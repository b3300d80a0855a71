/*
 * Shows the state of a main-row button through three writers of the same four colours: SetFocus
 * sets them at once, update pulses all but the fill while focused, and ShowAsSelected fades them
 * back from a flash. Since the last writer wins, each change of state first kills the colour
 * tweens, and the focused flag decides whether update may write. The frame's and label's positions
 * are animated separately and belong to SetFocus alone.
 */
#include "progress/PauseButton.h"

#include "progress/PauseMenu.h"
#include "progress/PauseMenuLook.h"

#include "platform/render/canvas.h"
#include "platform/render/ui_graphics.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>

using engine::Color;

// ================================================================ GeneralPauseButton

void GeneralPauseButton::Select() {
    // The index is the one the menu gave this element when it built its current list; outside a
    // menu the call does nothing.
    if (PauseMenu* m = menu()) m->Select(index);
}

// The search begins at the parent, so a PauseMenu on this very object is not considered.
PauseMenu* GeneralPauseButton::menu() const {
    for (engine::GameObject* o = gameObject().parent(); o; o = o->parent())
        if (auto* m = o->getComponent<PauseMenu>()) return m;
    return nullptr;
}

// Hidden elements are never hit, nor are those without a rectTransform.
bool GeneralPauseButton::containsWindowPoint(engine::Vec2 points) const {
    return rectTransform && gameObject().activeInHierarchy() && rectTransform->containsWindowPoint(points);
}

// ======================================================================= PauseButton

namespace {
const PauseMenuLook& defaultLook() {
    static const PauseMenuLook look;
    return look;
}
}  // namespace

const PauseMenuLook& PauseButton::look() const {
    PauseMenu* m = menu();
    return m ? m->look : defaultLook();
}

void PauseButton::start() {
    // SetFocus puts the frame back to this height and starts its rise from it.
    if (rectangleRT) initialY = rectangleRT->anchoredPosition.y;
}

Color PauseButton::fillColor() const { return fill ? fill->color : Color::clear(); }
Color PauseButton::labelColor() const { return label ? label->color : Color::clear(); }
// The first part stands for the whole icon, as setIcon gives every part the same colour.
Color PauseButton::iconColor() const { return icon.empty() ? Color::clear() : icon.front()->color; }
Color PauseButton::borderColor() const { return rectangle ? rectangle->outlineColor : Color::clear(); }

void PauseButton::setFill(Color c) {
    if (fill) fill->color = c;
}
void PauseButton::setLabel(Color c) {
    if (label) label->color = c;
}
void PauseButton::setIcon(Color c) {
    for (engine::UIImage* part : icon) part->color = c;
}
void PauseButton::setBorder(Color c) {
    if (rectangle) rectangle->outlineColor = c;
}

void PauseButton::stopColourAnimations() {
    for (auto& t : colourTweens_) t.kill();
}

void PauseButton::stopMoves() {
    for (auto& t : moves_) t.kill();
}

void PauseButton::update() {
    if (!focused) return;
    const PauseMenuLook& l = look();
    // Real time, so the pulse goes on while the game is paused.
    float t = std::clamp(std::sin(float(engine::Time::unscaledTime) * l.selectedButtonTintSpeed) * 0.6f + 0.5f, 0.f, 1.f);
    // The sine times 0.6 plus 0.5 runs from -0.1 to 1.1, so the clamp makes the pulse rest briefly
    // at both end colours; a sine of 0 gives the halfway mix.
    setLabel(Color::lerp(l.otherTintColor, l.selectedLabelColor, t));
    Color iconTint = Color::lerp(l.otherTintColor, l.selectedIconColor, t);
    setIcon(iconTint);
    setBorder(iconTint);
}

void PauseButton::SetFocus(bool focus) {
    const PauseMenuLook& l = look();
    // A fade left over from ShowAsSelected would otherwise overwrite the colours set below.
    stopColourAnimations();
    focused = focus;
    setLabel(focus ? l.selectedLabelColor : l.unselectedLabelColor);
    setIcon(focus ? l.selectedIconColor : l.unselectedIconColor);
    setFill(focus ? l.selectedFillColor : l.unselectedFillColor);
    setBorder(focus ? l.selectedIconColor : l.unselectedBorderColor);
    // Stopped before the positions are reset, so that a move cut off halfway leaves no offset
    // behind.
    stopMoves();
    if (rectangleRT) rectangleRT->anchoredPosition.y = initialY;
    if (label)
        if (auto* rt = label->gameObject().getComponent<engine::RectTransform>()) rt->anchoredPosition.y = kLabelY;
    if (!focus) return;

    // One rise and fall of the tile, and a smaller one of the label.
    auto bob = [&](engine::RectTransform* rt, float from, float distance) {
        // Two Yoyo loops run out and back, so the element ends at `from`.
        return engine::tween::fromTo(from, from + distance, l.animationTime,
                                     [rt](float y) { rt->anchoredPosition.y = y; }, "Linear", &gameObject())
            .setEase(l.animationEase)
            .setLoops(2, engine::LoopType::Yoyo)
            .setUnscaled();
    };
    // With an animationDistance of 8 the frame goes to initialY + 8, while the label goes the
    // other way by a quarter of that, from -48 to -50.
    if (rectangleRT) moves_[0] = bob(rectangleRT, initialY, l.animationDistance);
    if (label)
        if (auto* rt = label->gameObject().getComponent<engine::RectTransform>())
            moves_[1] = bob(rt, kLabelY, -l.animationDistance * 0.25f);
}

void PauseButton::ShowAsSelected() {
    const PauseMenuLook& l = look();
    // A second confirmation restarts the flash from white instead of competing with the first
    // fade.
    stopColourAnimations();
    focused = false;  // ends the pulse
    setLabel(Color::white());
    setIcon(Color::white());
    setBorder(Color::white());
    setFill(Color::lerp(l.selectedFillColor, Color::white(), 0.5f));

    // Takes a getter and setter pair, so one tween setup serves all four colours and each fade
    // begins from the colour on show.
    auto fadeTo = [&](Color (PauseButton::*get)() const, void (PauseButton::*set)(Color), Color to) {
        return engine::tween::to([this, get] { return (this->*get)(); }, [this, set](Color c) { (this->*set)(c); }, to,
                                 0.6, "OutExpo", &gameObject())
            .setDelay(0.05)
            .setUnscaled();
    };
    // The slots follow the order fill, label, icon, border. The targets match those of
    // SetFocus(true), but the pulse stays off until SetFocus(true) is called again.
    colourTweens_[0] = fadeTo(&PauseButton::fillColor, &PauseButton::setFill, l.selectedFillColor);
    colourTweens_[1] = fadeTo(&PauseButton::labelColor, &PauseButton::setLabel, l.selectedLabelColor);
    colourTweens_[2] = fadeTo(&PauseButton::iconColor, &PauseButton::setIcon, l.selectedIconColor);
    colourTweens_[3] = fadeTo(&PauseButton::borderColor, &PauseButton::setBorder, l.selectedIconColor);
}
