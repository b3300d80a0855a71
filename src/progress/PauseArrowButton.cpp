/*
 * Draws the focus and the value-change feedback of a settings entry and answers hit tests on its
 * arrows. The menu calls SetFocus as the selection moves, and PlayArrowAnimation then works on an
 * arrow that SetFocus has made visible. Both start from a known resting state, killing the earlier
 * tween first, so quick repeated input cannot add up to a growing scale.
 */
#include "progress/PauseArrowButton.h"

#include "progress/PauseMenu.h"
#include "progress/PauseMenuLook.h"

#include "platform/render/canvas.h"
#include "platform/render/ui_graphics.h"

#include <algorithm>

namespace {

// Falls back to the arrow's own rectangle when it has no child or its first child has no
// RectTransform; null only if neither has one.
engine::RectTransform* arrowImage(engine::GameObject* arrow) {
    if (!arrow) return nullptr;
    // The arrow's drawn part is its first child; the arrow object itself is the hit area.
    if (!arrow->children().empty())
        if (auto* rt = arrow->children().front()->getComponent<engine::RectTransform>()) return rt;
    return arrow->getComponent<engine::RectTransform>();
}

// An arrow hidden by SetFocus is inactive and so never hit, even when the point lies inside its
// rectangle.
bool arrowContains(engine::GameObject* arrow, engine::Vec2 points) {
    if (!arrow || !arrow->activeInHierarchy()) return false;
    auto* rt = arrow->getComponent<engine::RectTransform>();
    return rt && rt->containsWindowPoint(points);
}

}  // namespace

// The directly set menu wins over the walk up the parents. The fallback is static because a
// reference to it is returned.
const PauseMenuLook& PauseArrowButton::look() const {
    static const PauseMenuLook fallback;
    if (pauseMenu) return pauseMenu->look;
    PauseMenu* m = menu();
    return m ? m->look : fallback;
}

void PauseArrowButton::start() {
    // Only the left arrow is measured; PlayArrowAnimation uses this size for both sides.
    if (auto* rt = arrowImage(leftArrow)) buttonImageStartSize = rt->sizeDelta;
}

bool PauseArrowButton::excludes(Platform platform) const {
    return std::find(excludePlatforms.begin(), excludePlatforms.end(), platform) != excludePlatforms.end();
}

void PauseArrowButton::SetFocus(bool focus) {
    const PauseMenuLook& l = look();
    engine::Color text = focus ? l.selectedLabelColor : l.unselectedLabelColor;
    if (label) label->color = text;
    if (valueLabel) valueLabel->color = text;
    if (rectangle) rectangle->outlineColor = focus ? l.selectedLabelColor : l.unselectedBorderColor;
    if (fill) fill->color = focus ? l.selectedFillColor.withAlpha(0.22f) : l.unselectedFillColor;
    if (leftArrow) leftArrow->setActive(focus && arrows);
    if (rightArrow) rightArrow->setActive(focus && arrows);

    // Killed before the scale is reset, or a running swell would write its own scale over it on
    // its next step.
    swell_.kill();
    gameObject().localScale = {1, 1};
    if (!focus) return;
    engine::GameObject* self = &gameObject();
    swell_ = engine::tween::fromTo(1.f, 1.02f, l.animationTime, [self](float s) { self->localScale = {s, s}; },
                                   "Linear", self)
                 .setEase(l.animationEase)
                 .setLoops(2, engine::LoopType::Yoyo)
                 .setUnscaled();
}

void PauseArrowButton::PlayArrowAnimation(bool isRight) {
    engine::RectTransform* rt = arrowImage(isRight ? rightArrow : leftArrow);
    if (!rt) return;
    const PauseMenuLook& l = look();
    engine::Tween& t = arrowTweens_[isRight ? 1 : 0];
    t.kill();
    // With no measured size, the image's current size serves as the base.
    engine::Vec2 start = buttonImageStartSize.x > 0 ? buttonImageStartSize : rt->sizeDelta;
    rt->sizeDelta = start;
    // The arrow is drawn as a shape about the image's centre: growing the image by d
    // in width and height is a scale of (w + d) / w and (h + d) / h.
    engine::GameObject* image = &rt->gameObject();
    image->localScale = {1, 1};
    const float d = l.arrowButtonAnimationDistance;
    // An image 20 wide with d = 5 gets grow.x = 0.25, so it is 1.25 times as wide at k = 1. A zero
    // side gets no growth instead of a division by zero.
    const engine::Vec2 grow{start.x > 0 ? d / start.x : 0, start.y > 0 ? d / start.y : 0};
    t = engine::tween::fromTo(0.f, 1.f, l.animationTime,
                              [image, grow](float k) { image->localScale = {1 + grow.x * k, 1 + grow.y * k}; }, "Linear",
                              &gameObject())
            .setEase(l.animationEase)
            .setLoops(2, engine::LoopType::Yoyo)
            .setUnscaled();
}

bool PauseArrowButton::leftArrowContains(engine::Vec2 points) const { return arrowContains(leftArrow, points); }
bool PauseArrowButton::rightArrowContains(engine::Vec2 points) const { return arrowContains(rightArrow, points); }
