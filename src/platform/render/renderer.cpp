/*
 * Draws one engine's frame each time its Render phase runs. The visible renderers are gathered in
 * sorted order, then each camera draws them by depth, straight to the output or through a target
 * of its own when it has filters or a target texture. Letterbox bars follow, then the post-render
 * hooks, and last the canvases and overlays, which the hooks therefore do not touch. Drawing is
 * queued in one DrawList, so it must be flushed before the render target or clip rectangle
 * changes.
 */
#include "platform/render/renderer.h"

#include "platform/host.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/renderable.h"
#include "platform/render/shapes.h"
#include "platform/render/sorting_layers.h"
#include "platform/render/text_layout.h"
#include "platform/render/ui_graphics.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_set>

namespace engine {
namespace {

// Live renderers, oldest first; the one drawing now, if any.
std::vector<Renderer*>& liveRenderers() {
    static auto* list = new std::vector<Renderer*>;  // never destroyed
    return *list;
}
Renderer* g_drawing = nullptr;

// Rounds the edges, not the size, so that neighbours meet: x = 0.4 with w = 10.2 covers pixels 0
// to 11, and a rectangle starting at 10.6 begins at 11. Rounding the width alone would leave a
// gap.
SDL_Rect toSdlRect(const Rect& r) {
    int x0 = int(std::lround(r.x)), y0 = int(std::lround(r.y));
    int x1 = int(std::lround(r.x + r.w)), y1 = int(std::lround(r.y + r.h));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Rectangles that only touch along an edge do not overlap.
bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The renderer, camera and canvas lists are global, so this set is what keeps another engine's
// objects out of the frame.
std::unordered_set<const Scene*> scenesOf(Engine& e) {
    std::unordered_set<const Scene*> set;
    set.insert(&e.persistentScene());
    for (auto& s : e.scenes()) set.insert(s.get());
    return set;
}

}  // namespace

// Outside a frame this is the renderer created last among those alive, or null when there is none.
Renderer* Renderer::current() {
    if (g_drawing) return g_drawing;
    return liveRenderers().empty() ? nullptr : liveRenderers().back();
}

Renderer::Renderer(Engine& engine, Host& host)
    : engine_(engine), host_(host), sdl_(host.renderer()), filters_(sdl_) {
    liveRenderers().push_back(this);
    SDL_RendererInfo info;
    if (sdl_ && SDL_GetRendererInfo(sdl_, &info) == 0) software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // The callback holds `this`, so the renderer must stay at one address until the destructor
    // removes it.
    callbackId_ = engine_.addFrameCallback(FramePhase::Render, [this] { renderFrame(); });
}

Renderer::~Renderer() {
    engine_.removeFrameCallback(callbackId_);
    // Our textures go before SDL's renderer does; images upload again if another comes.
    cameraTargets_.clear();
    frame_ = {};
    releaseGpuTextures(sdl_);
    std::erase(liveRenderers(), this);
}

Vec2 Renderer::outputSize() const {
    SDL_Point p = host_.drawableSize();
    return {float(p.x), float(p.y)};
}

float Renderer::pixelScale() const { return host_.pixelScale(); }

Vec2 Renderer::windowToPixels(Vec2 points) const { return points * pixelScale(); }

Rect Renderer::worldArea() const { return letterbox(outputSize(), worldAspect_); }

int Renderer::addPostRenderHook(std::function<void(PostRenderContext&)> hook, int order) {
    int id = nextHook_++;
    hooks_.push_back({id, order, std::move(hook)});
    // The stable sort runs hooks of equal order in the sequence they were added.
    std::stable_sort(hooks_.begin(), hooks_.end(), [](const Hook& a, const Hook& b) { return a.order < b.order; });
    return id;
}

void Renderer::removePostRenderHook(int id) {
    std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

// Null and repeated pointers are ignored. The list does not own its overlays, so one must be
// removed before it is destroyed; they draw in the order added.
void Renderer::addOverlay(Overlay* o) {
    if (o && std::find(overlays_.begin(), overlays_.end(), o) == overlays_.end()) overlays_.push_back(o);
}

void Renderer::removeOverlay(Overlay* o) { std::erase(overlays_, o); }

void Renderer::removeOverlayEverywhere(Overlay* o) {
    for (Renderer* r : liveRenderers()) r->removeOverlay(o);
}

// Sorts again only when a renderer or layer version has changed. Activity and scene are checked on
// each call, because switching a renderer on or off does not raise the registry version.
void Renderer::collect() {
    if (sortedVersion_ != Renderable::registryVersion() || sortedLayers_ != SortingLayers::version()) {
        sorted_ = Renderable::registry();
        // Sorting layer, then order in layer, then creation: equal keys keep their order.
        std::sort(sorted_.begin(), sorted_.end(), [](const Renderable* a, const Renderable* b) {
            int ra = a->sortingRank(), rb = b->sortingRank();
            if (ra != rb) return ra < rb;
            if (a->orderInLayer() != b->orderInLayer()) return a->orderInLayer() < b->orderInLayer();
            // Creation numbers are unique, so no two renderers compare equal and the order is the
            // same after every sort.
            return a->creationOrder() < b->creationOrder();
        });
        sortedVersion_ = Renderable::registryVersion();
        sortedLayers_ = SortingLayers::version();
    }
    auto scenes = scenesOf(engine_);
    visible_.clear();
    for (Renderable* r : sorted_)
        if (r->isActiveAndEnabled() && scenes.count(&r->scene())) visible_.push_back(r);
}

// Finds the target by camera and slot, resizing it to the size asked for, or makes one. Slot 0
// holds the camera's picture and slot 1 its blurred copy.
RenderTarget& Renderer::cameraTarget(const Camera& cam, int slot, int w, int h) {
    for (auto& ct : cameraTargets_)
        if (ct.camera == &cam && ct.slot == slot) {
            ct.target.resize(w, h);
            return ct.target;
        }
    cameraTargets_.push_back({&cam, slot, RenderTarget(w, h, "camera")});
    return cameraTargets_.back().target;
}

void Renderer::drawCamera(Camera& cam, DrawList& list, const Rect& pixels) {
    if (pixels.w <= 0 || pixels.h <= 0) return;
    // What is queued so far belongs to the previous clip rectangle and must be drawn before this
    // one is set.
    list.flush();
    SDL_Rect clip = toSdlRect(pixels);
    SDL_RenderSetClipRect(sdl_, &clip);
    if (cam.clear == Camera::Clear::SolidColor) list.addRect(pixels, cam.backgroundColor, BlendMode::Opaque);
    View v = cam.view();
    // The caller's rectangle replaces the camera's own, since a filtered camera draws at the
    // origin of its target instead of at its place in the window.
    v.pixels = pixels;
    const Affine2 vp = v.worldToPixels();
    if (!vp.finite()) {  // a camera at NaN or infinity shows only its background
        list.flush();
        SDL_RenderSetClipRect(sdl_, nullptr);
        return;
    }
    DrawContext ctx{list, vp, pixels, v.pixelsPerUnit(), &cam};
    // Two spare pixels on each side, because mesh bounds leave out the fringe that reaches half a
    // pixel further.
    const Rect cull{pixels.x - 2, pixels.y - 2, pixels.w + 4, pixels.h + 4};
    for (Renderable* r : visible_) {
        // Masking with 31 keeps the shift within 32 bits; layer 33 counts as layer 1.
        if (((cam.cullingMask >> (r->layer & 31)) & 1u) == 0) continue;
        Affine2 m = vp * worldMatrixOf(r->gameObject());
        if (!m.finite()) {
            ++stats_.culled;
            continue;
        }
        if (r->cullable()) {
            Rect b = r->localBounds();
            // A renderer with empty bounds is drawn without the test, while a flat line, with only
            // one side zero, is still tested.
            if (b.w > 0 || b.h > 0) {
                Vec2 c[4] = {m.apply({b.x, b.y}), m.apply({b.x + b.w, b.y}), m.apply({b.x + b.w, b.y + b.h}),
                             m.apply({b.x, b.y + b.h})};
                // The upright box around the four moved corners. Under rotation it can be larger
                // than the shape (a 2 × 2 square turned 45° gives about 2.83 × 2.83), so it may
                // keep something unseen but does not drop bounds that are in view.
                float x0 = c[0].x, x1 = x0, y0 = c[0].y, y1 = y0;
                for (Vec2 p : c) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
                if (!overlaps({x0, y0, x1 - x0, y1 - y0}, cull)) {
                    ++stats_.culled;
                    continue;
                }
            }
        }
        r->draw(ctx, m);
        ++stats_.drawn;
    }
    list.flush();
    SDL_RenderSetClipRect(sdl_, nullptr);
}

// Does nothing without an SDL renderer. Otherwise it leaves SDL with the window as target, no clip
// rectangle and alpha blending on.
void Renderer::renderFrame() {
    if (!sdl_) return;
    // While drawing, components that ask for the current renderer get this one.
    struct CurrentScope {
        Renderer* saved;
        explicit CurrentScope(Renderer* r) : saved(g_drawing) { g_drawing = r; }
        // Restores the earlier value on every way out, so a frame drawn inside another hands back
        // to the outer renderer.
        ~CurrentScope() { g_drawing = saved; }
    } scope(this);
    const auto t0 = std::chrono::steady_clock::now();
    // These counters run on across frames, so the frame's share is the difference between the end
    // and this starting value.
    const TessellationStats tess0 = tessellationStats();
    const uint64_t text0 = TextCache::get().stats().renders;
    stats_ = {};
    collect();

    const Vec2 out = outputSize();
    const Rect area = worldArea();
    auto scenes = scenesOf(engine_);
    std::vector<Camera*> cams;
    for (Camera* c : Camera::all())
        if (c->isActiveAndEnabled() && scenes.count(&c->scene())) cams.push_back(c);
    // Lower depth draws first, and cameras of equal depth keep their order in Camera::all().
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    // Targets of cameras that are gone.
    std::erase_if(cameraTargets_, [](const CameraTarget& ct) {
        // Only addresses are compared, so a destroyed camera is not read.
        const auto& all = Camera::all();
        return std::find(all.begin(), all.end(), ct.camera) == all.end();
    });

    // Hooks need a picture they can read and change, so the frame goes through a texture only when
    // there are some; otherwise cameras draw directly to the window.
    const bool useFrame = !hooks_.empty();
    SDL_Texture* mainTarget = nullptr;
    if (useFrame) {
        if (!frame_.valid()) frame_ = RenderTarget(int(out.x), int(out.y), "frame");
        frame_.resize(int(out.x), int(out.y));
        mainTarget = frame_.sdl(sdl_);
    }
    SDL_SetRenderTarget(sdl_, mainTarget);
    SDL_RenderSetClipRect(sdl_, nullptr);
    if (mainTarget) {
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
        SDL_RenderClear(sdl_);
    }

    DrawList list(sdl_);
    for (Camera* cam : cams) {
        // Filters work on a finished texture, so such a camera cannot draw straight into the
        // frame.
        const bool filtered = cam->grayscale || cam->blur.enabled || cam->bloom.enabled;
        RenderTarget* into = cam->targetTexture;
        Rect px = cam->pixelRect();
        if (!into && !filtered) {
            drawCamera(*cam, list, px);
            continue;
        }
        // A camera rectangle that rounds to zero still gets a texture of at least one pixel.
        int w = std::max(1, int(std::lround(px.w))), h = std::max(1, int(std::lround(px.h)));
        RenderTarget& own = into ? *into : cameraTarget(*cam, 0, w, h);
        if (into) px = {0, 0, float(own.width()), float(own.height())};
        // Anything queued for the frame has to land there before the target is switched.
        list.flush();
        SDL_SetRenderTarget(sdl_, own.sdl(sdl_));
        if (!into && cam->clear == Camera::Clear::Nothing) {
            // A filter target starts empty each frame; it is laid over what is below.
            SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 0);
            SDL_RenderClear(sdl_);
        }
        Rect local = into ? cam->pixelRect() : Rect{0, 0, float(w), float(h)};
        drawCamera(*cam, list, local);
        SDL_Rect full{0, 0, own.width(), own.height()};
        // Each filter takes the result of the one before: the glow from bloom turns gray as well,
        // and blur softens both.
        if (cam->bloom.enabled) filters_.bloom(own, full, cam->bloom.threshold, cam->bloom.intensity);
        if (cam->grayscale) filters_.grayscale(own, full);
        const RenderTarget* result = &own;
        if (cam->blur.enabled) {
            // Blur reads one texture while writing another, hence the second slot.
            RenderTarget& blurred = cameraTarget(*cam, 1, own.width(), own.height());
            filters_.blur(own.texture(), blurred, cam->blur.iterations, cam->blur.spread, cam->blur.downsample);
            if (into) {
                // Back into the camera's own target.
                SDL_SetRenderTarget(sdl_, own.sdl(sdl_));
                // Replaces the sharp picture, alpha included; blending would let it show through
                // the blurred one.
                SDL_SetTextureBlendMode(blurred.sdl(sdl_), SDL_BLENDMODE_NONE);
                SDL_RenderCopy(sdl_, blurred.sdl(sdl_), nullptr, nullptr);
            } else {
                result = &blurred;
            }
        }
        SDL_SetRenderTarget(sdl_, mainTarget);
        if (!into) {
            SDL_Texture* t = result->sdl(sdl_);
            // A camera with a solid background replaces what lies below it. One that clears
            // nothing has a transparent target and must blend, or it would erase the cameras under
            // it.
            SDL_SetTextureBlendMode(t, cam->clear == Camera::Clear::SolidColor ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            // SDL keeps these factors on the texture and applies them to each copy, so they are
            // set back to neutral.
            SDL_SetTextureAlphaMod(t, 255);
            SDL_SetTextureColorMod(t, 255, 255, 255);
            SDL_Rect dst = toSdlRect(px);
            SDL_RenderCopy(sdl_, t, nullptr, &dst);
            ++stats_.draw.copies;
        }
    }

    // Letterbox bars around the world area.
    if (area.w < out.x || area.h < out.y) {
        // Drawn after the cameras, so the bars cover whatever reached past the area. For an area
        // of {0, 50, 1600, 900} in a 1600 × 1000 output, the top and bottom bars are 50 high and
        // the side bars have no width.
        list.addRect({0, 0, out.x, area.y}, letterboxColor, BlendMode::Opaque);
        list.addRect({0, area.y + area.h, out.x, out.y - area.y - area.h}, letterboxColor, BlendMode::Opaque);
        list.addRect({0, area.y, area.x, area.h}, letterboxColor, BlendMode::Opaque);
        list.addRect({area.x + area.w, area.y, out.x - area.x - area.w, area.h}, letterboxColor, BlendMode::Opaque);
    }
    list.flush();

    if (useFrame) {
        PostRenderContext ctx{*this, frame_, area};
        auto hooks = hooks_;  // a hook may remove itself
        for (auto& h : hooks) {
            // Set again for each hook, because the one before may have left another target or clip
            // rectangle.
            SDL_SetRenderTarget(sdl_, frame_.sdl(sdl_));
            SDL_RenderSetClipRect(sdl_, nullptr);
            h.fn(ctx);
        }
        SDL_SetRenderTarget(sdl_, nullptr);
        SDL_RenderSetClipRect(sdl_, nullptr);
        SDL_Texture* f = frame_.sdl(sdl_);
        // The finished frame replaces the window's content without blending.
        SDL_SetTextureBlendMode(f, SDL_BLENDMODE_NONE);
        SDL_SetTextureAlphaMod(f, 255);
        SDL_SetTextureColorMod(f, 255, 255, 255);
        SDL_RenderCopy(sdl_, f, nullptr, nullptr);
    }

    SDL_SetRenderTarget(sdl_, nullptr);
    SDL_RenderSetClipRect(sdl_, nullptr);
    std::vector<Canvas*> canvases;
    for (Canvas* c : Canvas::all())
        if (c->isActiveAndEnabled() && scenes.count(&c->scene())) canvases.push_back(c);
    // Canvases with a higher sortOrder draw later and so lie on top; equal ones keep their order
    // in Canvas::all().
    std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (Canvas* c : canvases) drawCanvas(*c, list);
    list.flush();
    // Loops over a copy so that an overlay can add or remove entries while it draws.
    for (Overlay* o : std::vector<Overlay*>(overlays_)) o->drawOverlay(list, out, pixelScale());
    list.flush();

    SDL_SetRenderTarget(sdl_, nullptr);
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    const TessellationStats tess1 = tessellationStats();
    // Added, not assigned, because the copies of filtered cameras were already counted above.
    stats_.draw.drawCalls += list.stats().drawCalls;
    stats_.draw.triangles += list.stats().triangles;
    stats_.draw.copies += list.stats().copies;
    stats_.tessellations = tess1.meshes - tess0.meshes;
    stats_.tessellationSeconds = tess1.seconds - tess0.seconds;
    stats_.textRenders = TextCache::get().stats().renders - text0;
    stats_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Reads the window whatever target is set, then puts that target back. SDL does not preserve the
// back buffer once it is presented, so call this after rendering and before presenting. A failed
// read is logged and gives an empty image.
Image Renderer::captureFrame() const {
    SDL_Texture* previous = SDL_GetRenderTarget(sdl_);
    SDL_SetRenderTarget(sdl_, nullptr);
    Vec2 out = outputSize();
    Image img(int(out.x), int(out.y));
    bool ok = !img.empty() &&
              SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, img.data(), img.pitch()) == 0;
    SDL_SetRenderTarget(sdl_, previous);
    if (!ok) {
        log::warningf("Could not read the frame: {}", SDL_GetError());
        return {};
    }
    return img;
}

bool Renderer::screenshot(const std::string& path) const {
    Image img = captureFrame();
    // This text is reported when the image is empty, since savePng() is then not called and cannot
    // set a reason.
    std::string error = "the frame could not be read";
    if (img.empty() || !img.savePng(path, error)) {
        log::warningf("Could not save the screenshot '{}': {}", path, error);
        return false;
    }
    return true;
}

// Works like screenshot() but reads the given target's pixels instead of the window's.
bool Renderer::saveTarget(const RenderTarget& target, const std::string& path) const {
    Image img = target.read(sdl_);
    std::string error = "the target could not be read";
    if (img.empty() || !img.savePng(path, error)) {
        log::warningf("Could not save the picture '{}': {}", path, error);
        return false;
    }
    return true;
}

}  // namespace engine
