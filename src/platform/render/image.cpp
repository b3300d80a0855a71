/*
 * Moves pixels between SDL surfaces and tightly packed RGBA images, and makes new images from
 * them. Loading goes through fromSurface, so every source format ends in the same layout, while
 * saving lends that memory to SDL without a copy. Failures come back as an empty image or false.
 */
#include "platform/render/image.h"

#include <SDL.h>
#include <SDL_image.h>

namespace engine {

Image::Image(int width, int height, Rgba fill)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0),
      pixels_(size_t(width_) * size_t(height_), fill) {}

Image Image::fromSurface(SDL_Surface* surface) {
    if (!surface) return {};
    // RGBA32 means the bytes r, g, b, a in memory on either endianness, matching Rgba.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return {};
    Image img(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    // Copied row by row because SDL may pad its rows, while ours are exactly width × 4 bytes.
    for (int y = 0; y < rgba->h; ++y)
        SDL_memcpy(&img.at(0, y), static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                   size_t(img.pitch()));
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return img;
}

Image Image::load(const std::string& path, std::string& error) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) {
        error = IMG_GetError();
        if (error.empty()) error = "unreadable image";
        return {};
    }
    Image img = fromSurface(s);
    SDL_FreeSurface(s);
    if (img.empty()) error = "the image has no pixels";
    return img;
}

bool Image::savePng(const std::string& path, std::string& error) const {
    if (empty()) {
        error = "the image is empty";
        return false;
    }
    // The surface only borrows the pixels, so freeing it leaves the image intact.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba*>(pixels_.data()), width_, height_, 32,
                                                        pitch(), SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        error = SDL_GetError();
        return false;
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) error = IMG_GetError();
    SDL_FreeSurface(s);
    return ok;
}

Image Image::grayscale() const {
    Image out = *this;
    for (Rgba& p : out.pixels_) {
        // The weights add up to 1000 and the 500 rounds to nearest: pure red gives 76745 / 1000 =
        // 76.
        auto y = uint8_t((p.r * 299u + p.g * 587u + p.b * 114u + 500u) / 1000u);
        p = {y, y, y, p.a};
    }
    return out;
}

Image Image::placeholder(int size) {
    if (size < 2) size = 2;
    Image img(size, size);
    const int cell = size / 4 > 0 ? size / 4 : 1;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            img.at(x, y) = ((x / cell + y / cell) % 2) ? Rgba{255, 0, 255, 255} : Rgba{20, 0, 20, 255};
    return img;
}

}  // namespace engine
