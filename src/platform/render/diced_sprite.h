// A diced sprite: an image cut into square cells, where only the cells with some
// opaque pixel are kept and drawn. A large picture that is mostly empty (a frame, a
// silhouette, scattered lanterns) then costs only its visible cells to draw, and
// each cell can be tinted on its own (a fade that sweeps across the picture).
#pragma once

#include "platform/render/image.h"
#include "platform/render/renderable.h"
#include "platform/render/texture.h"
#include "platform/tween.h"

#include <SDL.h>

#include <vector>

namespace engine {

class DicedSprite : public Renderable, public Colored {
public:
    struct Cell {
        SDL_Rect texels;  ///< the cell in the image, y down
        Rect local;       ///< where it is drawn, local units, y up
        Color tint = Color::white();
    };

    DicedSprite() = default;
    /// Cuts `image` into cells of `cellPixels` texels; `pixelsPerUnit` and the pivot
    /// (normalised, origin bottom-left) place it as a sprite would.
    DicedSprite(const Image& image, int cellPixels, float pixelsPerUnit = 100, Vec2 pivot = {0.5f, 0.5f});
    std::unique_ptr<Component> clone() const override { return std::make_unique<DicedSprite>(*this); }

    /// The kept cells, row by row from the top.
    const std::vector<Cell>& cells() const { return cells_; }
    std::vector<Cell>& cells() { return cells_; }
    /// Cells the image was cut into, kept or not.
    int cellsCut() const { return cellsCut_; }

    /// Tint of the whole sprite (multiplied with each cell's); the tweens fade it.
    Color tint = Color::white();
    Color color() const override { return tint; }
    void setColor(Color c) override { tint = c; }
    BlendMode blend = BlendMode::Alpha;

    Rect localBounds() const override { return bounds_; }
    void draw(DrawContext& ctx, const Affine2& localToPixels) override;

private:
    Texture texture_;
    std::vector<Cell> cells_;
    Rect bounds_{};
    int cellsCut_ = 0;
};

}  // namespace engine
