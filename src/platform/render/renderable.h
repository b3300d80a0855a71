// The base of everything drawn in the world: sorting keys, render layer, culling
// bounds, and the registry the renderer collects from each frame.
#pragma once

#include "platform/object.h"
#include "platform/render/affine.h"
#include "platform/render/draw_list.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Camera;

/// What a renderer needs to draw itself through one camera.
struct DrawContext {
    DrawList& list;
    Affine2 worldToPixels;  ///< the camera's view: world units to output pixels
    Rect viewport;          ///< the camera's pixel rectangle (for culling)
    float pixelsPerUnit = 1;
    const Camera* camera = nullptr;
};

/// World matrix of an object: its transform and every parent's (local units → world).
Affine2 worldMatrixOf(const GameObject& object);

class Renderable : public Component {
public:
    Renderable();
    Renderable(const Renderable& other);
    Renderable& operator=(const Renderable&) = delete;
    ~Renderable() override;

    /// Sorting layer by name (see SortingLayers) and order within it; lower draws first.
    void setSortingLayer(std::string_view name);
    const std::string& sortingLayer() const { return layerName_; }
    void setOrderInLayer(int order);
    int orderInLayer() const { return order_; }
    /// Draw rank of the sorting layer.
    int sortingRank() const;
    /// Ties between equal keys go to the renderer created first.
    uint64_t creationOrder() const { return creation_; }

    /// Render layer 0..31, matched against Camera::cullingMask.
    int layer = 0;

    /// Bounds in local units; used to skip renderers outside the view.
    virtual Rect localBounds() const = 0;
    /// Draws through `ctx` with `localToPixels` = view × world matrix.
    virtual void draw(DrawContext& ctx, const Affine2& localToPixels) = 0;
    /// Whether the renderer may be skipped when its bounds are off screen.
    virtual bool cullable() const { return true; }

    /// Set when attached to an object (components may be made before they are added).
    void awake() override { attached_ = true; }
    bool attached() const { return attached_; }

    /// Every live renderer, in no particular order (any engine, any scene).
    static const std::vector<Renderable*>& registry();
    /// Changes when a renderer is made, destroyed or changes its sorting keys.
    static uint64_t registryVersion();

private:
    void enroll();
    std::string layerName_ = "Default";
    int order_ = 0;
    uint64_t creation_ = 0;
    mutable int rank_ = 0;
    mutable uint64_t rankVersion_ = 0;
    size_t slot_ = 0;
    bool attached_ = false;
};

}  // namespace engine
