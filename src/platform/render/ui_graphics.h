// What UI elements draw: images and boxes, texts, and groups that fade a subtree.
#pragma once

#include "platform/render/canvas.h"
#include "platform/render/draw_list.h"
#include "platform/render/shapes.h"
#include "platform/render/text_layout.h"
#include "platform/render/texture.h"

#include <array>
#include <optional>
#include <string>

namespace engine {

struct UIDrawContext {
    DrawList& list;
    Affine2 canvasToPixels;
    float alpha = 1;  ///< product of the UIGroup alphas above
};

/// Base of drawable UI components. Drawn in hierarchy order under their canvas.
class UIGraphic : public Component {
public:
    Color color = Color::white();
    /// Whether pointer queries see this element (UICanvas hit tests).
    bool raycastTarget = true;
    /// Draws into `rect` (the element's own space) mapped to pixels by `toPixels`.
    virtual void drawUI(UIDrawContext& ctx, const Rect& rect, const Affine2& toPixels) = 0;
};

/// A solid or rounded box, an image stretched over the rectangle, or a shape at its centre.
class UIImage : public UIGraphic {
public:
    std::unique_ptr<Component> clone() const override { return std::make_unique<UIImage>(*this); }

    /// Drawn over the rectangle when set; otherwise a box in `color`.
    Texture texture;
    /// Keeps the texture's aspect inside the rectangle.
    bool preserveAspect = false;
    float cornerRadius = 0;   ///< canvas units
    float outlineWidth = 0;   ///< canvas units, inside the edge
    Color outlineColor = Color::black();
    /// Drawn instead of the box, in canvas units around the rectangle's centre.
    std::optional<Shape> shape;
    BlendMode blend = BlendMode::Alpha;

    void drawUI(UIDrawContext& ctx, const Rect& rect, const Affine2& toPixels) override;
};

class UIText : public UIGraphic {
public:
    UIText() = default;
    explicit UIText(std::string t) : text(std::move(t)) {}
    std::unique_ptr<Component> clone() const override { return std::make_unique<UIText>(*this); }

    std::string text;
    Font font;
    float fontSize = 32;  ///< canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1;
    bool richText = true;
    /// Wraps lines at the rectangle's width.
    bool wrap = true;
    bool bold = false, italic = false;
    float outlineWidth = 0;  ///< canvas units
    Color outlineColor = Color::black();

    /// Size the text needs without wrapping, canvas units.
    Vec2 preferredSize() const;
    /// The last layout drawn (raster pixels).
    const TextLayout& layout() const { return layout_; }

    void drawUI(UIDrawContext& ctx, const Rect& rect, const Affine2& toPixels) override;

private:
    TextStyle styleFor(float pixelsPerUnit, float wrapPixels) const;
    TextLayout layout_;
    TextStyle laidStyle_;
    std::string laidText_;
    bool laidOut_ = false;
};

/// Multiplies the opacity of everything drawn under its object.
class UIGroup : public Component {
public:
    std::unique_ptr<Component> clone() const override { return std::make_unique<UIGroup>(*this); }
    float alpha = 1;
    /// Whether pointer queries see the elements below.
    bool interactable = true;
};

/// Draws the canvas's elements (the renderer calls it).
void drawCanvas(const Canvas& canvas, DrawList& list);

/// The topmost raycast target under an output pixel on any active canvas, or null.
UIGraphic* uiHitTest(Vec2 pixel);

}  // namespace engine
