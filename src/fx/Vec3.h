// A small 3-vector for the camera's glide: positions keep the camera's depth, so the
// spherical interpolation between two of them bends the path slightly, as a glide
// between two points seen from a camera plane behind the world should.
#pragma once

#include "platform/math.h"

#include <cmath>

namespace fx {

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3(engine::Vec2 v, float z_) : x(v.x), y(v.y), z(z_) {}

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr float dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    float length() const { return std::sqrt(dot(*this)); }
    constexpr engine::Vec2 xy() const { return {x, y}; }

    static Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

    /// Spherical interpolation of two vectors from the origin: the direction turns by
    /// the fraction `t` of the angle between them and the length moves linearly. Nearly
    /// parallel or zero-length vectors fall back to the straight line; `t` is clamped.
    static Vec3 slerp(Vec3 a, Vec3 b, float t) {
        t = std::clamp(t, 0.f, 1.f);
        float la = a.length(), lb = b.length();
        if (la < 1e-6f || lb < 1e-6f) return lerp(a, b, t);
        Vec3 ua = a * (1 / la), ub = b * (1 / lb);
        float c = std::clamp(ua.dot(ub), -1.f, 1.f);
        float theta = std::acos(c);
        if (theta < 1e-5f) return lerp(a, b, t);
        // Opposite directions have no single plane to turn in: pick one through a
        // perpendicular axis.
        Vec3 perp;
        if (std::fabs(c + 1) < 1e-6f) {
            perp = std::fabs(ua.x) < 0.9f ? Vec3{0, -ua.z, ua.y} : Vec3{-ua.y, ua.x, 0};
            perp = perp * (1 / perp.length());
        } else {
            perp = ub - ua * c;
            perp = perp * (1 / perp.length());
        }
        float angle = theta * t;
        Vec3 dir = ua * std::cos(angle) + perp * std::sin(angle);
        return dir * (la + (lb - la) * t);
    }
};

}  // namespace fx
