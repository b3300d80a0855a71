#include "platform/render/sprite.h"

#include <cmath>
#include <map>

namespace engine {
namespace {

// A glow in the world is one textured quad: its gradient drawn once into an image.
// Far cheaper than a fan of rings, on the software renderer above all.
Texture glowTexture(float inner, float falloff) {
    static std::map<std::pair<int, int>, Texture> cache;
    int ki = int(std::lround(std::clamp(inner, 0.f, 1.f) * 64)), kf = int(std::lround(std::clamp(falloff, 0.05f, 16.f) * 16));
    auto key = std::make_pair(ki, kf);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const float in = float(ki) / 64, f = float(kf) / 16;
    constexpr int n = 128;
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (float(x) + 0.5f) / n * 2 - 1, dy = (float(y) + 0.5f) / n * 2 - 1;
            float d = std::sqrt(dx * dx + dy * dy);
            float s = in >= 1 ? (d <= 1 ? 0.f : 1.f) : std::clamp((d - in) / (1 - in), 0.f, 1.f);
            img.at(x, y) = {255, 255, 255, uint8_t(std::lround(std::pow(1 - s, f) * 255))};
        }
    Texture t = Texture::fromImage(std::move(img), "glow");
    cache.emplace(key, t);
    return t;
}

}  // namespace

void Sprite::setArt(SpriteArt art) {
    if (art == art_) return;
    art_ = std::move(art);
    meshes_ = {};
}

Vec2 Sprite::size() const {
    if (const SpriteImage* img = image()) {
        float ppu = img->pixelsPerUnit > 0 ? img->pixelsPerUnit : 100;
        return {float(img->texture.width()) / ppu, float(img->texture.height()) / ppu};
    }
    if (const Shape* s = shape()) {
        Rect b = shapeBounds(*s);
        return {b.w, b.h};
    }
    return {};
}

Rect Sprite::localBounds() const {
    if (const SpriteImage* img = image()) {
        Vec2 s = size();
        return {-img->pivot.x * s.x, -img->pivot.y * s.y, s.x, s.y};
    }
    if (const Shape* s = shape()) return shapeBounds(*s);
    return {};
}

void Sprite::draw(DrawContext& ctx, const Affine2& m) {
    if (color.a <= 0 && outlineColor.a <= 0) return;
    if (const Shape* s = shape()) {
        if (const auto* g = std::get_if<GlowShape>(s)) {
            if (!(g->radius > 0) || color.a <= 0) return;
            float r = g->radius;
            Texture tex = glowTexture(g->innerRadius / r, g->falloff);
            // Stretched by its object (a band of light): the square onto the object's axes.
            const float sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
            if (std::fabs(sx - sy) > 0.01f * std::max(sx, sy)) {
                ctx.list.addTexture(tex.sdl(ctx.list.sdl()), nullptr, m * Affine2{2 * r, 0, 0, 2 * r, -r, -r},
                                    grayscale ? grayOf(color) : color, blend);
                return;
            }
            // Round, so never turned: an upright copy is much cheaper than a rotated one.
            float size = 2 * r * m.uniformScale();
            Vec2 c = m.apply({0, 0});
            ctx.list.addTexture(tex.sdl(ctx.list.sdl()), nullptr, Affine2{size, 0, 0, size, c.x - size / 2, c.y - size / 2},
                                grayscale ? grayOf(color) : color, blend);
            return;
        }
        int lod = shapeLod(*s, m.uniformScale());
        auto& mesh = meshes_[size_t(lod)];
        if (!mesh) mesh = cachedMesh(*s, lod);
        ctx.list.addMesh(*mesh, m, color, outlineColor, blend, grayscale);
        return;
    }
    const SpriteImage* img = image();
    if (!img || !img->texture.valid() || color.a <= 0) return;
    Texture tex = grayscale ? img->texture.grayscale(ctx.list.sdl()) : img->texture;
    SDL_Texture* t = tex.sdl(ctx.list.sdl());
    if (!t) return;
    Vec2 sz = size();
    // Unit square (u right, v down) onto the local rectangle around the pivot.
    float w = flipX ? -sz.x : sz.x, h = flipY ? -sz.y : sz.y;
    float x0 = flipX ? (1 - img->pivot.x) * sz.x : -img->pivot.x * sz.x;
    float y0 = flipY ? -img->pivot.y * sz.y : (1 - img->pivot.y) * sz.y;
    Affine2 unit{w, 0, 0, -h, x0, y0};
    ctx.list.addTexture(t, nullptr, m * unit, color, blend);
}

}  // namespace engine
