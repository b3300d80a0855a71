// Image filters between render targets: tap blur by down-sampling, bloom, and
// grayscale.
//
// SDL_Renderer has no shaders, so the blur averages offset copies of a picture with
// running-mean alpha (1, 1/2, 1/3, …) while shrinking it with linear filtering, and
// the parts that need a per-pixel rule (bloom's threshold, grayscale) read a small
// picture back and work on the CPU. Sources are expected to be opaque.
#pragma once

#include "platform/render/texture.h"

#include <SDL.h>

#include <array>

namespace engine {

class Filters {
public:
    explicit Filters(SDL_Renderer* renderer);

    /// Draws `src` (or its `srcRect`, pixels) into all of `dst`, averaging the centre
    /// tap and four diagonal taps `spread` source texels away.
    void tapDownsample(SDL_Texture* src, const SDL_Rect* srcRect, RenderTarget& dst, float spread);

    /// Blurs `src` into `out`: a four-tap downsample to 1/`downsample` of out's size,
    /// `iterations` passes whose spread grows as spread × i + 0.5 texels, then a
    /// linear upscale into `out`.
    void blur(const Texture& src, RenderTarget& out, int iterations = 2, float spread = 0.6f, int downsample = 4);
    /// The same from part of a texture.
    void blur(SDL_Texture* src, const SDL_Rect* srcRect, RenderTarget& out, int iterations, float spread,
              int downsample);

    /// Adds a blurred copy of what is brighter than `threshold` in `area` of `frame`.
    void bloom(RenderTarget& frame, const SDL_Rect& area, float threshold, float intensity);

    /// Turns `area` of `target` gray (reads it back, converts, draws it over).
    void grayscale(RenderTarget& target, const SDL_Rect& area);

private:
    RenderTarget& temp(size_t slot, int w, int h);
    SDL_Renderer* r_;
    bool wholePixels_ = false;  // the software renderer drops fractions of a pixel
    std::array<RenderTarget, 6> temps_;
    Texture upload_;  // CPU results drawn back
};

}  // namespace engine
