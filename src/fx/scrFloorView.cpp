#include "fx/scrFloorView.h"

#include "fx/GlowTexture.h"
#include "level/LevelHost.h"
#include "level/scrFloor.h"
#include "level/scrLevelMaker.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/scene.h"
#include "platform/time.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace {

engine::Color multiply(engine::Color a, engine::Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

float pathStep(const scrFloor& f) {
    bool big = f.lm2 ? f.lm2->BigTiles : LevelHost::current().isbigtiles;
    return big ? 1.5f : 1.f;
}

engine::Rect grow(engine::Rect r, engine::Rect o) {
    if (r.w <= 0 && r.h <= 0) return o;
    float x0 = std::min(r.x, o.x), y0 = std::min(r.y, o.y);
    float x1 = std::max(r.x + r.w, o.x + o.w), y1 = std::max(r.y + r.h, o.y + o.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// --- One layer

const SpriteLayer& FloorLayerRenderer::data() const {
    switch (which_) {
        case FloorLayer::BottomGlow: return floor_->bottomglow;
        case FloorLayer::Tile: return floor_->floorsprite;
        case FloorLayer::Icon: return floor_->iconsprite;
        case FloorLayer::TopGlow: return floor_->topglow;
    }
    return floor_->floorsprite;
}

bool FloorLayerRenderer::stale() const {
    return !resolved_ || data().sprite != name_ || floor_->entryangle != entry_ || floor_->exitangle != exit_ ||
           pathStep(*floor_) != step_;
}

void FloorLayerRenderer::sync() {
    // A new order takes effect from the next frame's sort (safe during drawing too).
    setOrderInLayer(data().sortingOrder);
    if (stale()) resolve();
}

void FloorLayerRenderer::resolve() {
    const SpriteLayer& l = data();
    resolved_ = true;
    name_ = l.sprite;
    entry_ = floor_->entryangle;
    exit_ = floor_->exitangle;
    step_ = pathStep(*floor_);
    shapes_.clear();
    art_ = FloorArt::find(name_);
    if (!art_) {
        static std::set<std::string, std::less<>> warned;
        if (!name_.empty() && warned.insert(name_).second)
            engine::log::warningf("Floor sprite '{}' has no art; layers showing it are not drawn", name_);
        return;
    }
    if (art_->kind == FloorArtKind::Parts) {
        for (const FloorArtPart& p : art_->parts) shapes_.push_back({p.shape, {}});
    } else {
        shapes_.push_back({FloorTileShape(*art_, entry_, exit_, step_), {}});
    }
    // Turned by any angle, the art stays within the circle through its farthest corner.
    engine::Rect r{};
    for (size_t i = 0; i < shapes_.size(); ++i) {
        engine::Rect b = engine::shapeBounds(shapes_[i].shape);
        if (art_->kind == FloorArtKind::Parts) b.x += art_->parts[i].offset.x, b.y += art_->parts[i].offset.y;
        r = grow(r, b);
    }
    reach_ = 0;
    for (float x : {r.x, r.x + r.w})
        for (float y : {r.y, r.y + r.h}) reach_ = std::max(reach_, std::hypot(x, y));
    if (art_->kind == FloorArtKind::Parts) reach_ *= step_;
}

engine::Rect FloorLayerRenderer::localBounds() const {
    // Art not yet resolved for the present name: generous, so that drawing resolves it.
    if (stale()) return {-2.5f, -2.5f, 5, 5};
    // Nothing to draw: a speck, so that it is skipped off screen.
    if (shapes_.empty()) return {-0.01f, -0.01f, 0.02f, 0.02f};
    const SpriteLayer& l = data();
    float reach = reach_ * std::max(std::fabs(l.scale.x), std::fabs(l.scale.y));
    return {-reach, -reach, 2 * reach, 2 * reach};
}

void FloorLayerRenderer::draw(engine::DrawContext& ctx, const engine::Affine2& localToPixels) {
    // Layers are read as they are drawn: floors off screen cost nothing per frame.
    sync();
    const SpriteLayer& l = data();
    const float time = float(engine::Time::time);
    // The top glow lights up with a short white flash when its floor is landed on.
    if (which_ == FloorLayer::TopGlow) {
        if (l.visible && !wasVisible_) litAt_ = time;
        wasVisible_ = l.visible;
    }
    if (!l.visible || !art_ || l.color.a <= 0) return;
    const float flash = which_ == FloorLayer::TopGlow ? std::max(0.f, 1 - (time - litAt_) / LightUpFlash) : 0.f;
    float turn = l.rotation;
    if (which_ == FloorLayer::Icon && floor_->iconOrientEnabled && ctx.camera)
        turn += ctx.camera->gameObject().rotation() - floor_->gameObject().rotation();
    // Fixed art is drawn for a path step of 1 and grows with big tiles.
    const float grow = art_->kind == FloorArtKind::Parts ? step_ : 1.f;
    const engine::Affine2 layerM = localToPixels * engine::Affine2::trs({}, turn, l.scale * grow);
    for (size_t i = 0; i < shapes_.size(); ++i) {
        const FloorArtPart& part = art_->parts[std::min(i, art_->parts.size() - 1)];
        engine::Affine2 m = layerM;
        if (art_->kind == FloorArtKind::Parts)
            m = layerM * engine::Affine2::trs(part.offset, part.rotation + part.spin * time, {1, 1});
        Resolved& s = shapes_[i];
        engine::Color fill = multiply(l.color, part.tint);
        if (const auto* g = std::get_if<engine::GlowShape>(&s.shape); g && g->radius > 0) {
            // Soft lights are round: drawn upright as one textured square.
            fx::DrawGlow(ctx.list, m.apply({0, 0}), g->radius * m.uniformScale(), g->innerRadius / g->radius,
                         g->falloff, fill, part.blend);
            continue;
        }
        int lod = engine::shapeLod(s.shape, m.uniformScale());
        auto& mesh = s.meshes[size_t(lod)];
        if (!mesh) mesh = engine::cachedMesh(s.shape, lod);
        engine::Color outline = part.outline.withAlpha(part.outline.a * l.color.a);
        ctx.list.addMesh(*mesh, m, fill, outline, part.blend);
        if (flash > 0)
            ctx.list.addMesh(*mesh, m, engine::Color::white().withAlpha(0.85f * flash * flash), outline.withAlpha(0),
                             engine::BlendMode::Additive);
    }
}

// --- The view of one floor

void scrFloorView::awake() {
    scrFloor* floor = gameObject().getComponent<scrFloor>();
    if (!floor) {
        engine::log::warningf("Floor view on '{}' without a floor; it draws nothing", gameObject().name);
        return;
    }
    for (int i = 0; i < 4; ++i) layers_[size_t(i)] = &gameObject().addComponent<FloorLayerRenderer>(*floor, FloorLayer(i));
}

void scrFloorView::sync() {
    for (FloorLayerRenderer* r : layers_)
        if (r) r->sync();
}

void scrFloorView::ApplyDefaultLook(scrFloor& f) {
    const std::string& portal = kFloorIconSprites.sprPortal;
    bool tileUnnamed = f.floorsprite.sprite.empty() || (f.isportal && f.floorsprite.sprite == portal);
    if (!tileUnnamed || !f.sprStartingSprite.empty() || !f.topglow.sprite.empty() || !f.bottomglow.sprite.empty()) return;
    f.sprStartingSprite = std::string(FloorArtNames::Tile);
    if (f.floorsprite.sprite.empty()) f.floorsprite.sprite = f.sprStartingSprite;
    f.topglow.sprite = std::string(FloorArtNames::GlowTop);
    f.bottomglow.sprite = std::string(FloorArtNames::GlowBottom);
    f.CheckPortalSprite();
}

// --- Binding views to the path

void FloorPathView::BindFloors(const std::vector<scrFloor*>& floors) {
    for (scrFloor* f : floors) {
        if (!f) continue;
        scrFloorView::ApplyDefaultLook(*f);
        if (!f->gameObject().getComponent<scrFloorView>()) f->gameObject().addComponent<scrFloorView>();
    }
}

void FloorPathView::Bind() {
    scrLevelMaker* lm = scrLevelMaker::instance(scene());
    if (!lm || lm->chainVersion() == seenVersion_) return;
    // One change since the last look: only the floors it laid again can lack a view.
    const bool oneChange = seenVersion_ + 1 == lm->chainVersion();
    seenVersion_ = lm->chainVersion();
    const size_t first = oneChange && lm->firstRelaid() > 0 ? lm->firstRelaid() - 1 : 0;
    if (first == 0) return BindFloors(lm->listFloors);
    BindFloors(std::vector<scrFloor*>(lm->listFloors.begin() + std::ptrdiff_t(std::min(first, lm->listFloors.size())),
                                      lm->listFloors.end()));
}

// --- Picking

bool FloorPickContains(const scrFloor& f, engine::Vec2 world) {
    const float step = pathStep(f);
    engine::Vec2 local = f.gameObject().inverseTransformPoint(world);
    int degrees = -1;
    const std::string& s = f.pickShape;
    constexpr std::string_view prefix = "Collider";
    if (s.size() > prefix.size() && s.compare(0, prefix.size(), prefix) == 0) {
        int v = 0;
        auto [p, ec] = std::from_chars(s.data() + prefix.size(), s.data() + s.size(), v);
        if (ec == std::errc{} && p == s.data() + s.size() && v > 0 && v <= 180) degrees = v;
    }
    if (degrees < 0) {
        // The default square of one path step.
        return std::fabs(local.x) <= step * 0.5f && std::fabs(local.y) <= step * 0.5f;
    }
    // Two arms from the centre: towards the entry, and `degrees` away from it on the
    // side the path bends to; each arm a capsule half a step long.
    const float half = step * 0.5f, radius = step * 0.25f;
    auto dir = [](double a) { return engine::Vec2{float(std::sin(a)), float(std::cos(a))}; };
    double bend = std::remainder(f.exitangle - f.entryangle, 2 * 3.14159265358979);
    double sign = bend < 0 ? -1 : 1;
    engine::Vec2 arms[2] = {dir(f.entryangle), dir(f.entryangle + sign * degrees * 3.14159265358979 / 180)};
    for (engine::Vec2 a : arms) {
        float t = std::clamp(local.dot(a), 0.f, half);
        if ((local - a * t).length() <= radius) return true;
    }
    return false;
}

scrFloor* PickFloor(const std::vector<scrFloor*>& floors, engine::Vec2 world) {
    scrFloor* best = nullptr;
    for (scrFloor* f : floors) {
        if (!f || !f->gameObject().activeInHierarchy() || !FloorPickContains(*f, world)) continue;
        if (!best || f->floorsprite.sortingOrder > best->floorsprite.sortingOrder) best = f;
    }
    return best;
}
