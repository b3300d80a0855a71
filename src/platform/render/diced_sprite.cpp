/*
 * Cuts the image once, in the constructor, into cells that hold a texel rectangle and a local one,
 * and drops those whose pixels all have zero alpha. The whole image still becomes one texture,
 * from which draw copies each kept cell. An empty image leaves no cells, and draw then returns at
 * once.
 */
#include "platform/render/diced_sprite.h"

#include "platform/log.h"

#include <algorithm>

namespace engine {

DicedSprite::DicedSprite(const Image& image, int cellPixels, float pixelsPerUnit, Vec2 pivot) {
    if (image.empty()) return;
    if (cellPixels <= 0) {
        log::warningf("A diced sprite's cell of {} pixels is cut at 32", cellPixels);
        cellPixels = 32;
    }
    // Written as a negation so that NaN also falls back to 100.
    if (!(pixelsPerUnit > 0)) pixelsPerUnit = 100;
    const int w = image.width(), h = image.height();
    // A 200 by 100 image at 100 pixels per unit with a centred pivot has its left edge at -1 and
    // its top at 0.5.
    const float left = -pivot.x * float(w) / pixelsPerUnit, top = (1 - pivot.y) * float(h) / pixelsPerUnit;
    bounds_ = {left, top - float(h) / pixelsPerUnit, float(w) / pixelsPerUnit, float(h) / pixelsPerUnit};
    for (int y0 = 0; y0 < h; y0 += cellPixels)
        for (int x0 = 0; x0 < w; x0 += cellPixels) {
            ++cellsCut_;
            // Cells on the right and bottom edges are cut short: a width of 100 with cells of 32
            // gives 32, 32, 32 and 4.
            const int cw = std::min(cellPixels, w - x0), ch = std::min(cellPixels, h - y0);
            bool visible = false;
            for (int y = y0; y < y0 + ch && !visible; ++y)
                for (int x = x0; x < x0 + cw; ++x)
                    if (image.at(x, y).a > 0) {
                        visible = true;
                        break;
                    }
            if (!visible) continue;
            Cell c;
            c.texels = {x0, y0, cw, ch};
            c.local = {left + float(x0) / pixelsPerUnit, top - float(y0 + ch) / pixelsPerUnit, float(cw) / pixelsPerUnit,
                       float(ch) / pixelsPerUnit};
            cells_.push_back(c);
        }
    texture_ = Texture::fromImage(image, "diced");
}

void DicedSprite::draw(DrawContext& ctx, const Affine2& m) {
    if (tint.a <= 0 || cells_.empty()) return;
    SDL_Texture* t = texture_.sdl(ctx.list.sdl());
    if (!t) return;
    for (const Cell& c : cells_) {
        Color k{tint.r * c.tint.r, tint.g * c.tint.g, tint.b * c.tint.b, tint.a * c.tint.a};
        if (k.a <= 0) continue;
        // Unit square (u right, v down) onto the cell's rectangle.
        Affine2 unit{c.local.w, 0, 0, -c.local.h, c.local.x, c.local.y + c.local.h};
        ctx.list.addTexture(t, &c.texels, m * unit, k, blend);
    }
}

}  // namespace engine
