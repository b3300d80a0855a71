// scrMisc's display utilities that tween or touch renderers: the colour an object is
// drawn in, its fades, and UI anchors.
#include "base/scrMisc.h"

#include "platform/object.h"
#include "platform/render/canvas.h"
#include "platform/render/sprite.h"
#include "platform/render/text_mesh.h"
#include "platform/render/ui_graphics.h"
#include "platform/tween.h"

#include <functional>

namespace {

constexpr double kFadeSeconds = 0.5;
constexpr std::string_view kFadeEase = "InOutQuad";
constexpr engine::Vec2 kFadeScale{5, 5};

// The colour the object is drawn in, as a getter and a setter; empty when it draws none.
struct DrawnColour {
    // Both closures hold a raw pointer to the component, so they, and the copies handed to a
    // tween, are usable only while that component lives.
    std::function<engine::Color()> get;
    std::function<void(engine::Color)> set;
    // colourOf fills get and set together, so testing one covers both.
    explicit operator bool() const { return bool(get); }
};

template <class C>
DrawnColour colourOf(C* c) {
    return {[c] { return c->color; }, [c](engine::Color v) { c->color = v; }};
}

// The first match wins: an object with both a Sprite and a TextMesh has just the sprite's colour
// changed.
DrawnColour drawnColour(engine::GameObject& o) {
    if (auto* s = o.getComponent<engine::Sprite>()) return colourOf(s);
    if (auto* g = o.getComponent<engine::UIGraphic>()) return colourOf(g);
    if (auto* t = o.getComponent<engine::TextMesh>()) return colourOf(t);
    return {};
}

void setAlpha(engine::GameObject& o, float alpha) {
    // Red, green and blue are read back and kept; an object without a colour is left alone.
    if (DrawnColour c = drawnColour(o)) c.set(c.get().withAlpha(alpha));
}

}  // namespace

void scrMisc::AnchorPosX(engine::RectTransform& element, float x) { element.anchoredPosition.x = x; }
void scrMisc::AnchorPosY(engine::RectTransform& element, float y) { element.anchoredPosition.y = y; }

void scrMisc::Disappear(engine::GameObject& object) { setAlpha(object, 0); }
void scrMisc::Appear(engine::GameObject& object) { setAlpha(object, 1); }

void scrMisc::FadeIn(engine::GameObject& object, float delay, float, float startalpha, bool shouldscale) {
    DrawnColour c = drawnColour(object);
    // Leaving here also skips the scaling, so an object that draws no colour keeps its size.
    if (!c) return;
    // Read before white overwrites it, as this is the colour the tween ends on: red at alpha 0.3
    // starts white at startalpha and ends red at alpha 1.
    const engine::Color own = c.get();
    c.set(engine::Color::white().withAlpha(startalpha));
    if (shouldscale) {
        // Saved before the jump to kFadeScale, so that the tween can shrink the object back to it.
        const engine::Vec2 scale = object.localScale;
        object.localScale = kFadeScale;
        engine::tween::scale(object, scale, kFadeSeconds);
    }
    engine::tween::to(c.get, c.set, own.withAlpha(1), kFadeSeconds, kFadeEase, &object).setDelay(delay);
}

void scrMisc::FadeOut(engine::GameObject& object, float, float, bool shouldscale) {
    DrawnColour c = drawnColour(object);
    if (!c) return;
    if (shouldscale) engine::tween::scale(object, kFadeScale, kFadeSeconds);
    engine::tween::to(c.get, c.set, c.get().withAlpha(0), kFadeSeconds, kFadeEase, &object);
}
