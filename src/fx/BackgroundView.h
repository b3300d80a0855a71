// The play scene's background: a soft light in the middle of the screen, slow
// nebulae in the level's colours and a field of faint stars, all far behind the
// path. It is drawn in screen terms (a zoom does not move it) with a little parallax
// when the camera glides or turns, and its stars brighten with the beat.
//
// It is one renderer drawn first by the game camera over the camera's background
// colour, so the camera's colour fades (a green flash on a special floor) still show.
#pragma once

#include "base/KrConstants.h"
#include "platform/render/renderable.h"
#include "platform/render/shapes.h"
#include "platform/render/texture.h"

#include <array>
#include <memory>
#include <vector>

class scrVfx;

class BackgroundView : public engine::Renderable {
public:
    /// Number of stars.
    static constexpr int StarCount = 110;
    /// How much of the camera's glide the stars and the nebulae follow (0: none).
    static constexpr float StarParallax = 0.12f, NebulaParallax = 0.04f;
    /// Share of the camera's turn the sky follows.
    static constexpr float SkyTurn = 0.15f;
    /// Seconds between redrawings of the slow sky (its lights drift very slowly).
    static constexpr float SkyRefresh = 0.25f;

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void awake() override;
    void start() override;
    void update() override;

    /// A beat: the stars brighten and fade back over the beat.
    void OnBeat();
    /// The present brightening from the last beat, 0 … 1.
    float beatGlow() const { return beat_; }

    /// The camera whose glide and turn the parallax follows; null: the camera that
    /// draws the sky. Drawn by a still background camera, the sky follows the game's.
    const engine::Camera* parallaxSource = nullptr;

    engine::Rect localBounds() const override { return {}; }
    bool cullable() const override { return false; }
    void draw(engine::DrawContext& ctx, const engine::Affine2& localToPixels) override;

private:
    struct Star {
        engine::Vec2 base;  // in a 20 × 20 unit tile of view space
        float radius, alpha, phase, speed;
    };
    struct Nebula {
        engine::Vec2 base;
        float radius, drift, phase, alpha;
        int colour;  // 0 idle bars, 1 hit bars, 2 miss bars
    };
    struct SkyKey {
        int width = 0, height = 0;
        engine::Color background, accent;
        float time = 0, turn = 0;
        engine::Vec2 camera;
    };
    bool skyIsStale(const SkyKey& key) const;
    void drawSky(engine::DrawContext& ctx, const ColourScheme& scheme, const SkyKey& key, float ppu);
    void drawGlow(engine::DrawContext& ctx, engine::Vec2 pixel, float radiusPixels, engine::Color c,
                  engine::BlendMode blend);
    void drawShape(engine::DrawContext& ctx, const engine::Shape& shape, engine::Vec2 pixel, float pixelsPerUnit,
                   engine::Color c, engine::BlendMode blend);

    scrVfx* vfx_ = nullptr;
    std::vector<Star> stars_;
    std::vector<Nebula> nebulae_;
    float beat_ = 0;
    float beatLength_ = 0.6f;
    engine::RenderTarget sky_;
    SkyKey skyKey_;
};
