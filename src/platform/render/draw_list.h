// The drawing queue of one frame: batches coloured triangles into few
// SDL_RenderGeometry calls and sends textured quads as copies.
//
// Textured quads use SDL_RenderCopyExF rather than textured geometry: SDL's software
// renderer samples textured triangles wrongly (texel scale off by one, missing
// pixels), while its copies are exact and fast. Only a skewed quad, which a copy
// cannot express, goes through textured geometry.
//
// The software renderer also leaves one-pixel gaps between triangles that share an
// edge at fractional coordinates; on it, vertices are snapped to whole pixels. It
// blends each triangle through a temporary surface the size of the triangle's
// bounds, so there opaque triangles are sent with blending off and rectangles as
// filled rectangles.
#pragma once

#include "platform/render/affine.h"
#include "platform/render/mesh.h"

#include <SDL.h>

#include <vector>

namespace engine {

enum class BlendMode { Alpha, Additive, Multiply, Opaque };

SDL_BlendMode toSdl(BlendMode mode);
SDL_Color toSdlColor(Color c);
/// Rec. 601 luminance with the alpha kept.
Color grayOf(Color c);

struct DrawStats {
    int drawCalls = 0;   ///< geometry calls and texture copies sent to SDL
    int triangles = 0;
    int copies = 0;
};

class DrawList {
public:
    explicit DrawList(SDL_Renderer* renderer);
    ~DrawList() { flush(); }
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    SDL_Renderer* sdl() const { return r_; }

    /// Adds `mesh` mapped to pixels by `toPixels`, each vertex colour multiplied by the
    /// tint of its channel (and turned gray when `gray`).
    void addMesh(const Mesh& mesh, const Affine2& toPixels, Color fillTint, Color outlineTint, BlendMode blend,
                 bool gray = false);

    /// A filled, unsmoothed quad (corners in order) in one colour; for letterbox bars,
    /// selection bars and other screen-aligned boxes.
    void addQuad(const Vec2 (&corners)[4], Color color, BlendMode blend = BlendMode::Alpha);
    void addRect(const Rect& pixels, Color color, BlendMode blend = BlendMode::Alpha);

    /// Draws `src` (texels; null: all) of `texture` onto the quad that `unitToPixels`
    /// makes of the unit square (u right, v down).
    void addTexture(SDL_Texture* texture, const SDL_Rect* src, const Affine2& unitToPixels, Color tint,
                    BlendMode blend = BlendMode::Alpha);

    /// Sends queued triangles to SDL (before anything else draws directly).
    void flush();

    const DrawStats& stats() const { return stats_; }
    void resetStats() { stats_ = {}; }

private:
    void setBlend(BlendMode blend);

    SDL_Renderer* r_;
    bool snap_ = false;  // the software renderer: see the file comment
    BlendMode blend_ = BlendMode::Alpha;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<SDL_Vertex> scratch_;
    uint64_t flushes_ = 0;
    DrawStats stats_;
};

}  // namespace engine
