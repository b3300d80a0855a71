/*
 * Turns shape parameters into meshes at four levels of detail and shares each mesh between equal
 * shapes. cachedMesh writes the shape's fields into a byte key and, on a miss, calls tessellate,
 * which hands the shape to Tessellator and adds to the running totals. The floor tile is traced
 * with rays from its centre; shapeLod and shapeBounds work from the parameters alone. The cache
 * and totals are shared without a lock, so calls must not overlap between threads.
 */
#include "platform/render/shapes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>

namespace engine {
namespace {

TessellationStats g_stats;

// All four results divide by four, so a rounded corner gets an exact quarter of them: 12 / 4 = 3
// segments at level 0.
int segmentsPerTurn(int lod) { return 12 << std::clamp(lod, 0, kShapeLods - 1); }

int arcSegments(float sweepDeg, int lod) {
    return std::max(2, int(std::ceil(std::fabs(sweepDeg) / 360.f * float(segmentsPerTurn(lod)))));
}

void disc(Mesh& m, Vec2 c, float r, int lod, MeshChannel ch = MeshChannel::Fill, Color col = Color::white()) {
    // A full turn ends on the point it started from; left in, it would add a zero-length edge to
    // the closed outline.
    auto pts = meshbuild::arcPoints(c, r, 0, 360, segmentsPerTurn(lod));
    pts.pop_back();
    meshbuild::fillStar(m, c, pts, col, ch);
}

std::vector<Vec2> roundedRectPoints(Vec2 size, float radius, int lod) {
    float hw = size.x * 0.5f, hh = size.y * 0.5f;
    // The radius cannot exceed half the shorter side: 3 on a 4 by 2 rectangle becomes 1. An inset
    // outline may pass a negative one, which becomes 0 and gives four square corners. Both cases
    // run counter-clockwise from the bottom right.
    radius = std::clamp(radius, 0.f, std::min(hw, hh));
    if (radius <= 0) return {{hw, -hh}, {hw, hh}, {-hw, hh}, {-hw, -hh}};
    int seg = std::max(2, segmentsPerTurn(lod) / 4);
    std::vector<Vec2> pts;
    const Vec2 centres[4] = {{hw - radius, -hh + radius}, {hw - radius, hh - radius},
                             {-hw + radius, hh - radius}, {-hw + radius, -hh + radius}};
    for (int k = 0; k < 4; ++k) {
        auto arc = meshbuild::arcPoints(centres[k], radius, -90.f + 90.f * float(k), 90, seg);
        pts.insert(pts.end(), arc.begin(), arc.end());
    }
    return pts;
}

// --- Floor tile: the union of two arms and a disc, traced as a radial function
// around the centre. Every part contains the centre, so the union is star-shaped
// there and its boundary is r(θ) = the largest exit distance of a ray over the parts.

struct Arm {
    Vec2 u, v;  // along the arm, and to its left
    float length, half;
};

// A label packs part and feature into one number: the right side of arm 1 is 1 * 4 + 1 = 5, and
// the elbow disc, part 2, is 11. Modulo 4 gives the feature back.
enum Feature { SideLeft = 0, SideRight = 1, End = 2, Joint = 3, None = -1 };

struct RayHit {
    float r = 0;
    int label = None;  // part * 4 + feature
};

// Finds where a unit ray from the centre leaves one arm: the nearer of its end and its side. With
// length 0.5 and half 0.25, a ray at 45 degrees to the arm meets the end at 0.707 and the side at
// 0.354, so the left side wins. Rays pointing backwards miss the arm.
RayHit castArm(const Arm& a, Vec2 w, int part) {
    float x = w.dot(a.u), y = w.dot(a.v);
    if (x < -1e-6f) return {0, None};
    constexpr float kInf = std::numeric_limits<float>::infinity();
    float tEnd = x > 1e-6f ? a.length / x : kInf;
    float tSide = std::fabs(y) > 1e-6f ? a.half / std::fabs(y) : kInf;
    if (tEnd < tSide) return {tEnd, part * 4 + End};
    return {tSide, part * 4 + (y > 0 ? SideLeft : SideRight)};
}

RayHit castTile(const std::vector<Arm>& arms, float half, float theta) {
    Vec2 w{std::cos(theta), std::sin(theta)};
    // Starts from the disc, so there is a hit in every direction. An arm has to reach clearly
    // farther to replace it, which keeps rounding noise from flipping the label where both
    // boundaries touch.
    RayHit best{half, 2 * 4 + Joint};
    for (size_t i = 0; i < arms.size(); ++i) {
        RayHit h = castArm(arms[i], w, int(i));
        if (h.r > best.r + 1e-6f) best = h;
    }
    return best;
}

void tile(Mesh& m, const TileShape& s, int lod) {
    const float half = std::max(s.width, 1e-4f) * 0.5f, length = std::max(s.length, 0.f);
    std::vector<Arm> arms;
    for (float deg : {s.entryDegrees, s.exitDegrees}) {
        float a = deg * kDeg2Rad;
        Vec2 u{std::cos(a), std::sin(a)};
        Arm arm{u, {-u.y, u.x}, length, half};
        // A U-turn has both arms on top of each other: one is enough.
        if (!arms.empty() && arms[0].u.dot(u) > 0.99999f) break;
        arms.push_back(arm);
    }
    constexpr float kTau = 2 * kPi;
    auto wrap = [&](float t) { return std::fmod(std::fmod(t, kTau) + kTau, kTau); };
    std::vector<float> angles;
    const int n = segmentsPerTurn(lod);
    for (int i = 0; i < n; ++i) angles.push_back(kTau * float(i) / float(n));
    // Evenly spaced rays could cut off the arm corners, so each corner gets its own ray, as do the
    // two directions square to the arm, where its straight sides take over from the elbow.
    for (const Arm& a : arms) {
        for (Vec2 corner : {a.u * a.length + a.v * a.half, a.u * a.length - a.v * a.half})
            angles.push_back(wrap(std::atan2(corner.y, corner.x)));
        float base = std::atan2(a.u.y, a.u.x);
        angles.push_back(wrap(base + kPi / 2));
        angles.push_back(wrap(base - kPi / 2));
    }
    std::sort(angles.begin(), angles.end());
    angles.erase(std::unique(angles.begin(), angles.end(), [](float x, float y) { return y - x < 1e-5f; }),
                 angles.end());

    // Insert the exact angle wherever the boundary passes from one part or side to another.
    std::vector<float> traced;
    for (size_t i = 0; i < angles.size(); ++i) {
        float a0 = angles[i], a1 = i + 1 < angles.size() ? angles[i + 1] : angles[0] + kTau;
        traced.push_back(a0);
        int l0 = castTile(arms, half, a0).label, l1 = castTile(arms, half, a1).label;
        if (l0 == l1) continue;
        // Halves the gap until it closes in on the label change, such as the inner corner of a
        // bend where two sides cross. From the widest gap, 30 degrees at level 0, 24 halvings
        // reach about the precision of a float.
        float lo = a0, hi = a1;
        for (int k = 0; k < 24; ++k) {
            float mid = 0.5f * (lo + hi);
            (castTile(arms, half, mid).label == l0 ? lo : hi) = mid;
        }
        traced.push_back(0.5f * (lo + hi));
    }
    std::vector<Vec2> ring;
    for (float a : traced) {
        Vec2 p = Vec2{std::cos(a), std::sin(a)} * castTile(arms, half, a).r;
        if (ring.empty() || (p - ring.back()).length() >= 1e-6f) ring.push_back(p);
    }
    if (ring.size() > 1 && (ring.front() - ring.back()).length() < 1e-6f) ring.pop_back();
    // Edge i (ring[i] → ring[i+1]) lies on a side or the elbow unless its middle is on an arm's end.
    std::vector<bool> sideEdge;
    for (size_t i = 0; i < ring.size(); ++i) {
        // Judged by the middle of the edge because a corner point belongs to both a side and an
        // end.
        Vec2 mid = (ring[i] + ring[(i + 1) % ring.size()]) * 0.5f;
        sideEdge.push_back(castTile(arms, half, std::atan2(mid.y, mid.x)).label % 4 != End);
    }
    // The rays that trace the elbow also land all along the straight sides: drop the
    // points where the outline goes straight on (same kind of edge on both sides).
    for (size_t i = 0; ring.size() > 3 && i < ring.size();) {
        size_t n = ring.size(), prev = (i + n - 1) % n, next = (i + 1) % n;
        Vec2 a = ring[i] - ring[prev], b = ring[next] - ring[i];
        float cross = a.x * b.y - a.y * b.x;
        // The cross product is scaled by both lengths, so the limit is on the turn angle, not the
        // tile's size. Both arrays lose the same index to stay in step, and i stays put because
        // the next point has moved into it. Points between a side and an end are kept.
        if (sideEdge[prev] == sideEdge[i] && a.dot(b) > 0 && std::fabs(cross) <= 1e-5f * a.length() * b.length()) {
            ring.erase(ring.begin() + long(i));
            sideEdge.erase(sideEdge.begin() + long(i));  // edge prev now reaches ring[next]
            continue;
        }
        ++i;
    }
    // Tiles meet their neighbours at the arm ends: no fringe there, or a seam shows.
    meshbuild::fillStar(m, {}, ring, Color::white(), MeshChannel::Fill, &sideEdge);
    if (!(s.outlineWidth > 0) || ring.size() < 3) return;

    // Outline runs of consecutive side edges, starting just after an end edge.
    const size_t count = ring.size();
    // Starting after an end edge keeps a side run from being split at index 0. With flags side,
    // end, side, end, start is 2 and the runs are edge 2 and edge 0, each stroked as one open
    // line.
    size_t start = 0;
    bool any = false;
    for (size_t i = 0; i < count; ++i)
        if (!sideEdge[i]) {
            start = (i + 1) % count;
            any = true;
            break;
        }
    // Without an end edge the disc has covered the arm ends, as with length 0, and the outline is
    // one closed line.
    if (!any) {
        meshbuild::stroke(m, ring, true, s.outlineWidth, s.outlineColor, MeshChannel::Outline);
        return;
    }
    std::vector<Vec2> run;
    for (size_t k = 0; k < count; ++k) {
        size_t i = (start + k) % count;
        if (sideEdge[i]) {
            if (run.empty()) run.push_back(ring[i]);
            run.push_back(ring[(i + 1) % count]);
        } else if (!run.empty()) {
            meshbuild::stroke(m, run, false, s.outlineWidth, s.outlineColor, MeshChannel::Outline);
            run.clear();
        }
    }
    if (!run.empty()) meshbuild::stroke(m, run, false, s.outlineWidth, s.outlineColor, MeshChannel::Outline);
}

// Handles each alternative of Shape by overload. A new alternative needs one here, in KeyWriter
// and in the visitors of curveRadius and shapeBounds, or std::visit will not compile. tessellate
// has already clamped lod.
struct Tessellator {
    Mesh& m;
    int lod;

