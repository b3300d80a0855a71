// Small value types shared by the engine and the game: 2D vectors, colours, rectangles.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Exact comparison of both components, with no tolerance for rounding.
    constexpr bool operator==(const Vec2&) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
    // A zero vector has no direction and gives (0, 0) instead of a division by zero.
    Vec2 normalized() const { float l = length(); return l > 0 ? *this / l : Vec2{}; }
    /// Rotates counter-clockwise by `degrees`.
    Vec2 rotated(float degrees) const {
        // The factor is pi / 180. With y pointing up, 90 degrees turns (1, 0) into (0, 1), apart
        // from rounding.
        float r = degrees * 0.017453292519943295f, c = std::cos(r), s = std::sin(r);
        return {x * c - y * s, x * s + y * c};
    }
    // `t` is not clamped: from (0, 0) to (10, 20), 0.25 gives (2.5, 5), and 1.5 goes past `b` to
    // (15, 30).
    static Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};

inline constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

/// Linear RGBA colour, components 0..1 (straight alpha).
struct Color {
    // A default colour is opaque white.
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;

    /// From 0xRRGGBB or 0xRRGGBBAA written as `hex(0xff8800)` / `hexa(0xff880080)`.
    static constexpr Color hex(uint32_t rgb) {
        // 0xff8800 gives 1, 136 / 255 (about 0.533) and 0. Bits above the lowest 24 are ignored.
        return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, 1};
    }
    // Alpha is the lowest byte, so 0xff880080 has alpha 128 / 255. A six-digit value passed here
    // would have its blue read as alpha.
    static constexpr Color hexa(uint32_t rgba) {
        return {((rgba >> 24) & 255) / 255.f, ((rgba >> 16) & 255) / 255.f,
                ((rgba >> 8) & 255) / 255.f, (rgba & 255) / 255.f};
    }
    constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
    // Alpha is blended like the other components, without weighting them, and `t` is not clamped.
    static constexpr Color lerp(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                a.a + (b.a - a.a) * t};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    uint8_t r8() const { return to8(r); }
    uint8_t g8() const { return to8(g); }
    uint8_t b8() const { return to8(b); }
    uint8_t a8() const { return to8(a); }

private:
    // Clamped first, because a value outside 0..1 would wrap around in eight bits. Rounding to
    // nearest sends 0.5 to 128 and brings the bytes given to hex() back unchanged.
    static uint8_t to8(float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    // The left and top edges (smallest x and y) belong to the rectangle, the opposite ones do not,
    // so a point on the border of two neighbours lies in one only. With no width or height it
    // contains nothing.
    constexpr bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    constexpr bool operator==(const Rect&) const = default;
};

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.f;
inline constexpr float kRad2Deg = 180.f / kPi;

}  // namespace engine
