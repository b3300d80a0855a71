// Orthographic cameras: what part of the world is drawn where on the output.
//
// Coordinates: world units are y-up with angles counter-clockwise; output
// ("screen") coordinates are drawable pixels, y-down, origin top-left. Window
// coordinates (mouse and touch) are points; Renderer::windowToPixels converts.
// The orthographic size is half the visible height in world units. Rotating the
// camera counter-clockwise turns the picture clockwise.
#pragma once

#include "platform/object.h"
#include "platform/render/affine.h"
#include "platform/render/texture.h"

#include <vector>

namespace engine {

/// The view of one camera for one output: pure maths, no state.
struct View {
    Vec2 position;
    float rotation = 0;           ///< degrees counter-clockwise
    float orthographicSize = 5;   ///< half the visible height, world units
    Rect pixels{0, 0, 1280, 720}; ///< where it is drawn, output pixels

    float pixelsPerUnit() const;
    /// World units to output pixels.
    Affine2 worldToPixels() const;
    Vec2 worldToScreen(Vec2 world) const;
    Vec2 screenToWorld(Vec2 pixel) const;
    /// Axis-aligned bounds of the visible world (rotation included).
    Rect visibleWorld() const;
};

/// The largest rectangle of `aspect` (width / height) centred in `output`; the whole
/// output when `aspect` is 0 or not finite.
Rect letterbox(Vec2 output, float aspect);

struct CameraBlur {
    bool enabled = false;
    int iterations = 2;    ///< blur passes after the first downsample
    float spread = 0.6f;   ///< tap distance growth per pass, texels
    int downsample = 4;    ///< size divisor of the blurred picture
};

struct CameraBloom {
    bool enabled = false;
    float threshold = 0.7f;  ///< brightness (0..1) above which pixels glow
    float intensity = 0.8f;
};

class Camera : public Component {
public:
    enum class Clear { SolidColor, Nothing };

    Camera();
    Camera(const Camera& other);
    Camera& operator=(const Camera&) = delete;
    ~Camera() override;
    std::unique_ptr<Component> clone() const override { return std::make_unique<Camera>(*this); }

    float orthographicSize = 5;
    Color backgroundColor = Color::black();
    Clear clear = Clear::SolidColor;
    /// Part of the world area this camera draws to, normalised, origin bottom-left.
    Rect viewportRect{0, 0, 1, 1};
    /// Lower depth draws first.
    float depth = 0;
    /// Render layers drawn (bit n for Renderable::layer n).
    uint32_t cullingMask = 0xFFFFFFFFu;
    /// Image filters applied to what this camera draws.
    bool grayscale = false;
    CameraBlur blur;
    CameraBloom bloom;
    /// When set, the camera draws into this target (its whole size) instead of the output.
    RenderTarget* targetTexture = nullptr;

    /// The camera's output rectangle in pixels for the current output.
    Rect pixelRect() const;
    /// Width / height of pixelRect().
    float aspect() const;
    View view() const;
    Vec2 worldToScreen(Vec2 world) const { return view().worldToScreen(world); }
    Vec2 screenToWorld(Vec2 pixel) const { return view().screenToWorld(pixel); }
    /// Mouse or touch position (window points) to world units.
    Vec2 windowToWorld(Vec2 points) const;

    /// Every live camera.
    static const std::vector<Camera*>& all();
    /// The active camera tagged "MainCamera", else the active one of lowest depth; null if none.
    static Camera* main();

private:
    void enroll();
};

}  // namespace engine
