// Images in memory: RGBA pixels that code draws, PNG files load into, and the
// renderer reads frames back into.
#pragma once

#include "platform/math.h"

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Surface;

namespace engine {

/// One pixel, straight (not premultiplied) alpha.
struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba&) const = default;
    static Rgba from(Color c) { return {c.r8(), c.g8(), c.b8(), c.a8()}; }
};

class Image {
public:
    Image() = default;
    Image(int width, int height, Rgba fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }

    Rgba& at(int x, int y) { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
    const Rgba& at(int x, int y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
    Rgba* data() { return pixels_.data(); }
    const Rgba* data() const { return pixels_.data(); }
    /// Bytes per row (always width × 4).
    int pitch() const { return width_ * 4; }

    /// Reads a PNG (or any format SDL2_image knows). On failure returns an empty image
    /// and puts the reason in `error`.
    static Image load(const std::string& path, std::string& error);
    /// Copies an SDL surface of any format.
    static Image fromSurface(SDL_Surface* surface);
    /// Writes a PNG; false (with `error`) on failure.
    bool savePng(const std::string& path, std::string& error) const;

    /// Rec. 601 luminance of every pixel, alpha kept.
    Image grayscale() const;

    /// The magenta and black checkerboard shown in place of an image that failed to load.
    static Image placeholder(int size = 32);

private:
    int width_ = 0, height_ = 0;
    std::vector<Rgba> pixels_;
};

}  // namespace engine
