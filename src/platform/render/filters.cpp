/*
 * Builds blur, bloom and grayscale from plain SDL texture copies. tapDownsample() is the basic
 * step: blur() repeats it between two scratch targets and stretches the result, and bloom() uses
 * both around a threshold pass on the CPU. Scratch targets are kept by slot and reused between
 * calls; blur() takes slots 0 and 1 and bloom() 2 and 3, so bloom() can call blur() without losing
 * its own pictures. The drawing steps put the caller's render target back when they finish, but
 * leave clipping switched off while they draw.
 */
#include "platform/render/filters.h"

#include <algorithm>
#include <cmath>

namespace engine {

Filters::Filters(SDL_Renderer* renderer) : r_(renderer) {
    SDL_RendererInfo info;
    wholePixels_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// The target is created on first use and resized later. The reference points into temps_, so
// asking for the same slot again with another size changes the picture behind it.
RenderTarget& Filters::temp(size_t slot, int w, int h) {
    RenderTarget& t = temps_[slot];
    if (!t.valid())
        t = RenderTarget(w, h, "filter");
    else
        t.resize(w, h);
    return t;
}

void Filters::tapDownsample(SDL_Texture* src, const SDL_Rect* srcRect, RenderTarget& dst, float spread) {
    SDL_Texture* out = dst.sdl(r_);
    if (!src || !out) return;
    int sw = 0, sh = 0;
    SDL_QueryTexture(src, nullptr, nullptr, &sw, &sh);
    if (srcRect) sw = srcRect->w, sh = srcRect->h;
    if (sw <= 0 || sh <= 0) return;
    SDL_Texture* previous = SDL_GetRenderTarget(r_);
    SDL_SetRenderTarget(r_, out);
    SDL_RenderSetClipRect(r_, nullptr);
    const float dw = float(dst.width()), dh = float(dst.height());
    // Converts the spread from source texels to destination pixels: shrinking 400 to 100 pixels
    // with spread 1 gives an offset of 0.25.
    float ox = spread * dw / float(sw), oy = spread * dh / float(sh);
    if (wholePixels_ && spread > 0) {
        // Fractional offsets would all land on the centre tap: keep at least a pixel.
        ox = std::max(1.f, std::round(ox));
        oy = std::max(1.f, std::round(oy));
    }
    const Vec2 taps[5] = {{0, 0}, {-ox, -oy}, {-ox, oy}, {ox, oy}, {ox, -oy}};
    // The texture belongs to the caller, so its colour, alpha and blend settings are saved here
    // and restored after the taps.
    Uint8 r0 = 255, g0 = 255, b0 = 255, a0 = 255;
    SDL_BlendMode mode0 = SDL_BLENDMODE_BLEND;
    SDL_GetTextureColorMod(src, &r0, &g0, &b0);
    SDL_GetTextureAlphaMod(src, &a0);
    SDL_GetTextureBlendMode(src, &mode0);
    SDL_SetTextureColorMod(src, 255, 255, 255);
    // The alphas are 255, 128, 85, 64 and 51, which leaves each tap with about a fifth of the
    // result. The first tap overwrites the target, so old content does not show through. Where a
    // shifted copy misses an edge, the mean of the earlier taps stays.
    for (int k = 0; k < 5; ++k) {
        // Running mean: the k-th tap weighs 1/(k+1) over what is there.
        SDL_SetTextureBlendMode(src, k == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(src, Uint8(std::lround(255.0 / (k + 1))));
        SDL_FRect d{taps[k].x, taps[k].y, dw, dh};
        SDL_RenderCopyF(r_, src, srcRect, &d);
    }
    SDL_SetTextureColorMod(src, r0, g0, b0);
    SDL_SetTextureAlphaMod(src, a0);
    SDL_SetTextureBlendMode(src, mode0);
    SDL_SetRenderTarget(r_, previous);
}

void Filters::blur(const Texture& src, RenderTarget& out, int iterations, float spread, int downsample) {
    blur(src.sdl(r_), nullptr, out, iterations, spread, downsample);
}

void Filters::blur(SDL_Texture* src, const SDL_Rect* srcRect, RenderTarget& out, int iterations, float spread,
                   int downsample) {
    SDL_Texture* dst = out.sdl(r_);
    if (!src || !dst) return;
    downsample = std::max(1, downsample);
    int w = std::max(1, out.width() / downsample), h = std::max(1, out.height() / downsample);
    // After each swap a points to the newest picture. Two targets are needed because a texture
    // cannot be read while it is being drawn into.
    RenderTarget* a = &temp(0, w, h);
    RenderTarget* b = &temp(1, w, h);
    tapDownsample(src, srcRect, *a, 1.f);
    for (int i = 0; i < iterations; ++i) {
        // With spread 0.6 the passes use 0.5, 1.1, 1.7 and 2.3 texels, so the blur widens without
        // further shrinking.
        tapDownsample(a->sdl(r_), nullptr, *b, spread * float(i) + 0.5f);
        std::swap(a, b);
    }
    SDL_Texture* previous = SDL_GetRenderTarget(r_);
    SDL_SetRenderTarget(r_, dst);
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_Texture* res = a->sdl(r_);
    // Blending is off so that the stretched copy replaces what was in the output; it is turned
    // back on afterwards for later users of the scratch target.
    SDL_SetTextureBlendMode(res, SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(res, 255);
    SDL_SetTextureColorMod(res, 255, 255, 255);
    SDL_RenderCopy(r_, res, nullptr, nullptr);
    SDL_SetTextureBlendMode(res, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(r_, previous);
}

void Filters::bloom(RenderTarget& frame, const SDL_Rect& area, float threshold, float intensity) {
    SDL_Texture* f = frame.sdl(r_);
    // Written as a negated comparison so that a NaN intensity is rejected too.
    if (!f || area.w <= 0 || area.h <= 0 || !(intensity > 0)) return;
    // Staying below 1 keeps the divisor 1 - threshold above zero.
    threshold = std::clamp(threshold, 0.f, 0.999f);
    // A quarter of the size each way means reading back and filtering only about a sixteenth of
    // the pixels.
    const int w = std::max(1, area.w / 4), h = std::max(1, area.h / 4);
    RenderTarget& small = temp(2, w, h);
    tapDownsample(f, &area, small, 1.f);
    Image img = small.read(r_);
    if (img.empty()) return;
    // Keep only what rises above the threshold, stretched back to the full range.
    const float t = threshold * 255.f, k = 1.f / (1.f - threshold);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            Rgba& p = img.at(x, y);
            // With threshold 0.5, a value of 200 becomes (200 - 127.5) * 2 = 145, while 100 falls
            // below zero and is clamped to 0. Each channel is cut on its own.
            auto cut = [&](uint8_t v) { return uint8_t(std::clamp((float(v) - t) * k, 0.f, 255.f)); };
            p = {cut(p.r), cut(p.g), cut(p.b), 255};
        }
    // The texture is reused while the size matches. grayscale() shares it, so its content lasts
    // only until the next upload.
    if (upload_.width() == w && upload_.height() == h)
        upload_.update(std::move(img));
    else
        upload_ = Texture::fromImage(std::move(img), "bloom");
    RenderTarget& glow = temp(3, w, h);
    blur(upload_, glow, 4, 0.6f, 1);  // wide and soft: the glow reaches well past the edge
    SDL_Texture* g = glow.sdl(r_);
    SDL_Texture* previous = SDL_GetRenderTarget(r_);
    SDL_SetRenderTarget(r_, f);
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_SetTextureBlendMode(g, SDL_BLENDMODE_ADD);
    // Intensity above 1 has no further effect, because texture alpha ends at 255.
    SDL_SetTextureAlphaMod(g, Uint8(std::lround(std::clamp(intensity, 0.f, 1.f) * 255)));
    SDL_RenderCopy(r_, g, nullptr, &area);
    SDL_SetTextureBlendMode(g, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(g, 255);
    SDL_SetRenderTarget(r_, previous);
}

void Filters::grayscale(RenderTarget& target, const SDL_Rect& area) {
    SDL_Texture* t = target.sdl(r_);
    if (!t || area.w <= 0 || area.h <= 0) return;
    SDL_Texture* previous = SDL_GetRenderTarget(r_);
    // SDL_RenderReadPixels reads the current render target, so the target must be set before the
    // read.
    SDL_SetRenderTarget(r_, t);
    Image img(area.w, area.h);
    bool ok = SDL_RenderReadPixels(r_, &area, SDL_PIXELFORMAT_RGBA32, img.data(), img.pitch()) == 0;
    // If the read fails, the picture is left as it was and only the previous render target is
    // restored.
    if (ok) {
        img = img.grayscale();
        if (upload_.width() == area.w && upload_.height() == area.h)
            upload_.update(std::move(img));
        else
            upload_ = Texture::fromImage(std::move(img), "gray");
        SDL_Texture* u = upload_.sdl(r_);
        if (u) {
            SDL_RenderSetClipRect(r_, nullptr);
            // The gray copy replaces the pixels outright; blending would mix the old colours back
            // in wherever alpha is below full.
            SDL_SetTextureBlendMode(u, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(r_, u, nullptr, &area);
            SDL_SetTextureBlendMode(u, SDL_BLENDMODE_BLEND);
        }
    }
    SDL_SetRenderTarget(r_, previous);
}

}  // namespace engine
