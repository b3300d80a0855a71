// Soft round lights as images: white with an alpha that is full inside a share of the
// radius and falls off to nothing at the edge.
//
// Large soft lights are drawn as one textured square rather than as a fan of
// triangles: a copy is exact on every renderer and, on the software renderer, several
// times cheaper per pixel than blending interpolated vertex colours.
#pragma once

#include "platform/render/draw_list.h"
#include "platform/render/texture.h"

namespace fx {

/// The light for a glow of these proportions (cached; made on first use).
engine::Texture GlowTexture(float innerFraction, float falloff);

/// Draws that light centred on `pixel` with `radiusPixels`, tinted.
void DrawGlow(engine::DrawList& list, engine::Vec2 pixel, float radiusPixels, float innerFraction, float falloff,
              engine::Color tint, engine::BlendMode blend);

}  // namespace fx
