// Sprites: an image or a shape made by code, drawn in the world.
#pragma once

#include "platform/render/renderable.h"
#include "platform/render/shapes.h"
#include "platform/render/texture.h"

#include <array>
#include <memory>
#include <variant>

namespace engine {

/// An image as a sprite shows it: its texture, its size in the world and its pivot.
struct SpriteImage {
    Texture texture;
    float pixelsPerUnit = 100;  ///< texels per world unit
    Vec2 pivot{0.5f, 0.5f};     ///< normalised, origin bottom-left
    bool operator==(const SpriteImage& o) const {
        return texture == o.texture && pixelsPerUnit == o.pixelsPerUnit && pivot == o.pivot;
    }
};

/// What a sprite shows: nothing, an image, or a shape. Game code keeps lists of these
/// (tile variants, animation frames) and hands one to the sprite.
using SpriteArt = std::variant<std::monostate, SpriteImage, Shape>;

class Sprite : public Renderable {
public:
    Sprite() = default;
    explicit Sprite(SpriteArt art) { setArt(std::move(art)); }
    std::unique_ptr<Component> clone() const override { return std::make_unique<Sprite>(*this); }

    /// Changes what is shown; a shape equal to the present one keeps its tessellation.
    void setArt(SpriteArt art);
    const SpriteArt& art() const { return art_; }
    void setShape(const Shape& shape) { setArt(SpriteArt{shape}); }
    void setTexture(Texture texture, float pixelsPerUnit = 100, Vec2 pivot = {0.5f, 0.5f}) {
        setArt(SpriteArt{SpriteImage{std::move(texture), pixelsPerUnit, pivot}});
    }
    /// The shape shown, or null.
    const Shape* shape() const { return std::get_if<Shape>(&art_); }
    /// The image shown, or null.
    const SpriteImage* image() const { return std::get_if<SpriteImage>(&art_); }

    /// Tint of the image or of the shape's fill; alpha is the sprite's opacity.
    Color color = Color::white();
    /// Tint of the shape's outline.
    Color outlineColor = Color::white();
    BlendMode blend = BlendMode::Alpha;
    bool flipX = false, flipY = false;
    /// Draws in shades of gray (the locked-portal look).
    bool grayscale = false;

    /// Size of the art in local units.
    Vec2 size() const;
    Rect localBounds() const override;
    void draw(DrawContext& ctx, const Affine2& localToPixels) override;

private:
    SpriteArt art_;
    std::array<std::shared_ptr<const Mesh>, kShapeLods> meshes_{};
};

}  // namespace engine
