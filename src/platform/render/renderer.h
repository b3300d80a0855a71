// The renderer: draws the loaded scenes every frame.
//
// Each frame (FramePhase::Render) it collects the active renderers of the engine's
// scenes, sorts them by sorting layer, order in layer and creation (stable), and
// draws them through every active camera in order of depth, skipping those outside
// a camera's view. Cameras with filters draw into their own target first. Then it
// fills the letterbox bars, runs the post-render hooks on the finished world
// picture, draws the UI canvases by sort order, and last the overlays (the in-game
// file browser). When a hook or filter needs the world as a texture, the world is
// drawn into an off-screen frame target and copied to the output.
#pragma once

#include "platform/engine.h"
#include "platform/render/draw_list.h"
#include "platform/render/filters.h"
#include "platform/render/image.h"
#include "platform/render/texture.h"

#include <SDL.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

namespace engine {

class Camera;
class Host;
class Renderable;
class Renderer;

/// What a post-render hook gets: the world as drawn this frame.
struct PostRenderContext {
    Renderer& renderer;
    RenderTarget& frame;  ///< output-sized; a hook may draw into it (it is the render target now)
    Rect worldArea;       ///< the letterboxed world inside it
};

/// Drawn over everything, in screen pixels (modal UI such as the file browser).
class Overlay {
public:
    virtual ~Overlay() = default;
    virtual void drawOverlay(DrawList& list, Vec2 outputSize, float pixelScale) = 0;
};

struct FrameStats {
    int drawn = 0;       ///< renderers drawn (once per camera)
    int culled = 0;      ///< renderers skipped as off screen
    DrawStats draw;
    uint64_t tessellations = 0;    ///< shapes tessellated during the frame
    double tessellationSeconds = 0;
    uint64_t textRenders = 0;      ///< text runs rendered during the frame
    double seconds = 0;            ///< time spent in renderFrame
};

class Renderer {
public:
    /// Aspect of the world picture unless changed: 16:9, letterboxed on other shapes.
    static constexpr float kDefaultWorldAspect = 16.f / 9.f;

    /// Draws `engine`'s scenes into `host`'s renderer every frame from now on.
    Renderer(Engine& engine, Host& host);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// The renderer drawing now; outside a frame the most recently made live one; or null.
    static Renderer* current();

    SDL_Renderer* sdl() const { return sdl_; }
    Filters& filters() { return filters_; }
    /// Whether SDL draws on the CPU (the headless host).
    bool software() const { return software_; }

    /// Output size in pixels.
    Vec2 outputSize() const;
    /// Output pixels per window point.
    float pixelScale() const;
    /// Window points (mouse, touch) to output pixels.
    Vec2 windowToPixels(Vec2 points) const;

    /// The world keeps this aspect (width / height) on any window; 0 fills the output.
    void setWorldAspect(float aspect) { worldAspect_ = aspect; }
    float worldAspect() const { return worldAspect_; }
    /// Where the world is drawn, output pixels.
    Rect worldArea() const;
    Color letterboxColor = Color::black();

    /// Called after the world is drawn each frame; lower order first. Returns an id.
    int addPostRenderHook(std::function<void(PostRenderContext&)> hook, int order = 0);
    void removePostRenderHook(int id);

    void addOverlay(Overlay* overlay);
    void removeOverlay(Overlay* overlay);
    /// Removes an overlay from every live renderer (an overlay that is going away).
    static void removeOverlayEverywhere(Overlay* overlay);

    /// Draws one frame now (the Render phase calls it; benchmarks may too).
    void renderFrame();

    /// The output as drawn so far this frame (after renderFrame: the whole frame).
    Image captureFrame() const;
    /// Writes captureFrame() as PNG; false (with a warning) on failure.
    bool screenshot(const std::string& path) const;
    /// Writes a render target's content as PNG.
    bool saveTarget(const RenderTarget& target, const std::string& path) const;

    const FrameStats& lastFrame() const { return stats_; }

private:
    struct Hook {
        int id, order;
        std::function<void(PostRenderContext&)> fn;
    };
    void collect();
    void drawCamera(Camera& cam, DrawList& list, const Rect& pixels);
    RenderTarget& cameraTarget(const Camera& cam, int slot, int w, int h);

    Engine& engine_;
    Host& host_;
    SDL_Renderer* sdl_;
    bool software_ = false;
    Filters filters_;
    int callbackId_ = 0;
    float worldAspect_ = kDefaultWorldAspect;
    std::vector<Hook> hooks_;
    int nextHook_ = 1;
    std::vector<Overlay*> overlays_;
    RenderTarget frame_;
    struct CameraTarget {
        const Camera* camera;
        int slot;
        RenderTarget target;
    };
    std::list<CameraTarget> cameraTargets_;  // a list: targets are held by reference while others are added
    std::vector<Renderable*> sorted_;
    uint64_t sortedVersion_ = 0, sortedLayers_ = 0;
    std::vector<Renderable*> visible_;
    FrameStats stats_;
};

}  // namespace engine
