// Textures: images made by code or loaded from PNG, and off-screen render targets.
//
// A Texture is a shared handle. Image textures keep their pixels in memory and are
// uploaded to the SDL renderer on first use, so they can be made before a window
// exists and survive a renderer being replaced. Every GPU texture is released by
// releaseGpuTextures() before its SDL renderer is destroyed (SDL would free them
// itself and leave our handles dangling).
#pragma once

#include "platform/render/image.h"

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

enum class TextureFilter { Linear, Nearest };

namespace detail {
struct TextureData;
}

class Texture {
public:
    Texture() = default;

    /// A texture of these pixels (kept in memory for re-upload).
    static Texture fromImage(Image image, std::string name = {}, TextureFilter filter = TextureFilter::Linear);
    /// The image at `path`, cached by path. A missing or unreadable file gives one
    /// warning naming it and the placeholder checkerboard (isPlaceholder() is true).
    static Texture load(const std::string& path);
    /// Forgets the textures loaded by path (a changed file is read again).
    static void clearLoadCache();
    /// The shared placeholder checkerboard.
    static Texture placeholder();

    bool valid() const { return d_ != nullptr; }
    explicit operator bool() const { return valid(); }
    int width() const;
    int height() const;
    const std::string& name() const;
    bool isPlaceholder() const;
    TextureFilter filter() const;
    /// The pixels in memory, or null for a render target.
    const Image* image() const;
    /// Process-unique id (0 when empty); equal ids are the same texture.
    uint64_t id() const;
    bool operator==(const Texture& o) const { return d_ == o.d_; }

    /// The GPU texture for `renderer`, uploaded on first use; null when it cannot be
    /// made (the reason is logged once).
    SDL_Texture* sdl(SDL_Renderer* renderer) const;

    /// Replaces the pixels of an image texture (same size: updated in place on the GPU;
    /// another size: uploaded again). Ignored for render targets.
    void update(Image image);

    /// A grayscale copy (cached on this texture); for render targets the content is
    /// read back through `renderer`.
    Texture grayscale(SDL_Renderer* renderer = nullptr) const;

private:
    friend class RenderTarget;
    explicit Texture(std::shared_ptr<detail::TextureData> d) : d_(std::move(d)) {}
    std::shared_ptr<detail::TextureData> d_;
};

/// An off-screen picture the renderer can draw into and then draw or read back.
class RenderTarget {
public:
    RenderTarget() = default;
    RenderTarget(int width, int height, std::string name = "target");

    int width() const;
    int height() const;
    bool valid() const { return tex_.valid(); }
    /// Changes the size; the content is lost when it changes.
    void resize(int width, int height);
    /// The target as a texture for sprites, UI images and filters.
    const Texture& texture() const { return tex_; }
    /// The GPU texture (created on first use); null on failure.
    SDL_Texture* sdl(SDL_Renderer* renderer) const { return tex_.sdl(renderer); }
    /// Reads the content back (empty image on failure). Leaves the renderer drawing to
    /// the target that was current before.
    Image read(SDL_Renderer* renderer) const;

private:
    friend class Texture;
    Texture tex_;
};

/// Destroys every GPU texture made for `renderer`; images are uploaded again on next use.
void releaseGpuTextures(SDL_Renderer* renderer);

/// Number of image uploads so far (tests check that cached art is not uploaded again).
uint64_t textureUploadCount();

}  // namespace engine
