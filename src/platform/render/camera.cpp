/*
 * Maps between world units and output pixels for a camera, and keeps the list of live cameras.
 * Camera::view() combines the object's position and rotation with the size and pixelRect() into a
 * View, whose methods do the arithmetic. Each constructor enrolls the camera and the destructor
 * removes it, so the list holds non-owning pointers in construction order, disabled cameras
 * included.
 */
#include "platform/render/camera.h"

#include "platform/host.h"
#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

std::vector<Camera*>& cameras() {
    static auto* list = new std::vector<Camera*>;  // never destroyed: cameras may outlive static teardown
    return *list;
}

// Output size and world area when no renderer is running (start-up code, tools).
Vec2 fallbackOutput() {
    if (Host* h = Host::current()) {
        SDL_Point p = h->drawableSize();
        if (p.x > 0 && p.y > 0) return {float(p.x), float(p.y)};
    }
    return {1280, 720};
}

}  // namespace

float View::pixelsPerUnit() const {
    // A zero or non-finite size is replaced to keep the division finite. The size is half the
    // visible height: 720 pixels with size 5 give 72 pixels per unit.
    float size = orthographicSize != 0 && std::isfinite(orthographicSize) ? orthographicSize : 1e-3f;
    return pixels.h / (2.f * size);
}

Affine2 View::worldToPixels() const {
    const float ppu = pixelsPerUnit();
    // Screen = centre + flipY(ppu · rotate(-rotation) · (world - position)).
    Affine2 toView = Affine2::rotate(-rotation) * Affine2::translate(-position);
    // The scale on y is negative because pixel rows count downwards while world y points up.
    Affine2 toPixels{ppu, 0, 0, -ppu, pixels.x + pixels.w * 0.5f, pixels.y + pixels.h * 0.5f};
    return toPixels * toView;
}

Vec2 View::worldToScreen(Vec2 world) const { return worldToPixels().apply(world); }

// Undoes worldToPixels step by step in reverse: remove the centre, divide by the scale with y
// flipped, rotate back, add the position.
Vec2 View::screenToWorld(Vec2 pixel) const {
    const float ppu = pixelsPerUnit();
    Vec2 d{(pixel.x - (pixels.x + pixels.w * 0.5f)) / ppu, ((pixels.y + pixels.h * 0.5f) - pixel.y) / ppu};
    return d.rotated(rotation) + position;
}

Rect View::visibleWorld() const {
    // A rotated view can have its extremes at any corner, so all four are needed; the result is
    // then a bounding box larger than the visible area.
    Vec2 corners[4] = {screenToWorld({pixels.x, pixels.y}), screenToWorld({pixels.x + pixels.w, pixels.y}),
                       screenToWorld({pixels.x + pixels.w, pixels.y + pixels.h}),
                       screenToWorld({pixels.x, pixels.y + pixels.h})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (Vec2 c : corners) x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect letterbox(Vec2 output, float aspect) {
    if (!(aspect > 0) || !std::isfinite(aspect) || output.x <= 0 || output.y <= 0) return {0, 0, output.x, output.y};
    float w = output.x, h = std::round(output.x / aspect);
    // For 1280x720 at aspect 4:3 the full width would need a height of 960, so the height becomes
    // 720, the width 960, and x 160.
    if (h > output.y) {
        h = output.y;
        w = std::round(output.y * aspect);
    }
    // Whole pixels, so bars and picture do not share a blended column.
    float x = std::floor((output.x - w) * 0.5f), y = std::floor((output.y - h) * 0.5f);
    return {x, y, w, h};
}

Camera::Camera() { enroll(); }
// Spelled out because a copy must enroll itself too; a field added to Camera has to be added to
// this list as well.
Camera::Camera(const Camera& o)
    : Component(o), orthographicSize(o.orthographicSize), backgroundColor(o.backgroundColor), clear(o.clear),
      viewportRect(o.viewportRect), depth(o.depth), cullingMask(o.cullingMask), grayscale(o.grayscale), blur(o.blur),
      bloom(o.bloom), targetTexture(o.targetTexture) {
    enroll();
}

void Camera::enroll() { cameras().push_back(this); }

Camera::~Camera() { std::erase(cameras(), this); }

Rect Camera::pixelRect() const {
    Rect area;
    if (targetTexture) {
        area = {0, 0, float(targetTexture->width()), float(targetTexture->height())};
    } else if (Renderer* r = Renderer::current()) {
        area = r->worldArea();
    } else {
        area = letterbox(fallbackOutput(), Renderer::kDefaultWorldAspect);
    }
    Rect v = viewportRect;
    v.x = std::clamp(v.x, 0.f, 1.f), v.y = std::clamp(v.y, 0.f, 1.f);
    // Limits the size to what is left after the origin: x 0.5 with w 0.8 gives w 0.5.
    v.w = std::clamp(v.w, 0.f, 1.f - v.x), v.h = std::clamp(v.h, 0.f, 1.f - v.y);
    // Normalised rectangles count from the bottom; pixels from the top.
    return {area.x + v.x * area.w, area.y + (1.f - v.y - v.h) * area.h, v.w * area.w, v.h * area.h};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    return r.h > 0 ? r.w / r.h : 1.f;
}

View Camera::view() const {
    return {gameObject().position(), gameObject().rotation(), orthographicSize, pixelRect()};
}

Vec2 Camera::windowToWorld(Vec2 points) const {
    Renderer* r = Renderer::current();
    Vec2 px = r ? r->windowToPixels(points) : points;
    return screenToWorld(px);
}

const std::vector<Camera*>& Camera::all() { return cameras(); }

// The first active camera tagged MainCamera wins whatever its depth. Otherwise the lowest depth is
// taken, the earlier constructed on a tie, and null when none is active.
Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : cameras()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->gameObject().hasTag("MainCamera")) return c;
        if (!best || c->depth < best->depth) best = c;
    }
    return best;
}

}  // namespace engine
