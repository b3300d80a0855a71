// The floor view: draws a floor's four layers (bottom glow, tile, icon, top glow) at
// the floor object's place through the rendering layer.
//
// Each layer is its own renderer on the floor's object, so layers sort by their own
// order against every other floor's: all bottom glows under the path, each top glow
// over its tile. A layer's sprite name is resolved through FloorArt; its colour,
// visibility, scale, rotation (degrees, counter-clockwise) and sorting order are read
// from the floor as it is drawn, so the level model never touches the renderer and a
// floor off screen costs nothing per frame. An
// icon whose floor keeps iconOrientEnabled is turned against the camera and stays
// upright on screen.
//
// FloorPathView puts a view on every floor of the scene's level maker, each time the
// chain is rebuilt; floors made without a template get the default look.
#pragma once

#include "fx/FloorArt.h"
#include "platform/object.h"
#include "platform/render/renderable.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class scrFloor;
struct SpriteLayer;

/// Which layer of a floor a renderer draws.
enum class FloorLayer { BottomGlow = 0, Tile = 1, Icon = 2, TopGlow = 3 };

/// Draws one layer of one floor.
class FloorLayerRenderer : public engine::Renderable {
public:
    /// Seconds of the white flash on a top glow that has just lit up.
    static constexpr float LightUpFlash = 0.3f;

    FloorLayerRenderer(scrFloor& floor, FloorLayer layer) : floor_(&floor), which_(layer) {}
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

    /// Re-reads the layer's sprite name and sorting order (drawing does it itself).
    void sync();
    /// The layer drawn.
    const SpriteLayer& data() const;
    FloorLayer layerKind() const { return which_; }
    /// The art the sprite name resolved to (null: nothing is drawn).
    const FloorArtEntry* art() const { return art_; }

    engine::Rect localBounds() const override;
    void draw(engine::DrawContext& ctx, const engine::Affine2& localToPixels) override;

private:
    struct Resolved {
        engine::Shape shape;
        std::array<std::shared_ptr<const engine::Mesh>, engine::kShapeLods> meshes{};
    };
    void resolve();
    bool stale() const;

    scrFloor* floor_;
    FloorLayer which_;
    const FloorArtEntry* art_ = nullptr;
    std::string name_;
    double entry_ = 0, exit_ = 0;
    float step_ = 1;
    float reach_ = 0;  // distance from the centre that the unscaled art stays within
    bool wasVisible_ = false;
    float litAt_ = -1e9f;
    bool resolved_ = false;
    std::vector<Resolved> shapes_;
};

class scrFloorView : public engine::Component {
public:
    std::unique_ptr<engine::Component> clone() const override { return std::make_unique<scrFloorView>(); }
    void awake() override;

    FloorLayerRenderer& layer(FloorLayer l) { return *layers_[size_t(l)]; }
    /// Re-reads every layer now (tests, tools drawing without a frame loop).
    void sync();

    /// Gives a floor made without a template the default look: layer names, colours
    /// and orders. Floors that name any layer sprite keep theirs.
    static void ApplyDefaultLook(scrFloor& floor);

private:
    std::array<FloorLayerRenderer*, 4> layers_{};
};

/// Keeps a view on every floor of the scene's level maker.
class FloorPathView : public engine::Component {
public:
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    /// Before the floors (so a rebuilt chain is bound the frame it appears).
    int updateOrder() const override { return -400; }
    void update() override { Bind(); }
    /// Binds views to floors that lack one, when the chain changed.
    void Bind();
    /// Binds views to these floors now.
    static void BindFloors(const std::vector<scrFloor*>& floors);

private:
    uint64_t seenVersion_ = 0;
};

/// The floor under a world point as the editor picks it: the floor's pick shape
/// ("Collider90" … a bend of that many degrees turned to the floor; empty: the
/// default square) decides; of several, the one drawn on top wins. Null when none.
scrFloor* PickFloor(const std::vector<scrFloor*>& floors, engine::Vec2 world);
/// Whether `world` lies inside `floor`'s pick shape.
bool FloorPickContains(const scrFloor& floor, engine::Vec2 world);
