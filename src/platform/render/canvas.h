// The screen-space UI: canvases and the rectangles of the elements under them.
//
// A canvas covers the output (or only the letterboxed world area) and is drawn after
// the world, in order of sortOrder. Canvas units are y-up with the origin at the
// canvas's bottom-left; ScaleWithScreenSize maps the reference resolution onto the
// output, blending between matching its width and its height. Elements are the
// objects below the canvas; each RectTransform places its rectangle against anchors
// in the parent's rectangle. An object without one fills its parent. The object's
// rotation and scale apply about the pivot; its position is not used.
#pragma once

#include "platform/object.h"
#include "platform/render/affine.h"

#include <vector>

namespace engine {

class Canvas : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    Canvas();
    Canvas(const Canvas& other);
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas() override;
    std::unique_ptr<Component> clone() const override { return std::make_unique<Canvas>(*this); }

    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1280, 720};
    /// 0 matches the width, 1 the height (in between: geometric blend).
    float matchWidthOrHeight = 0.5f;
    /// ConstantPixelSize: canvas units per window point.
    float scaleFactor = 1;
    int sortOrder = 0;
    /// Lay out inside the letterboxed world area instead of the whole output.
    bool fitWorldArea = false;

    /// The output pixels the canvas covers.
    Rect pixelRect() const;
    /// Output pixels per canvas unit.
    float scale() const;
    /// Size in canvas units.
    Vec2 size() const;
    /// Canvas units (y up) to output pixels (y down).
    Affine2 canvasToPixels() const;
    Vec2 screenToCanvas(Vec2 pixel) const;

    static const std::vector<Canvas*>& all();
};

class RectTransform : public Component {
public:
    std::unique_ptr<Component> clone() const override { return std::make_unique<RectTransform>(*this); }

    /// Common anchor settings: a corner, an edge centre, the centre, or stretching.
    enum class Anchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight,
                        StretchHorizontal, StretchVertical, Stretch };

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    /// Sets anchors and pivot to a preset; keeps position and size fields.
    void setAnchor(Anchor preset);
    /// Stretches over the parent with these insets (canvas units).
    void stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

    /// The element's rectangle in its own space (origin at the pivot), canvas units.
    Rect rect() const;
    /// The element's own space to canvas units.
    Affine2 localToCanvas() const;
    /// The canvas this element belongs to, or null.
    Canvas* canvas() const;
    /// Bounding box in output pixels.
    Rect screenRect() const;
    /// Whether an output pixel falls inside the (possibly rotated) rectangle.
    bool containsScreenPoint(Vec2 pixel) const;
    /// The same for a mouse or touch position in window points.
    bool containsWindowPoint(Vec2 points) const;
};

/// Rectangle and matrix of a UI object; what the canvas draw passes down the tree.
struct UILayout {
    Rect rect;      ///< in the object's own space
    Affine2 toCanvas;
};

/// Lays out `object` inside its parent's layout.
UILayout layoutChild(const GameObject& object, const UILayout& parent);
/// The layout of any object under a canvas (walks up to it); the canvas's own for the canvas.
UILayout layoutOf(const GameObject& object);

}  // namespace engine
