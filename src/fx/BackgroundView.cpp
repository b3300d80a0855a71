/*
 * Draws a backdrop in two parts: a slowly changing sky kept in a texture, and twinkling stars
 * drawn anew each frame over it. draw() describes the wanted sky in a SkyKey of size, colours,
 * time and camera, and drawSky() repaints the texture when that key is too far from the one last
 * painted. Beat messages set beat_ to 1, update() lets it sink to 0, and the stars brighten with
 * its square.
 */
#include "fx/BackgroundView.h"

#include "core/scrConductor.h"
#include "fx/DrawOrder.h"
#include "fx/GlowTexture.h"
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

// fmod keeps the sign of its input, so negative results are shifted up: wrap(-3, 20) gives 17.
float wrap(float v, float size) {
    float m = std::fmod(v, size);
    return m < 0 ? m + size : m;
}

Color mix(Color a, Color b, float t) { return Color::lerp(a, b, t); }

}  // namespace

void BackgroundView::awake() {
    setOrderInLayer(DrawOrder::Background);
    handle("OnBeat", [this](const engine::Message&) { OnBeat(); });
    gameObject().addTag("Beat");
    // A fixed seed gives the same stars each time. The braced values below are evaluated left to
    // right, so an added or moved draw changes the stars that follow.
    std::mt19937 rng(977);
    std::uniform_real_distribution<float> u(0, 1);
    stars_.reserve(StarCount);
    for (int i = 0; i < StarCount; ++i) {
        // Squared in the radius, so small stars outnumber large ones: 0.5 gives 0.0195, and the
        // largest stay below 0.042.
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

// May find nothing; draw() then uses the default colours.
void BackgroundView::start() { vfx_ = scrVfx::instance(scene()); }

void BackgroundView::OnBeat() {
    beat_ = 1;
    // Without a conductor or a positive crotchet, the last known beat length stays in use.
    if (scrConductor* c = scrConductor::instance(); c && c->crotchet > 0) beatLength_ = float(c->crotchet);
}

void BackgroundView::update() {
    float dt = float(engine::Time::deltaTime);
    // Falls evenly from 1 to 0 over one beat: at 0.5 s a beat, a 0.1 s frame takes off 0.2. The
    // lower bound of 0.05 s keeps the division sound.
    beat_ = std::max(0.f, beat_ - dt / std::max(0.05f, beatLength_));
}

void BackgroundView::drawGlow(engine::DrawContext& ctx, Vec2 pixel, float radiusPixels, Color c,
                              engine::BlendMode blend) {
    fx::DrawGlow(ctx.list, pixel, radiusPixels, 0, 2.2f, c, blend);
}

void BackgroundView::drawShape(engine::DrawContext& ctx, const engine::Shape& shape, Vec2 pixel, float ppu, Color c,
                               engine::BlendMode blend) {
    int lod = engine::shapeLod(shape, ppu);
    // The negative ppu turns the shape's upward y into the screen's downward y.
    engine::Affine2 m{ppu, 0, 0, -ppu, pixel.x, pixel.y};
    ctx.list.addMesh(*engine::cachedMesh(shape, lod), m, c, Color::white(), blend);
}

// Compares with the key last painted, not with the previous frame, so a slow fade or glide adds up
// until it passes a threshold and forces a repaint.
bool BackgroundView::skyIsStale(const SkyKey& k) const {
    if (!sky_.valid() || sky_.width() != k.width || sky_.height() != k.height) return true;
    auto differs = [](Color a, Color b) {
        return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) + std::fabs(a.a - b.a) > 0.003f;
    };
    return differs(k.background, skyKey_.background) || differs(k.accent, skyKey_.accent) ||
           std::fabs(k.time - skyKey_.time) >= SkyRefresh || std::fabs(k.turn - skyKey_.turn) > 0.5f ||
           (k.camera - skyKey_.camera).length() > 2.f;
}

// The sky (background colour, the soft middle light and the nebulae) changes slowly:
// it is drawn into a picture of its own a few times a second and copied every frame,
// which costs one opaque copy instead of several screen-sized blends.
void BackgroundView::drawSky(engine::DrawContext& ctx, const ColourScheme& scheme, const SkyKey& key, float ppu) {
    SDL_Renderer* r = ctx.list.sdl();
    const engine::Rect& vp = ctx.viewport;
    if (skyIsStale(key)) {
        sky_.resize(key.width, key.height);
        SDL_Texture* target = sky_.sdl(r);
        if (!target) return;
        // Draws already queued belong to the current target and must go out before it is switched.
        ctx.list.flush();
        SDL_Texture* previous = SDL_GetRenderTarget(r);
        SDL_Rect viewport, clip;
        SDL_RenderGetViewport(r, &viewport);
        SDL_RenderGetClipRect(r, &clip);
        // Asked separately, because the rectangle alone does not tell whether clipping was on.
        const bool clipped = SDL_RenderIsClipEnabled(r);
        SDL_SetRenderTarget(r, target);
        const Vec2 centre{key.width * 0.5f, key.height * 0.5f};
        // Opaque, so the previous picture is overwritten rather than blended with.
        ctx.list.addRect({0, 0, float(key.width), float(key.height)}, key.background, engine::BlendMode::Opaque);
        Color lift = mix(scheme.colourBg, scheme.colourBarsIdle, 0.55f);
        drawGlow(ctx, centre, 9.5f * ppu, lift.withAlpha(0.6f * key.background.a), engine::BlendMode::Alpha);
        for (const Nebula& n : nebulae_) {
            Color c = n.colour == 0 ? scheme.colourBarsIdle : n.colour == 1 ? scheme.colourBarsHit : scheme.colourBarsMiss;
            Vec2 drift{std::sin(key.time * 0.05f * n.drift + n.phase) * 1.2f,
                       std::cos(key.time * 0.04f * n.drift + n.phase) * 0.8f};
            Vec2 at = (n.base + drift - key.camera * NebulaParallax).rotated(-key.turn * SkyTurn);
            drawGlow(ctx, {centre.x + at.x * ppu, centre.y - at.y * ppu}, n.radius * ppu,
                     c.withAlpha(n.alpha * key.background.a), engine::BlendMode::Additive);
        }
        // The glows are still queued here; flushed after the switch back, they would land on the
        // screen instead of in the texture.
        ctx.list.flush();
        SDL_SetRenderTarget(r, previous);
        SDL_RenderSetViewport(r, &viewport);
        SDL_RenderSetClipRect(r, clipped ? &clip : nullptr);
        // Stored only after a repaint, so the key describes what the texture really shows.
        skyKey_ = key;
    }
    SDL_Texture* t = sky_.sdl(r);
    if (t) ctx.list.addTexture(t, nullptr, engine::Affine2{vp.w, 0, 0, vp.h, vp.x, vp.y}, Color::white(),
                               engine::BlendMode::Opaque);
}

void BackgroundView::draw(engine::DrawContext& ctx, const engine::Affine2&) {
    if (!ctx.camera) return;
    const ColourScheme scheme = vfx_ ? vfx_->currentColourScheme : scrVfx::DefaultColourScheme();
    const engine::Rect& vp = ctx.viewport;
    if (vp.w < 1 || vp.h < 1) return;
    const float ppu = vp.h / kViewHeight;
    const Vec2 centre{vp.x + vp.w * 0.5f, vp.y + vp.h * 0.5f};
    // The still background camera does not move, so BackgroundCameras::Ensure names the game
    // camera as the source of motion. The background colour still comes from the camera that is
    // drawing.
    const engine::GameObject& cam = (parallaxSource ? parallaxSource : ctx.camera)->gameObject();
    // The camera's glide in view space (its own turn removed), and the turn itself.
    const float camTurn = cam.rotation();
    const Vec2 camPos = cam.position().rotated(-camTurn);
    const float time = float(engine::Time::time);

    // Time is rounded down to steps of SkyRefresh, so the clock alone asks for a repaint once per
    // step.
    SkyKey key{int(std::lround(vp.w)), int(std::lround(vp.h)), ctx.camera->backgroundColor, scheme.colourBarsIdle,
               std::floor(time / SkyRefresh) * SkyRefresh, camTurn, camPos};
    drawSky(ctx, scheme, key, ppu);

    // Stars: a tile of view space repeated around the screen, drifting against the
    // glide and twinkling, a little brighter on the beat.
    const float beat = beat_ * beat_;
    const float halfW = vp.w / ppu * 0.5f + 0.5f, halfH = kViewHeight * 0.5f + 0.5f;
    const Color starColour = mix(scheme.colourText, scheme.colourBarsIdle, 0.25f);
    for (const Star& s : stars_) {
        // Wrapped into the tile, then centred on the screen. A base of 3 with a shift of 5 gives
        // -2, wraps to 18 and lands at 8.
        float x = wrap(s.base.x - camPos.x * StarParallax, kTile) - kTile * 0.5f;
        float y = wrap(s.base.y - camPos.y * StarParallax, kTile) - kTile * 0.5f;
        // Tested before the turn below, so the extra 2 units keep stars that the turn may bring
        // into view.
        if (std::fabs(x) > halfW + 2 || std::fabs(y) > halfH + 2) continue;
        Vec2 v = Vec2{x, y}.rotated(-camTurn * SkyTurn);
        // Swings between 0.3 and 1, so a star dims but does not go out.
        float twinkle = 0.65f + 0.35f * std::sin(time * s.speed + s.phase);
        drawShape(ctx, engine::CircleShape{s.radius}, {centre.x + v.x * ppu, centre.y - v.y * ppu}, ppu,
                  starColour.withAlpha(s.alpha * twinkle * (1 + 0.6f * beat)), engine::BlendMode::Additive);
    }
}
