/*
 * Renders round light images in code and draws them as tinted squares. The first request for a
 * pair of proportions fills a 256 by 256 white image whose alpha carries the falloff, and later
 * requests take it from a cache that lasts as long as the program. Drawing goes through the same
 * lookup, so it needs no setup call.
 */
#include "fx/GlowTexture.h"

#include "platform/render/image.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace fx {

engine::Texture GlowTexture(float innerFraction, float falloff) {
    static std::map<std::pair<int, int>, engine::Texture> cache;
    // Proportions rounded to hundredths: nearby values share one image.
    auto key = std::make_pair(int(std::lround(std::clamp(innerFraction, 0.f, 0.99f) * 100)),
                              int(std::lround(std::max(falloff, 0.1f) * 100)));
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    // The shape is read back from the rounded key, not from the arguments, so the image does not
    // depend on which caller came first: 0.054 and 0.05 both give 5 and share one picture.
    const float inner = float(key.first) / 100, power = float(key.second) / 100;
    const int n = 256;
    engine::Image img(n, n);
    // A small ordered dither keeps faint, much enlarged gradients free of rings.
    static constexpr float kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
            float r = std::min(1.f, std::sqrt(dx * dx + dy * dy));
            // The key holds at most 99 for the inner share, so the divisor stays at 0.01 or more.
            float s = r <= inner ? 0.f : (r - inner) / (1 - inner);
            // The dither shifts alpha by less than 3 of 255 and is scaled by 1 - r, so the rim and
            // the corners, where r is 1, come out at exactly 0 and the square's outline cannot
            // show.
            float a = std::pow(1 - s, power) * 255 + (kBayer[y & 3][x & 3] / 16 - 0.47f) * 6 * (1 - r);
            img.at(x, y) = {255, 255, 255, uint8_t(std::clamp(std::lround(a), 0L, 255L))};
        }
    engine::Texture t = engine::Texture::fromImage(std::move(img), "glow");
    cache.emplace(key, t);
    return t;
}

void DrawGlow(engine::DrawList& list, engine::Vec2 pixel, float radiusPixels, float innerFraction, float falloff,
              engine::Color tint, engine::BlendMode blend) {
    // Written as a negated comparison so that a NaN radius is turned away as well.
    if (tint.a <= 0 || !(radiusPixels > 0.5f)) return;
    SDL_Texture* t = GlowTexture(innerFraction, falloff).sdl(list.sdl());
    if (!t) return;
    float d = radiusPixels * 2;
    list.addTexture(t, nullptr, engine::Affine2{d, 0, 0, d, pixel.x - radiusPixels, pixel.y - radiusPixels}, tint, blend);
}

}  // namespace fx
