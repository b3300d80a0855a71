// Text in the world: a text block placed by its object, turning and zooming with
// the camera, rasterised at the size it has on screen.
#pragma once

#include "platform/render/renderable.h"
#include "platform/render/text_layout.h"

#include <string>

namespace engine {

class TextMesh : public Renderable {
public:
    TextMesh() = default;
    explicit TextMesh(std::string t) : text(std::move(t)) {}
    std::unique_ptr<Component> clone() const override { return std::make_unique<TextMesh>(*this); }

    std::string text;
    Font font;
    float size = 0.5f;  ///< em size in local units
    Color color = Color::white();
    /// Which point of the text block sits at the object's position.
    TextAnchor anchor = TextAnchor::MiddleCenter;
    TextAlign alignment = TextAlign::Center;
    float lineSpacing = 1;
    float wrapWidth = 0;     ///< local units; 0 does not wrap
    bool richText = true;
    bool bold = false, italic = false;
    float outlineWidth = 0;  ///< local units
    Color outlineColor = Color::black();

    Rect localBounds() const override;
    void draw(DrawContext& ctx, const Affine2& localToPixels) override;

    /// Rasterising size for a text drawn `px` pixels high: whole pixels for small
    /// text, steps of 2^(1/8) above, so that a camera zoom re-renders text rarely.
    static int rasterSize(float px);

    /// The last layout drawn (in raster pixels) and its raster size.
    const TextLayout& layout() const { return layout_; }

private:
    TextLayout layout_;
    TextStyle laidStyle_;
    std::string laidText_;
    bool laidOut_ = false;
};

}  // namespace engine
