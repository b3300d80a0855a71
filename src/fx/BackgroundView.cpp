#include "fx/BackgroundView.h"

#include "core/scrConductor.h"
#include "fx/DrawOrder.h"
#include "level/scrVfx.h"
#include "platform/render/camera.h"
#include "platform/render/draw_list.h"
#include "platform/render/image.h"
#include "platform/render/texture.h"
#include "platform/scene.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>
#include <random>

using engine::Color;
using engine::Vec2;

namespace {

constexpr float kViewHeight = 10;  // view-space units over the screen's height
constexpr float kTile = 20;        // stars repeat every this many view units

float wrap(float v, float size) {
    float m = std::fmod(v, size);
    return m < 0 ? m + size : m;
}

Color mix(Color a, Color b, float t) { return Color::lerp(a, b, t); }

// A soft round light, white with alpha (1 - r)^2.2, as an image: big lights are drawn
// as one textured quad (exact on every renderer) rather than as large triangles.
engine::Texture glowTexture() {
    static engine::Texture t = [] {
        const int n = 512;
        engine::Image img(n, n);
        // A small ordered dither keeps a faint, much enlarged gradient free of rings.
        constexpr float kDither = 24;
        static constexpr float kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float r = std::min(1.f, std::sqrt(dx * dx + dy * dy));
                float a = std::pow(1 - r, 2.2f) * 255 + (kBayer[y & 3][x & 3] / 16 - 0.47f) * kDither * (1 - r);
                img.at(x, y) = {255, 255, 255, uint8_t(std::clamp(std::lround(a), 0L, 255L))};
            }
        return engine::Texture::fromImage(std::move(img), "background glow");
    }();
    return t;
}

}  // namespace

void BackgroundView::awake() {
    setOrderInLayer(DrawOrder::Background);
    handle("OnBeat", [this](const engine::Message&) { OnBeat(); });
    gameObject().addTag("Beat");
    std::mt19937 rng(977);
    std::uniform_real_distribution<float> u(0, 1);
    stars_.reserve(StarCount);
    for (int i = 0; i < StarCount; ++i) {
        float big = u(rng);
        stars_.push_back({{u(rng) * kTile, u(rng) * kTile}, 0.012f + 0.03f * big * big, 0.25f + 0.55f * u(rng),
                          u(rng) * 6.28f, 0.6f + 1.6f * u(rng)});
    }
    nebulae_ = {
        {{-5.5f, 2.6f}, 6.5f, 0.35f, 0.0f, 0.16f, 0},
        {{6.0f, -2.8f}, 7.5f, 0.28f, 1.7f, 0.14f, 0},
        {{2.5f, 3.6f}, 4.5f, 0.45f, 3.1f, 0.07f, 1},
        {{-3.0f, -3.8f}, 4.0f, 0.4f, 4.4f, 0.05f, 2},
    };
}

void BackgroundView::start() { vfx_ = scrVfx::instance(scene()); }

void BackgroundView::OnBeat() {
    beat_ = 1;
    if (scrConductor* c = scrConductor::instance(); c && c->crotchet > 0) beatLength_ = float(c->crotchet);
}

void BackgroundView::update() {
    float dt = float(engine::Time::deltaTime);
    beat_ = std::max(0.f, beat_ - dt / std::max(0.05f, beatLength_));
}

void BackgroundView::drawGlow(engine::DrawContext& ctx, Vec2 pixel, float radiusPixels, Color c,
                              engine::BlendMode blend) {
    SDL_Texture* t = glowTexture().sdl(ctx.list.sdl());
    if (!t || c.a <= 0) return;
    float d = radiusPixels * 2;
    engine::Affine2 unit{d, 0, 0, d, pixel.x - radiusPixels, pixel.y - radiusPixels};
    ctx.list.addTexture(t, nullptr, unit, c, blend);
}

void BackgroundView::drawShape(engine::DrawContext& ctx, const engine::Shape& shape, Vec2 pixel, float ppu, Color c,
                               engine::BlendMode blend) {
    int lod = engine::shapeLod(shape, ppu);
    engine::Affine2 m{ppu, 0, 0, -ppu, pixel.x, pixel.y};
    ctx.list.addMesh(*engine::cachedMesh(shape, lod), m, c, Color::white(), blend);
}

void BackgroundView::draw(engine::DrawContext& ctx, const engine::Affine2&) {
    if (!ctx.camera) return;
    const ColourScheme scheme = vfx_ ? vfx_->currentColourScheme : scrVfx::DefaultColourScheme();
    const engine::Rect& vp = ctx.viewport;
    const float ppu = vp.h / kViewHeight;
    const Vec2 centre{vp.x + vp.w * 0.5f, vp.y + vp.h * 0.5f};
    const engine::GameObject& cam = ctx.camera->gameObject();
    // The camera's glide in view space (its own turn removed), and the turn itself.
    const float camTurn = cam.rotation();
    const Vec2 camPos = cam.position().rotated(-camTurn);
    const float time = float(engine::Time::time);
    auto toPixels = [&](Vec2 view) {
        Vec2 r = view.rotated(-camTurn * 0.15f);  // the sky turns a little with the world
        return Vec2{centre.x + r.x * ppu, centre.y - r.y * ppu};
    };

    // A soft light in the middle: the centre of the screen lifts from the background.
    Color lift = mix(scheme.colourBg, scheme.colourBarsIdle, 0.55f);
    drawGlow(ctx, centre, 9.5f * ppu, lift.withAlpha(0.6f), engine::BlendMode::Alpha);

    const float beat = beat_ * beat_;
    for (const Nebula& n : nebulae_) {
        Color c = n.colour == 0 ? scheme.colourBarsIdle : n.colour == 1 ? scheme.colourBarsHit : scheme.colourBarsMiss;
        Vec2 drift{std::sin(time * 0.05f * n.drift + n.phase) * 1.2f, std::cos(time * 0.04f * n.drift + n.phase) * 0.8f};
        Vec2 at = n.base + drift - camPos * NebulaParallax;
        float alpha = n.alpha * (1 + 0.6f * beat);
        drawGlow(ctx, toPixels(at), n.radius * ppu, c.withAlpha(alpha), engine::BlendMode::Additive);
    }

    // Stars: a tile of view space repeated around the screen, drifting against the glide.
    const float halfW = vp.w / ppu * 0.5f + 0.5f, halfH = kViewHeight * 0.5f + 0.5f;
    const Color starColour = mix(scheme.colourText, scheme.colourBarsIdle, 0.25f);
    for (const Star& s : stars_) {
        float x = wrap(s.base.x - camPos.x * StarParallax, kTile) - kTile * 0.5f;
        float y = wrap(s.base.y - camPos.y * StarParallax, kTile) - kTile * 0.5f;
        if (std::fabs(x) > halfW + 2 || std::fabs(y) > halfH + 2) continue;
        float twinkle = 0.65f + 0.35f * std::sin(time * s.speed + s.phase);
        drawShape(ctx, engine::CircleShape{s.radius}, toPixels({x, y}), ppu,
                  starColour.withAlpha(s.alpha * twinkle * (1 + 0.4f * beat)), engine::BlendMode::Additive);
    }
}
