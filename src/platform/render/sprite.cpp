#include "platform/render/sprite.h"

namespace engine {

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
