// Shapes made by code: parameters, tessellation and the shared mesh cache.
//
// A shape is a value; equal values share one tessellation. Curved shapes have four
// levels of detail (12, 24, 48 and 96 segments per full turn) picked by their size on
// screen, each tessellated the first time it is needed. Fills are white (tinted by
// the drawing component's colour); outlines carry their own colour on the outline
// channel. Angles are degrees counter-clockwise from +x, lengths in local units.
#pragma once

#include "platform/render/mesh.h"

#include <memory>
#include <variant>
#include <vector>

namespace engine {

/// A disc, optionally with an outline drawn inside its edge.
struct CircleShape {
    float radius = 0.5f;
    float outlineWidth = 0;
    Color outlineColor = Color::black();
    bool operator==(const CircleShape&) const = default;
};

/// A circle line of `thickness` centred on `radius`.
struct RingShape {
    float radius = 0.5f;
    float thickness = 0.1f;
    bool operator==(const RingShape&) const = default;
};

/// Part of a ring, from `startDegrees` over `sweepDegrees` (negative: clockwise).
struct ArcShape {
    float radius = 0.5f;
    float thickness = 0.1f;
    float startDegrees = 0;
    float sweepDegrees = 90;
    bool roundCaps = false;
    bool operator==(const ArcShape&) const = default;
};

/// A rectangle centred on the origin with rounded corners and an optional inner outline.
struct RoundedRectShape {
    Vec2 size{1, 1};
    float cornerRadius = 0;
    float outlineWidth = 0;
    Color outlineColor = Color::black();
    bool operator==(const RoundedRectShape&) const = default;
};

/// A floor tile: two arms from the centre towards the entry and exit directions,
/// joined by a rounded elbow. Entry and exit half a turn apart make a straight tile;
/// equal ones a U-turn with a round end. The outline runs along the sides only, so
/// tiles laid end to end show no seam.
struct TileShape {
    float entryDegrees = 180;
    float exitDegrees = 0;
    float length = 0.5f;  ///< centre to the end of each arm
    float width = 0.5f;
    float outlineWidth = 0.05f;
    Color outlineColor = Color::black();
    bool operator==(const TileShape&) const = default;
};

/// A soft radial glow: full colour inside `innerRadius`, fading to nothing at `radius`.
struct GlowShape {
    float radius = 1;
    float innerRadius = 0;
    float falloff = 2;  ///< exponent of the fade: 1 linear, 2 soft
    bool operator==(const GlowShape&) const = default;
};

/// A polyline of `width`.
struct LineShape {
    std::vector<Vec2> points;
    float width = 0.05f;
    bool closed = false;
    bool roundCaps = false;
    bool operator==(const LineShape&) const = default;
};

/// A filled polygon, counter-clockwise and star-shaped around its vertex average
/// (any convex polygon is), with an optional outline centred on its edge.
struct PolygonShape {
    std::vector<Vec2> points;
    float outlineWidth = 0;
    Color outlineColor = Color::black();
    bool operator==(const PolygonShape&) const = default;
};

using Shape = std::variant<CircleShape, RingShape, ArcShape, RoundedRectShape, TileShape, GlowShape, LineShape,
                           PolygonShape>;

inline constexpr int kShapeLods = 4;

/// Tessellates `shape` at level of detail `lod` (0..3). Counted in tessellationStats().
Mesh tessellate(const Shape& shape, int lod);

/// The level of detail for a shape drawn at `pixelsPerUnit` (0 for shapes without curves).
int shapeLod(const Shape& shape, float pixelsPerUnit);

/// Local bounds of the shape (outlines included).
Rect shapeBounds(const Shape& shape);

/// The shared tessellation of `shape` at `lod`, made on first request.
std::shared_ptr<const Mesh> cachedMesh(const Shape& shape, int lod);

struct TessellationStats {
    uint64_t meshes = 0;   ///< tessellations run
    double seconds = 0;    ///< time spent in them
};
/// Totals since start-up.
TessellationStats tessellationStats();

}  // namespace engine
