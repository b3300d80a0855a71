// Tessellated shapes: triangles in local units with an anti-aliasing fringe.
//
// SDL_RenderGeometry does not smooth edges, so every filled edge and stroke side
// carries a thin fringe: the edge vertex is pulled half a pixel inwards and a
// transparent copy pushed half a pixel outwards. The pixel offsets are applied at
// draw time (MeshVertex::aa along `normal`), so one tessellation stays sharp at any
// zoom, rotation or pixel scale.
#pragma once

#include "platform/math.h"

#include <cstdint>
#include <vector>

namespace engine {

/// Which tint of the drawing component multiplies a vertex colour.
enum class MeshChannel : uint8_t { Fill = 0, Outline = 1 };

struct MeshVertex {
    Vec2 pos;               ///< local units
    Vec2 normal;            ///< fringe direction (a miter vector: dot with each edge normal is 1)
    float aa = 0;           ///< pixels to move along `normal` when drawn
    Color color;            ///< base colour before the tint
    MeshChannel channel = MeshChannel::Fill;
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<int> indices;
    /// Bounds of the positions (without the fringe).
    Rect bounds;

    bool empty() const { return indices.empty(); }
    int triangleCount() const { return int(indices.size() / 3); }
    /// Recomputes `bounds` from the vertices.
    void updateBounds();
};

/// Building blocks used by the shape tessellator.
namespace meshbuild {

/// Fills a polygon that is star-shaped around `centre`, given counter-clockwise
/// (y up), with a smoothed edge. `smooth`, when given, says per edge (ring[i] →
/// ring[i+1]) whether it gets the fringe; an edge without one ends exactly on its
/// line, so that shapes laid edge to edge show no seam.
void fillStar(Mesh& m, Vec2 centre, const std::vector<Vec2>& ring, Color color,
              MeshChannel channel = MeshChannel::Fill, const std::vector<bool>* smooth = nullptr);

/// Strokes a polyline of `width` (local units) centred on the points, with smoothed
/// sides; `closed` joins the last point to the first. Ends are square (butt).
void stroke(Mesh& m, const std::vector<Vec2>& points, bool closed, float width, Color color,
            MeshChannel channel = MeshChannel::Fill);

/// A radial gradient: `color` up to `inner`, fading as (1 - s)^falloff to transparent
/// at `radius`. Needs no fringe: its edge is already transparent.
void radialGradient(Mesh& m, Vec2 centre, float radius, float inner, float falloff, Color color, int segments);

/// Points of a circle arc, counter-clockwise from `startDeg` over `sweepDeg`.
std::vector<Vec2> arcPoints(Vec2 centre, float radius, float startDeg, float sweepDeg, int segments);

}  // namespace meshbuild
}  // namespace engine
