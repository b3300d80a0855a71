/*
 * Builds triangle meshes for filled outlines, strokes and radial glows by appending to a Mesh.
 * Each builder notes the vertex count on entry and offsets its indices by it, so several shapes
 * can share one mesh. Fills and strokes add pairs of vertices at one position, one in full colour
 * and one transparent, with opposite offsets of half a unit that form the soft edge. The builders
 * leave the bounds alone, so updateBounds has to run after them.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

void Mesh::updateBounds() {
    if (vertices.empty()) {
        bounds = {};
        return;
    }
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const MeshVertex& v : vertices) {
        x0 = std::min(x0, v.pos.x), y0 = std::min(y0, v.pos.y);
        x1 = std::max(x1, v.pos.x), y1 = std::max(y1, v.pos.y);
    }
    bounds = {x0, y0, x1 - x0, y1 - y0};
}

namespace meshbuild {
namespace {

// Outward normal of the edge a→b for a counter-clockwise outline (y up).
Vec2 edgeNormal(Vec2 a, Vec2 b) {
    // For the bottom edge (0,0)→(1,0) this gives (0,-1), pointing down and out of the shape.
    Vec2 e = (b - a).normalized();
    return {e.y, -e.x};
}

// Miter vector from the normals of the two edges meeting at a vertex, with its
// length capped so that sharp corners do not throw the fringe far away.
Vec2 miter(Vec2 n0, Vec2 n1) {
    Vec2 m = n0 + n1;
    float l2 = m.dot(m);
    if (l2 < 1e-6f) return n0;  // the edges fold back on each other
    // After scaling, the dot product with either unit normal is 1, so a corner shifted along it
    // moves both edges by the same distance. A right angle with normals (0,-1) and (1,0) gives
    // (1,-1), of length about 1.41.
    m = m * (2.f / l2);
    float len = m.length();
    constexpr float kMaxMiter = 4.f;
    return len > kMaxMiter ? m * (kMaxMiter / len) : m;
}

std::vector<Vec2> dedupe(const std::vector<Vec2>& pts, bool closed) {
    std::vector<Vec2> out;
    out.reserve(pts.size());
    for (Vec2 p : pts)
        if (out.empty() || (p - out.back()).length() > 1e-6f) out.push_back(p);
    if (closed && out.size() > 2 && (out.front() - out.back()).length() <= 1e-6f) out.pop_back();
    return out;
}

}  // namespace

// Fills the ring as a fan around `centre`, so every ring point must be visible from there or
// triangles will spill outside the outline. Flag i of `smooth` belongs to the edge from point i to
// the next; a list of another length is ignored and all edges become smooth.
void fillStar(Mesh& m, Vec2 centre, const std::vector<Vec2>& ringIn, Color color, MeshChannel channel,
              const std::vector<bool>* smooth) {
    std::vector<Vec2> ring = ringIn;
    std::vector<bool> edges = smooth && smooth->size() == ringIn.size() ? *smooth : std::vector<bool>(ringIn.size(), true);
    // Drop repeated points, keeping the edge flags with the points that stay.
    for (size_t i = ring.size(); i-- > 1;)
        if ((ring[i] - ring[i - 1]).length() <= 1e-6f) {
            // Point i repeats point i-1, so the empty edge between them is edge i-1 and its flag
            // goes. Walking backwards keeps the indices still to visit valid.
            ring.erase(ring.begin() + long(i));
            edges.erase(edges.begin() + long(i - 1));
        }
    if (ring.size() > 2 && (ring.front() - ring.back()).length() <= 1e-6f) {
        ring.pop_back();
        edges.pop_back();
    }
    const int n = int(ring.size());
    if (n < 3) return;
    const int base = int(m.vertices.size());
    Color clear = color.withAlpha(0);
    m.vertices.push_back({centre, {}, 0, color, channel});
    for (int i = 0; i < n; ++i) {
        Vec2 prev = ring[(i + n - 1) % n], cur = ring[i], next = ring[(i + 1) % n];
        bool before = edges[size_t((i + n - 1) % n)], after = edges[size_t(i)];
        Vec2 n0 = edgeNormal(prev, cur), n1 = edgeNormal(cur, next);
        // A corner between a smooth and a sharp edge moves along the smooth one's normal,
        // which keeps the sharp edge on its line.
        Vec2 mv = before && after ? miter(n0, n1) : before ? n0 : after ? n1 : Vec2{};
        float aa = before || after ? 0.5f : 0.f;
        m.vertices.push_back({cur, mv, -aa, color, channel});
        m.vertices.push_back({cur, mv, aa, aa > 0 ? clear : color, channel});
    }
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        int in0 = base + 1 + 2 * i, out0 = in0 + 1, in1 = base + 1 + 2 * j, out1 = in1 + 1;
        m.indices.insert(m.indices.end(), {base, in0, in1});
        // Only smooth edges get the fringe quad; a sharp edge ends at the fan.
        if (edges[size_t(i)]) m.indices.insert(m.indices.end(), {in0, out0, out1, in0, out1, in1});
    }
}

// Lays four vertices across the line at each point and joins neighbouring points with three bands:
// fringe, body, fringe. Open ends are cut flat and have no fringe of their own.
void stroke(Mesh& m, const std::vector<Vec2>& ptsIn, bool closed, float width, Color color, MeshChannel channel) {
    std::vector<Vec2> pts = dedupe(ptsIn, closed);
    const int n = int(pts.size());
    // Written as a negation so that a NaN width is rejected too.
    if (n < 2 || !(width > 0)) return;
    if (closed && n < 3) closed = false;
    const float hw = width * 0.5f;
    const int base = int(m.vertices.size());
    Color clear = color.withAlpha(0);
    for (int i = 0; i < n; ++i) {
        Vec2 mv;
        bool hasPrev = closed || i > 0, hasNext = closed || i < n - 1;
        Vec2 nPrev = hasPrev ? edgeNormal(pts[(i + n - 1) % n], pts[i]) : Vec2{};
        Vec2 nNext = hasNext ? edgeNormal(pts[i], pts[(i + 1) % n]) : Vec2{};
        mv = !hasPrev ? nNext : !hasNext ? nPrev : miter(nPrev, nNext);
        Vec2 left = pts[i] + mv * hw, right = pts[i] - mv * hw;
        m.vertices.push_back({left, mv, 0.5f, clear, channel});
        m.vertices.push_back({left, mv, -0.5f, color, channel});
        m.vertices.push_back({right, -mv, -0.5f, color, channel});
        m.vertices.push_back({right, -mv, 0.5f, clear, channel});
    }
    const int segs = closed ? n : n - 1;
    for (int i = 0; i < segs; ++i) {
        // The modulo joins the last point to the first when closed; an open line stops one segment
        // earlier and never wraps.
        int a = base + 4 * i, b = base + 4 * ((i + 1) % n);
        for (int k = 0; k < 3; ++k)
            m.indices.insert(m.indices.end(), {a + k, b + k, b + k + 1, a + k, b + k + 1, a + k + 1});
    }
}

void radialGradient(Mesh& m, Vec2 centre, float radius, float inner, float falloff, Color color, int segments) {
    if (!(radius > 0) || segments < 3) return;
    inner = std::clamp(inner, 0.f, radius);
    // A falloff of zero would make pow(0, 0) equal 1 and leave the rim at full alpha.
    if (!(falloff > 0)) falloff = 1;
    constexpr int kRings = 6;
    const int base = int(m.vertices.size());
    m.vertices.push_back({centre, {}, 0, color, MeshChannel::Fill});
    for (int r = 0; r <= kRings; ++r) {
        float s = float(r) / kRings;
        float rad = inner + (radius - inner) * s;
        // Full alpha at the inner radius, zero at the rim. With radius 10, inner 4 and falloff 2,
        // ring 3 has s = 0.5, radius 7 and a quarter of the alpha.
        float alpha = color.a * std::pow(1.f - s, falloff);
        for (int i = 0; i < segments; ++i) {
            float a = float(i) / segments * 2.f * kPi;
            Vec2 p = centre + Vec2{std::cos(a), std::sin(a)} * rad;
            m.vertices.push_back({p, {}, 0, color.withAlpha(alpha), MeshChannel::Fill});
        }
    }
    auto at = [&](int ring, int i) { return base + 1 + ring * segments + (i % segments); };
    for (int i = 0; i < segments; ++i) m.indices.insert(m.indices.end(), {base, at(0, i), at(0, i + 1)});
    for (int r = 0; r < kRings; ++r)
        for (int i = 0; i < segments; ++i)
            m.indices.insert(m.indices.end(),
                             {at(r, i), at(r + 1, i), at(r + 1, i + 1), at(r, i), at(r + 1, i + 1), at(r, i + 1)});
}

// Returns segments + 1 points with both ends included: a sweep of 90 from 0 in 3 segments gives 0,
// 30, 60 and 90 degrees. A negative sweep runs the other way.
std::vector<Vec2> arcPoints(Vec2 centre, float radius, float startDeg, float sweepDeg, int segments) {
    std::vector<Vec2> pts;
    segments = std::max(segments, 1);
    pts.reserve(size_t(segments) + 1);
    for (int i = 0; i <= segments; ++i) {
        float a = (startDeg + sweepDeg * float(i) / float(segments)) * kDeg2Rad;
        pts.push_back(centre + Vec2{std::cos(a), std::sin(a)} * radius);
    }
    return pts;
}

}  // namespace meshbuild
}  // namespace engine