    void operator()(const CircleShape& s) const {
        if (!(s.radius > 0)) return;
        disc(m, {}, s.radius, lod);
        if (s.outlineWidth > 0) {
            // A stroke is centred on its line, so pulling it in by half its width keeps it inside
            // the edge: radius 0.5 and width 0.1 give a line at 0.45 covering 0.4 to 0.5.
            float w = std::min(s.outlineWidth, s.radius);
            auto pts = meshbuild::arcPoints({}, s.radius - w * 0.5f, 0, 360, segmentsPerTurn(lod));
            pts.pop_back();
            meshbuild::stroke(m, pts, true, w, s.outlineColor, MeshChannel::Outline);
        }
    }
    void operator()(const RingShape& s) const {
        auto pts = meshbuild::arcPoints({}, s.radius, 0, 360, segmentsPerTurn(lod));
        pts.pop_back();
        meshbuild::stroke(m, pts, true, s.thickness, Color::white());
    }
    void operator()(const ArcShape& s) const {
        float sweep = std::clamp(s.sweepDegrees, -360.f, 360.f);
        if (std::fabs(sweep) >= 360.f) return (*this)(RingShape{s.radius, s.thickness});
        auto pts = meshbuild::arcPoints({}, s.radius, s.startDegrees, sweep, arcSegments(sweep, lod));
        meshbuild::stroke(m, pts, false, s.thickness, Color::white());
        if (s.roundCaps && s.thickness > 0) {
            disc(m, pts.front(), s.thickness * 0.5f, std::max(0, lod - 1));
            disc(m, pts.back(), s.thickness * 0.5f, std::max(0, lod - 1));
        }
    }
    void operator()(const RoundedRectShape& s) const {
        if (!(s.size.x > 0) || !(s.size.y > 0)) return;
        meshbuild::fillStar(m, {}, roundedRectPoints(s.size, s.cornerRadius, lod), Color::white());
        if (s.outlineWidth > 0) {
            float w = std::min({s.outlineWidth, s.size.x * 0.5f, s.size.y * 0.5f});
            // Shrinking the size by w and the corner by half of w keeps the outline parallel to
            // the edge: a 2 by 1 rectangle with corner 0.3 and width 0.1 is stroked along 1.9 by
            // 0.9 with corner 0.25.
            auto pts = roundedRectPoints(s.size - Vec2{w, w}, s.cornerRadius - w * 0.5f, lod);
            meshbuild::stroke(m, pts, true, w, s.outlineColor, MeshChannel::Outline);
        }
    }
    void operator()(const TileShape& s) const { tile(m, s, lod); }
    void operator()(const GlowShape& s) const {
        // A soft edge hides facets: half the segments of a hard one.
        meshbuild::radialGradient(m, {}, s.radius, s.innerRadius, s.falloff, Color::white(),
                                  std::max(8, segmentsPerTurn(lod) / 2));
    }
    void operator()(const LineShape& s) const {
        meshbuild::stroke(m, s.points, s.closed, s.width, Color::white());
        if (s.roundCaps && !s.closed && s.points.size() >= 2) {
            disc(m, s.points.front(), s.width * 0.5f, 1);
            disc(m, s.points.back(), s.width * 0.5f, 1);
        }
    }
    void operator()(const PolygonShape& s) const {
        if (s.points.size() < 3) return;
        Vec2 c;
        for (Vec2 p : s.points) c += p;
        c = c / float(s.points.size());
        meshbuild::fillStar(m, c, s.points, Color::white());
        if (s.outlineWidth > 0) meshbuild::stroke(m, s.points, true, s.outlineWidth, s.outlineColor, MeshChannel::Outline);
    }
};

// Cache key: the alternative's index and every field's bytes.
struct KeyWriter {
    std::string& k;
    // Fields go in as raw bytes in a fixed order without separators. A field left out would let
    // two different shapes share one mesh, so a new field of a shape has to be added to its
    // overload below.
    void put(const void* p, size_t n) const { k.append(static_cast<const char*>(p), n); }
    void f(float v) const {
        if (v == 0) v = 0;  // -0 and 0 are the same shape
        put(&v, sizeof v);
    }
    void c(Color v) const { f(v.r), f(v.g), f(v.b), f(v.a); }
    void pts(const std::vector<Vec2>& v) const {
        size_t n = v.size();
        put(&n, sizeof n);
        for (Vec2 p : v) f(p.x), f(p.y);
    }
    void operator()(const CircleShape& s) const { f(s.radius), f(s.outlineWidth), c(s.outlineColor); }
    void operator()(const RingShape& s) const { f(s.radius), f(s.thickness); }
    void operator()(const ArcShape& s) const {
        f(s.radius), f(s.thickness), f(s.startDegrees), f(s.sweepDegrees), f(s.roundCaps ? 1.f : 0.f);
    }
    void operator()(const RoundedRectShape& s) const {
        f(s.size.x), f(s.size.y), f(s.cornerRadius), f(s.outlineWidth), c(s.outlineColor);
    }
    void operator()(const TileShape& s) const {
        f(s.entryDegrees), f(s.exitDegrees), f(s.length), f(s.width), f(s.outlineWidth), c(s.outlineColor);
    }
    void operator()(const GlowShape& s) const { f(s.radius), f(s.innerRadius), f(s.falloff); }
    void operator()(const LineShape& s) const {
        pts(s.points), f(s.width), f(s.closed ? 1.f : 0.f), f(s.roundCaps ? 1.f : 0.f);
    }
    void operator()(const PolygonShape& s) const { pts(s.points), f(s.outlineWidth), c(s.outlineColor); }
};

float curveRadius(const Shape& shape) {
    struct V {
        float operator()(const CircleShape& s) const { return s.radius; }
        float operator()(const RingShape& s) const { return s.radius; }
        float operator()(const ArcShape& s) const { return s.radius; }
        float operator()(const RoundedRectShape& s) const { return s.cornerRadius; }
        float operator()(const TileShape& s) const { return s.width * 0.5f; }
        float operator()(const GlowShape& s) const { return s.radius; }
        float operator()(const LineShape& s) const { return s.roundCaps ? s.width * 0.5f : 0.f; }
        float operator()(const PolygonShape&) const { return 0.f; }
    };
    return std::visit(V{}, shape);
}

}  // namespace

Mesh tessellate(const Shape& shape, int lod) {
    auto t0 = std::chrono::steady_clock::now();
    Mesh m;
    std::visit(Tessellator{m, std::clamp(lod, 0, kShapeLods - 1)}, shape);
    m.updateBounds();
    g_stats.meshes++;
    g_stats.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return m;
}

int shapeLod(const Shape& shape, float pixelsPerUnit) {
    // Works on the radius in pixels; a mirrored, negative scale counts the same. Radius 0.5 at 100
    // pixels per unit is 50, so level 2. The limits grow fourfold while the segments double, which
    // holds the gap between chord and curve to about 0.2 pixels at the top of levels 0 to 2.
    float r = curveRadius(shape) * std::fabs(pixelsPerUnit);
    if (!(r > 0)) return 0;
    return r < 6 ? 0 : r < 24 ? 1 : r < 96 ? 2 : 3;
}

std::shared_ptr<const Mesh> cachedMesh(const Shape& shape, int lod) {
    static std::unordered_map<std::string, std::shared_ptr<const Mesh>> cache;
    lod = std::clamp(lod, 0, kShapeLods - 1);
    std::string key;
    key.push_back(char(shape.index()));
    key.push_back(char(lod));
    std::visit(KeyWriter{key}, shape);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    // A use count of 1 means that only the cache holds the mesh. Meshes still held elsewhere stay,
    // so the cache can remain above 4096.
    if (cache.size() > 4096)  // drop meshes nobody draws any more
        std::erase_if(cache, [](const auto& kv) { return kv.second.use_count() == 1; });
    auto mesh = std::make_shared<const Mesh>(tessellate(shape, lod));
    cache.emplace(std::move(key), mesh);
    return mesh;
}

Rect shapeBounds(const Shape& shape) {
    // Worked out from the parameters (not a tessellation), never smaller than the shape.
    auto square = [](float r) { return r > 0 && std::isfinite(r) ? Rect{-r, -r, 2 * r, 2 * r} : Rect{}; };
    auto ofPoints = [](const std::vector<Vec2>& pts, float pad) {
        if (pts.empty()) return Rect{};
        float x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
        for (Vec2 p : pts) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        return Rect{x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad};
    };
    struct V {
        decltype(square)& sq;
        decltype(ofPoints)& pts;
        Rect operator()(const CircleShape& s) const { return sq(s.radius); }
        Rect operator()(const RingShape& s) const { return sq(s.radius + s.thickness * 0.5f); }
        Rect operator()(const ArcShape& s) const { return sq(s.radius + s.thickness * 0.5f); }
        Rect operator()(const RoundedRectShape& s) const {
            return s.size.x > 0 && s.size.y > 0 ? Rect{-s.size.x / 2, -s.size.y / 2, s.size.x, s.size.y} : Rect{};
        }
        Rect operator()(const TileShape& s) const {
            // The farthest point is an arm's corner, and the arms may point anywhere, hence a
            // square. Length 0.5, width 0.5 and outline 0.05 give sqrt(0.25 + 0.0625) = 0.559,
            // plus 0.025, so 0.584 each way.
            float h = s.width * 0.5f, r = std::sqrt(s.length * s.length + h * h) + s.outlineWidth * 0.5f;
            return sq(std::max(r, h));
        }
        Rect operator()(const GlowShape& s) const { return sq(s.radius); }
        Rect operator()(const LineShape& s) const { return pts(s.points, s.width * 0.5f); }
        Rect operator()(const PolygonShape& s) const { return pts(s.points, s.outlineWidth * 0.5f); }
    };
    return std::visit(V{square, ofPoints}, shape);
}

TessellationStats tessellationStats() { return g_stats; }

}  // namespace engine
