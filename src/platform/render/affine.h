// 2D affine transforms: the world, view and canvas matrices of the drawing layer.
#pragma once

#include "platform/math.h"

#include <cmath>

namespace engine {

/// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr Affine2 identity() { return {}; }
    static constexpr Affine2 translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static constexpr Affine2 scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    /// Counter-clockwise rotation in a y-up frame.
    static Affine2 rotate(float degrees) {
        float r = degrees * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }
    /// Translation · rotation · scale, the order of an object's transform.
    static Affine2 trs(Vec2 t, float degrees, Vec2 s) {
        Affine2 m = rotate(degrees);
        m.a *= s.x, m.b *= s.x, m.c *= s.y, m.d *= s.y;
        m.tx = t.x, m.ty = t.y;
        return m;
    }

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// The linear part only (directions, offsets).
    constexpr Vec2 applyLinear(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    constexpr float determinant() const { return a * d - b * c; }

    /// `*this` after `o`: (m * o).apply(p) == m.apply(o.apply(p)).
    constexpr Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }

    /// Inverse; the identity when the matrix is singular.
    Affine2 inverse() const {
        float det = determinant();
        if (det == 0 || !std::isfinite(det)) return {};
        float id = 1.f / det;
        Affine2 r{d * id, -b * id, -c * id, a * id, 0, 0};
        r.tx = -(r.a * tx + r.c * ty);
        r.ty = -(r.b * tx + r.d * ty);
        return r;
    }

    /// Whether every entry is a finite number.
    bool finite() const {
        return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(tx) &&
               std::isfinite(ty);
    }

    /// Geometric mean of the axis scales (pixels per local unit for a similarity).
    float uniformScale() const { return std::sqrt(std::fabs(determinant())); }
};

}  // namespace engine
