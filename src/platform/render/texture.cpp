/*
 * Keeps pictures as shared records that all copies of a handle point to, and makes their SDL
 * textures lazily. Creating or loading a texture only fills the record. The first sdl() call
 * builds the GPU object for the renderer it is given and remembers both. Each record also enters a
 * global set, which lets releaseGpuTextures() find the GPU objects of a dying renderer. Render
 * targets use the same record without pixels in memory, so their content exists only on the GPU.
 */
#include "platform/render/texture.h"

#include "platform/log.h"

#include <SDL.h>

#include <atomic>
#include <map>
#include <unordered_set>

namespace engine {
namespace detail {

// The state behind the handles. gpu and owner are set together and cleared together. For a target,
// pixels stays empty and width and height alone give the size.
struct TextureData {
    Image pixels;
    bool isTarget = false;
    int width = 0, height = 0;
    TextureFilter filter = TextureFilter::Linear;
    std::string name;
    bool placeholder = false;
    uint64_t id = 0;
    SDL_Texture* gpu = nullptr;
    SDL_Renderer* owner = nullptr;
    bool failed = false;  // logged once
    // Gray copy made on demand by grayscale() and dropped by update(), since it would show the old
    // pixels.
    std::shared_ptr<TextureData> gray;

    TextureData();
    ~TextureData();
    // Not copyable: a copy would destroy the same SDL texture twice and be absent from the live
    // set, which stores addresses.
    TextureData(const TextureData&) = delete;
    TextureData& operator=(const TextureData&) = delete;
    void releaseGpu();
};

}  // namespace detail

namespace {

using detail::TextureData;

std::unordered_set<TextureData*>& liveTextures() {
    // Never destroyed: textures held by other statics (caches) end after it would.
    static auto* set = new std::unordered_set<TextureData*>;
    return *set;
}

// Starts at 1 because id 0 means an empty handle.
std::atomic<uint64_t> g_nextId{1};
std::atomic<uint64_t> g_uploads{0};

std::map<std::string, Texture>& loadCache() {
    static std::map<std::string, Texture> cache;
    return cache;
}

}  // namespace

namespace detail {

TextureData::TextureData() : id(g_nextId++) { liveTextures().insert(this); }

// Leaves the live set on destruction, as the set holds raw pointers that releaseGpuTextures()
// follows.
TextureData::~TextureData() {
    releaseGpu();
    liveTextures().erase(this);
}

void TextureData::releaseGpu() {
    if (gpu) SDL_DestroyTexture(gpu);
    gpu = nullptr;
    owner = nullptr;
}

}  // namespace detail

// Needs no renderer. The size is read before the image is moved into the record.
Texture Texture::fromImage(Image image, std::string name, TextureFilter filter) {
    auto d = std::make_shared<TextureData>();
    d->width = image.width();
    d->height = image.height();
    d->pixels = std::move(image);
    d->name = std::move(name);
    d->filter = filter;
    return Texture(std::move(d));
}

Texture Texture::placeholder() {
    static Texture tex = [] {
        Texture t = fromImage(Image::placeholder(32), "placeholder", TextureFilter::Nearest);
        t.d_->placeholder = true;
        return t;
    }();
    return tex;
}

// Failures are cached as well: a missing file asked for ten times is tried and logged once, until
// clearLoadCache() forgets it.
Texture Texture::load(const std::string& path) {
    auto& cache = loadCache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::string error;
    Image img = Image::load(path, error);
    Texture t;
    if (img.empty()) {
        log::warningf("Could not load the image '{}': {}; showing a placeholder", path, error);
        // A placeholder of its own, named after the file, so callers can tell which one failed.
        t = fromImage(Image::placeholder(32), path, TextureFilter::Nearest);
        t.d_->placeholder = true;
    } else {
        t = fromImage(std::move(img), path);
    }
    cache.emplace(path, t);
    return t;
}

// Handles already given out share ownership of their records and keep working. Only later load()
// calls read the files again.
void Texture::clearLoadCache() { loadCache().clear(); }

int Texture::width() const { return d_ ? d_->width : 0; }
int Texture::height() const { return d_ ? d_->height : 0; }
const std::string& Texture::name() const {
    static const std::string empty;
    return d_ ? d_->name : empty;
}
bool Texture::isPlaceholder() const { return d_ && d_->placeholder; }
TextureFilter Texture::filter() const { return d_ ? d_->filter : TextureFilter::Linear; }
const Image* Texture::image() const { return d_ && !d_->isTarget ? &d_->pixels : nullptr; }
uint64_t Texture::id() const { return d_ ? d_->id : 0; }

// A record holds one GPU texture at a time. Asking with a second renderer destroys the first one's
// texture, so alternating between two renderers uploads an image at every switch.
SDL_Texture* Texture::sdl(SDL_Renderer* renderer) const {
    if (!d_ || !renderer) return nullptr;
    TextureData& d = *d_;
    if (d.gpu && d.owner == renderer) return d.gpu;
    d.releaseGpu();
    // An empty picture has nothing to create, so this returns quietly without a warning and
    // without setting failed.
    if (d.width <= 0 || d.height <= 0) return nullptr;
    if (d.isTarget) {
        d.gpu = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, d.width, d.height);
    } else {
        d.gpu = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, d.width, d.height);
        // A texture whose upload failed would show undefined content, so it is destroyed and
        // handled like a failed creation below.
        if (d.gpu && SDL_UpdateTexture(d.gpu, nullptr, d.pixels.data(), d.pixels.pitch()) != 0) {
            SDL_DestroyTexture(d.gpu);
            d.gpu = nullptr;
        }
        if (d.gpu) ++g_uploads;
    }
    if (!d.gpu) {
        // Creation is tried again at each call, but failed keeps a texture drawn every frame from
        // flooding the log.
        if (!d.failed) log::warningf("Could not make the texture '{}': {}", d.name, SDL_GetError());
        d.failed = true;
        return nullptr;
    }
    d.owner = renderer;
    SDL_SetTextureBlendMode(d.gpu, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(d.gpu, d.filter == TextureFilter::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return d.gpu;
}

// Changes the shared record, so every copy of the handle shows the new pixels and the id stays the
// same.
void Texture::update(Image image) {
    if (!d_ || d_->isTarget) return;
    TextureData& d = *d_;
    // Compared now, while the record still has the old size; the GPU texture was created with that
    // size and can only be rewritten in place if it matches.
    bool sameSize = image.width() == d.width && image.height() == d.height;
    d.pixels = std::move(image);
    d.width = d.pixels.width();
    d.height = d.pixels.height();
    d.gray.reset();
    if (d.gpu && sameSize && !d.pixels.empty()) {
        SDL_UpdateTexture(d.gpu, nullptr, d.pixels.data(), d.pixels.pitch());
        ++g_uploads;
    } else {
        d.releaseGpu();
        // The new pixels may succeed where the old ones did not, so a new failure may be logged
        // again.
        d.failed = false;
    }
}

Texture Texture::grayscale(SDL_Renderer* renderer) const {
    if (!d_) return {};
    if (d_->isTarget) {
        // Target content changes from frame to frame: read it now, do not cache.
        RenderTarget view;
        // The view shares this record, so read() works on the very same GPU texture.
        view.tex_ = *this;
        return fromImage(view.read(renderer).grayscale(), d_->name + " (gray)", d_->filter);
    }
    // Later calls return the same gray record, with the same id and no new upload.
    if (!d_->gray) d_->gray = fromImage(d_->pixels.grayscale(), d_->name + " (gray)", d_->filter).d_;
    return Texture(d_->gray);
}

RenderTarget::RenderTarget(int width, int height, std::string name) {
    auto d = std::make_shared<TextureData>();
    d->isTarget = true;
    // SDL refuses textures without area, so sizes below 1 become 1: a request for 0 by 50 gives 1
    // by 50.
    d->width = width > 0 ? width : 1;
    d->height = height > 0 ? height : 1;
    d->name = std::move(name);
    tex_ = Texture(std::move(d));
}

int RenderTarget::width() const { return tex_.width(); }
int RenderTarget::height() const { return tex_.height(); }

void RenderTarget::resize(int width, int height) {
    // A default-made target has no record yet, so it gets a new one with the default name.
    if (!tex_.d_) {
        *this = RenderTarget(width, height);
        return;
    }
    width = width > 0 ? width : 1;
    height = height > 0 ? height : 1;
    // Compared after clamping, so asking for 0 on a target 1 wide changes nothing and keeps the
    // content.
    if (width == tex_.d_->width && height == tex_.d_->height) return;
    // Only the GPU texture goes. The record stays, so handles from texture() follow the new size,
    // and the next sdl() call creates the texture.
    tex_.d_->releaseGpu();
    tex_.d_->width = width;
    tex_.d_->height = height;
    tex_.d_->failed = false;
}

Image RenderTarget::read(SDL_Renderer* renderer) const {
    SDL_Texture* t = sdl(renderer);
    if (!t) return {};
    // SDL reads from the current target, so this one is bound for the read and the previous one
    // restored before success is checked, which covers the failure path too.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, t);
    Image img(width(), height());
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, img.data(), img.pitch()) == 0;
    SDL_SetRenderTarget(renderer, previous);
    if (!ok) {
        log::warningf("Could not read the render target '{}': {}", tex_.name(), SDL_GetError());
        return {};
    }
    return img;
}

// Releasing clears the pointers in a record but leaves it in the set, so the loop's iterators stay
// valid.
void releaseGpuTextures(SDL_Renderer* renderer) {
    for (TextureData* d : liveTextures())
        if (d->owner == renderer) d->releaseGpu();
}

uint64_t textureUploadCount() { return g_uploads.load(); }

}  // namespace engine
