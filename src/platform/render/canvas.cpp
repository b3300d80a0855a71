/*
 * Turns UI objects into rectangles and matrices. A canvas takes its pixel rectangle from the
 * output or the letterboxed world area, derives a scale from it and supplies the matrix to output
 * pixels. Element layouts are computed on demand by recursing up to the nearest canvas, or to the
 * root when there is none, then placing each child within its parent's result; nothing is cached.
 * Screen bounds and hit tests multiply both matrices.
 */
#include "platform/render/canvas.h"

#include "platform/host.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

std::vector<Canvas*>& canvases() {
    static auto* list = new std::vector<Canvas*>;  // never destroyed: see camera.cpp
    return *list;
}

// Without a renderer the host's drawable size serves, and 1280 by 720 when there is no host or its
// size is not positive.
Vec2 outputSize() {
    if (Renderer* r = Renderer::current()) return r->outputSize();
    if (Host* h = Host::current()) {
        SDL_Point p = h->drawableSize();
        if (p.x > 0 && p.y > 0) return {float(p.x), float(p.y)};
    }
    return {1280, 720};
}

float pixelScaleNow() {
    if (Renderer* r = Renderer::current()) return r->pixelScale();
    if (Host* h = Host::current()) return h->pixelScale();
    return 1;
}

}  // namespace

Canvas::Canvas() { canvases().push_back(this); }
Canvas::Canvas(const Canvas& o)
    : Component(o), scaleMode(o.scaleMode), referenceResolution(o.referenceResolution),
      matchWidthOrHeight(o.matchWidthOrHeight), scaleFactor(o.scaleFactor), sortOrder(o.sortOrder),
      fitWorldArea(o.fitWorldArea) {
    canvases().push_back(this);
}
Canvas::~Canvas() { std::erase(canvases(), this); }

const std::vector<Canvas*>& Canvas::all() { return canvases(); }

Rect Canvas::pixelRect() const {
    if (fitWorldArea) {
        if (Renderer* r = Renderer::current()) return r->worldArea();
        return letterbox(outputSize(), Renderer::kDefaultWorldAspect);
    }
    Vec2 s = outputSize();
    return {0, 0, s.x, s.y};
}

float Canvas::scale() const {
    Rect r = pixelRect();
    if (scaleMode == ScaleMode::ConstantPixelSize) return std::max(1e-3f, scaleFactor * pixelScaleNow());
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || r.w <= 0 || r.h <= 0) return 1;
    float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    // Blending the logarithms makes the mix geometric: a 2560 by 720 output against a 1280 by 720
    // reference gives ratios 2 and 1, and at 0.5 the scale is the square root of 2, about 1.41.
    // The check above keeps zero and negative sizes out of the logarithms.
    float lw = std::log2(r.w / referenceResolution.x), lh = std::log2(r.h / referenceResolution.y);
    return std::exp2(lw + (lh - lw) * m);
}

Vec2 Canvas::size() const {
    Rect r = pixelRect();
    float s = scale();
    return {r.w / s, r.h / s};
}

Affine2 Canvas::canvasToPixels() const {
    Rect r = pixelRect();
    float s = scale();
    // Output y grows downwards, so the negative y scale and the offset r.y + r.h put canvas y = 0
    // on the bottom edge.
    return {s, 0, 0, -s, r.x, r.y + r.h};
}

Vec2 Canvas::screenToCanvas(Vec2 pixel) const { return canvasToPixels().inverse().apply(pixel); }

void RectTransform::setAnchor(Anchor a) {
    switch (a) {
        case Anchor::Stretch: anchorMin = {0, 0}, anchorMax = {1, 1}, pivot = {0.5f, 0.5f}; return;
        case Anchor::StretchHorizontal: anchorMin = {0, 0.5f}, anchorMax = {1, 0.5f}, pivot = {0.5f, 0.5f}; return;
        case Anchor::StretchVertical: anchorMin = {0.5f, 0}, anchorMax = {0.5f, 1}, pivot = {0.5f, 0.5f}; return;
        default: break;
    }
    int i = int(a);
    // The first nine presets run row by row from the top left, so the order of the enum matters:
    // Right is 5, giving column 2 and row 1, hence the point (1, 0.5).
    Vec2 p{float(i % 3) * 0.5f, 1.f - float(i / 3) * 0.5f};
    anchorMin = anchorMax = pivot = p;
}

