/*
 * Collects coloured triangles in one vertex and index queue and sends them to SDL under a single
 * blend mode per flush. Meshes and quads join the queue; a change of blend mode, a texture or, on
 * the software renderer, a filled rectangle flushes it first, so things are drawn in the order of
 * the calls. The flush counter tells addMesh when vertices it queued earlier are gone. Code that
 * draws straight to the SDL renderer must call flush beforehand to keep that order.
 */
#include "platform/render/draw_list.h"

#include <cmath>

namespace engine {

SDL_BlendMode toSdl(BlendMode mode) {
    switch (mode) {
        case BlendMode::Alpha: return SDL_BLENDMODE_BLEND;
        case BlendMode::Additive: return SDL_BLENDMODE_ADD;
        case BlendMode::Multiply: return SDL_BLENDMODE_MUL;
        case BlendMode::Opaque: return SDL_BLENDMODE_NONE;
    }
    return SDL_BLENDMODE_BLEND;
}

SDL_Color toSdlColor(Color c) { return {c.r8(), c.g8(), c.b8(), c.a8()}; }

Color grayOf(Color c) {
    float y = c.r * 0.299f + c.g * 0.587f + c.b * 0.114f;
    return {y, y, y, c.a};
}

DrawList::DrawList(SDL_Renderer* renderer) : r_(renderer) {
    SDL_RendererInfo info;
    snap_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void DrawList::setBlend(BlendMode blend) {
    if (blend == blend_) return;
    // Queued triangles go out under blend_, so they must leave before it changes.
    flush();
    blend_ = blend;
}

void DrawList::addMesh(const Mesh& mesh, const Affine2& m, Color fillTint, Color outlineTint, BlendMode blend,
                       bool gray) {
    if (mesh.empty()) return;
    // Fringe offsets are in pixels: divide out the matrix scale from the local normal.
    const float scale = m.uniformScale();
    const float fringe = scale > 0 ? 1.f / scale : 0.f;
    const Color tints[2] = {fillTint, outlineTint};
    scratch_.clear();
    scratch_.reserve(mesh.vertices.size());
    for (const MeshVertex& v : mesh.vertices) {
        Vec2 p = m.apply(v.pos);
        // The normal passes through the matrix too and grows with it: at a uniform scale of 2 the
        // fringe factor is 0.5, so a unit normal with an aa of 1 still moves the vertex by one
        // pixel.
        if (v.aa != 0) p += m.applyLinear(v.normal) * (v.aa * fringe);
        if (snap_) p = {std::round(p.x), std::round(p.y)};
        // The mask keeps the index within the two tints.
        const Color& t = tints[int(v.channel) & 1];
        Color c{v.color.r * t.r, v.color.g * t.g, v.color.b * t.b, v.color.a * t.a};
        if (gray) c = grayOf(c);
        scratch_.push_back({{p.x, p.y}, toSdlColor(c), {0, 0}});
    }
    const std::vector<int>& idx = mesh.indices;
    // Only Alpha is split, because there a triangle with alpha 255 at all three corners looks the
    // same with blending off; an Additive or Multiply one would not.
    const bool split = snap_ && blend == BlendMode::Alpha;
    auto opaque = [&](size_t t) {
        return scratch_[size_t(idx[t])].color.a == 255 && scratch_[size_t(idx[t + 1])].color.a == 255 &&
               scratch_[size_t(idx[t + 2])].color.a == 255;
    };
    int base = -1;
    uint64_t batch = 0;
    for (size_t i = 0; i + 2 < idx.size();) {
        // A run of triangles of one kind: all of them when not splitting.
        bool solid = split && opaque(i);
        size_t j = i + 3;
        while (j + 2 < idx.size() && (!split || opaque(j) == solid)) j += 3;
        setBlend(solid ? BlendMode::Opaque : blend);
        // setBlend may have flushed and emptied the queue, so the base from an earlier run no
        // longer holds. A mesh with solid triangles followed by translucent ones queues its
        // vertices twice, once per batch, while its own indices stay relative to the new base.
        if (base < 0 || batch != flushes_) {
            base = int(vertices_.size());
            batch = flushes_;
            vertices_.insert(vertices_.end(), scratch_.begin(), scratch_.end());
        }
        for (size_t k = i; k < j; ++k) indices_.push_back(base + idx[k]);
        i = j;
    }
}

void DrawList::addQuad(const Vec2 (&q)[4], Color color, BlendMode blend) {
    setBlend(blend);
    const int base = int(vertices_.size());
    SDL_Color c = toSdlColor(color);
    for (const Vec2& p : q) {
        float x = snap_ ? std::round(p.x) : p.x, y = snap_ ? std::round(p.y) : p.y;
        vertices_.push_back({{x, y}, c, {0, 0}});
    }
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void DrawList::addRect(const Rect& r, Color color, BlendMode blend) {
    if (r.w <= 0 || r.h <= 0) return;
    if (snap_) {
        flush();
        SDL_SetRenderDrawBlendMode(r_, color.a >= 1 && blend == BlendMode::Alpha ? SDL_BLENDMODE_NONE : toSdl(blend));
        SDL_SetRenderDrawColor(r_, color.r8(), color.g8(), color.b8(), color.a8());
        // The edges are rounded rather than the width, so neighbours meet without a gap: a
        // rectangle from 0.4 to 1.6 covers 0 to 2, and one starting at 1.6 begins at 2.
        SDL_FRect f{std::round(r.x), std::round(r.y), std::round(r.x + r.w) - std::round(r.x),
                    std::round(r.y + r.h) - std::round(r.y)};
        SDL_RenderFillRectF(r_, &f);
        ++stats_.drawCalls;
        return;
    }
    const Vec2 q[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    addQuad(q, color, blend);
}

void DrawList::addTexture(SDL_Texture* texture, const SDL_Rect* src, const Affine2& m, Color tint, BlendMode blend) {
    if (!texture || tint.a <= 0) return;
    flush();
    Vec2 ex = m.applyLinear({1, 0}), ey = m.applyLinear({0, 1});
    float w = ex.length(), h = ey.length();
    if (w < 1e-4f || h < 1e-4f) return;
    SDL_SetTextureColorMod(texture, tint.r8(), tint.g8(), tint.b8());
    SDL_SetTextureAlphaMod(texture, tint.a8());
    SDL_SetTextureBlendMode(texture, toSdl(blend));
    ++stats_.drawCalls;
    ++stats_.copies;
    // This is the cosine of the angle between the mapped axes: near 0 they are perpendicular, and
    // a rotated copy can express the quad.
    const float skew = ex.dot(ey) / (w * h);
    if (std::fabs(skew) > 1e-3f) {
        // Skewed: only geometry can draw it.
        int tw = 0, th = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        SDL_Rect all{0, 0, tw, th};
        const SDL_Rect& s = src ? *src : all;
        float u0 = float(s.x) / float(tw), v0 = float(s.y) / float(th);
        float u1 = float(s.x + s.w) / float(tw), v1 = float(s.y + s.h) / float(th);
        const SDL_Color c = toSdlColor(tint);
        Vec2 p[4] = {m.apply({0, 0}), m.apply({1, 0}), m.apply({1, 1}), m.apply({0, 1})};
        SDL_Vertex v[4] = {{{p[0].x, p[0].y}, c, {u0, v0}}, {{p[1].x, p[1].y}, c, {u1, v0}},
                           {{p[2].x, p[2].y}, c, {u1, v1}}, {{p[3].x, p[3].y}, c, {u0, v1}}};
        int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(r_, texture, v, 4, idx, 6);
        stats_.triangles += 2;
        return;
    }
    // A rotated (and possibly mirrored) rectangle: one copy about its centre.
    Vec2 centre = m.apply({0.5f, 0.5f});
    double angle = std::atan2(ex.y, ex.x) * double(kRad2Deg);
    bool mirrored = (ex.x * ey.y - ex.y * ey.x) < 0;  // pixels are y-down: a plain quad has a positive cross
    SDL_FRect dst{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
    if (!mirrored && std::fabs(angle) < 1e-3) {
        SDL_RenderCopyF(r_, texture, src, &dst);
        return;
    }
    // The null centre makes SDL turn the copy about the middle of dst. A horizontally mirrored
    // quad has its u axis pointing left, so the angle is 180 degrees, and that turn together with
    // the vertical flip gives the mirror image.
    SDL_RenderCopyExF(r_, texture, src, &dst, angle, nullptr, mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
}

void DrawList::flush() {
    if (indices_.empty()) {
        vertices_.clear();
        // Counted even when there is nothing to send, because vertices_ has been cleared and a
        // base taken from it earlier is stale.
        ++flushes_;
        return;
    }
    SDL_SetRenderDrawBlendMode(r_, toSdl(blend_));
    SDL_RenderGeometry(r_, nullptr, vertices_.data(), int(vertices_.size()), indices_.data(), int(indices_.size()));
    ++stats_.drawCalls;
    ++flushes_;
    stats_.triangles += int(indices_.size() / 3);
    vertices_.clear();
    indices_.clear();
}

}  // namespace engine