void RectTransform::stretch(float left, float bottom, float right, float top) {
    setAnchor(Anchor::Stretch);
    // With left 10 and right 30 in a parent 200 wide, the width becomes 160 and the centre moves
    // by -10 to 90, so the element spans 10 to 170.
    anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
    sizeDelta = {-(left + right), -(bottom + top)};
}

UILayout layoutChild(const GameObject& o, const UILayout& parent) {
    const Rect& pr = parent.rect;
    Vec2 aMin{0, 0}, aMax{1, 1}, pivot{0.5f, 0.5f}, pos{}, delta{};
    if (auto* rt = o.getComponent<RectTransform>()) {
        aMin = rt->anchorMin, aMax = rt->anchorMax, pivot = rt->pivot, pos = rt->anchoredPosition, delta = rt->sizeDelta;
    }
    Vec2 lo{pr.x + aMin.x * pr.w, pr.y + aMin.y * pr.h}, hi{pr.x + aMax.x * pr.w, pr.y + aMax.y * pr.h};
    // sizeDelta is added to the span between the anchors: it is the whole size when they coincide,
    // and a difference from the stretched size when they do not.
    Vec2 size = hi - lo + delta;
    Vec2 at{lo.x + (hi.x - lo.x) * pivot.x + pos.x, lo.y + (hi.y - lo.y) * pivot.y + pos.y};
    UILayout out;
    out.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    out.toCanvas = parent.toCanvas * Affine2::trs(at, o.localRotation, o.localScale);
    return out;
}

UILayout layoutOf(const GameObject& o) {
    // A canvas ends the walk even when it has a parent, so a nested canvas starts its own
    // coordinates.
    if (auto* c = o.getComponent<Canvas>()) {
        Vec2 s = c->size();
        return {{0, 0, s.x, s.y}, Affine2::identity()};
    }
    if (!o.parent()) {
        Vec2 s = outputSize();
        return {{0, 0, s.x, s.y}, Affine2::identity()};
    }
    return layoutChild(o, layoutOf(*o.parent()));
}

Rect RectTransform::rect() const { return layoutOf(gameObject()).rect; }
Affine2 RectTransform::localToCanvas() const { return layoutOf(gameObject()).toCanvas; }

Canvas* RectTransform::canvas() const {
    for (const GameObject* o = &gameObject(); o; o = o->parent())
        if (auto* c = o->getComponent<Canvas>()) return c;
    return nullptr;
}

Rect RectTransform::screenRect() const {
    Canvas* c = canvas();
    UILayout l = layoutOf(gameObject());
    Affine2 m = (c ? c->canvasToPixels() : Affine2::identity()) * l.toCanvas;
    const Rect& r = l.rect;
    Vec2 p[4] = {m.apply({r.x, r.y}), m.apply({r.x + r.w, r.y}), m.apply({r.x + r.w, r.y + r.h}),
                 m.apply({r.x, r.y + r.h})};
    float x0 = p[0].x, x1 = x0, y0 = p[0].y, y1 = y0;
    for (Vec2 q : p) x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::containsScreenPoint(Vec2 pixel) const {
    Canvas* c = canvas();
    UILayout l = layoutOf(gameObject());
    Affine2 m = (c ? c->canvasToPixels() : Affine2::identity()) * l.toCanvas;
    // A zero determinant, as from a zero scale, has no inverse and counts as a miss. Otherwise the
    // point is tested in the element's own space, which respects rotation where the bounding box
    // would not.
    if (m.determinant() == 0) return false;
    Vec2 p = m.inverse().apply(pixel);
    const Rect& r = l.rect;
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

bool RectTransform::containsWindowPoint(Vec2 points) const {
    Renderer* r = Renderer::current();
    return containsScreenPoint(r ? r->windowToPixels(points) : points);
}

}  // namespace engine
