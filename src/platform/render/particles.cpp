/*
 * Keeps live particles in one flat vector and draws each as a textured square. Emission appends
 * particles with random direction, speed, lifetime and size; each simulation step ages and moves
 * them, drops the expired ones, then emits what the rate owes. Drawing reads colour and size from
 * the key curves at the particle's age divided by its lifetime. The disc pictures are computed
 * from a formula on first use and then kept.
 */
#include "platform/render/particles.h"

#include "platform/time.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Returns on the first key at or after `t`, so the keys must be sorted. Two keys at the same time
// make a step: the earlier one holds at that time, the later one just after it.
Color evaluate(const std::vector<ColorKey>& keys, float t) {
    if (keys.empty()) return Color::white();
    if (t <= keys.front().t) return keys.front().color;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].t) {
            float span = keys[i].t - keys[i - 1].t;
            return Color::lerp(keys[i - 1].color, keys[i].color, span > 0 ? (t - keys[i - 1].t) / span : 1.f);
        }
    return keys.back().color;
}

float evaluate(const std::vector<FloatKey>& keys, float t) {
    if (keys.empty()) return 1;
    if (t <= keys.front().t) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].t) {
            float span = keys[i].t - keys[i - 1].t;
            // With value 1 at time 0 and 3 at time 0.5, t = 0.25 gives k = 0.5 and the result 2.
            float k = span > 0 ? (t - keys[i - 1].t) / span : 1.f;
            return keys[i - 1].value + (keys[i].value - keys[i - 1].value) * k;
        }
    return keys.back().value;
}

namespace {

Texture makeDisc(bool soft) {
    constexpr int n = 64;
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (float(x) + 0.5f) / n * 2 - 1, dy = (float(y) + 0.5f) / n * 2 - 1;
            float d = std::sqrt(dx * dx + dy * dy);
            // A texel is 2/64 wide in `d`, so the hard disc fades over its last 1/32: d = 1 - 1/64
            // gives alpha 0.5.
            float a = soft ? std::pow(std::clamp(1.f - d, 0.f, 1.f), 1.6f)
                           : std::clamp((1.f - d) * n * 0.5f, 0.f, 1.f);  // one texel of smoothing
            img.at(x, y) = {255, 255, 255, uint8_t(std::lround(a * 255))};
        }
    return Texture::fromImage(std::move(img), soft ? "soft disc" : "disc");
}

}  // namespace

Texture softDiscTexture() {
    static Texture t = makeDisc(true);
    return t;
}

Texture discTexture() {
    static Texture t = makeDisc(false);
    return t;
}

// An empty, reversed or NaN range yields `lo` without drawing a number, so settings also decide
// how far the random sequence advances.
float ParticleSystem::uniform(float lo, float hi) {
    if (!(hi > lo)) return lo;
    return std::uniform_real_distribution<float>(lo, hi)(rng_);
}

void ParticleSystem::emit(int count) {
    if (!seeded_) {
        rng_.seed(settings.seed);
        seeded_ = true;
    }
    const int cap = std::max(0, settings.maxParticles);
    // World-space particles start at the emitter's world place; local ones at its origin.
    Affine2 world = attached() ? worldMatrixOf(gameObject()) : Affine2{};
    // At the cap the rest of `count` is dropped, not saved for later.
    for (int i = 0; i < count && int(particles_.size()) < cap; ++i) {
        Particle p;
        float dir = (settings.directionDegrees + uniform(-0.5f, 0.5f) * settings.spreadDegrees) * kDeg2Rad;
        Vec2 d{std::cos(dir), std::sin(dir)};
        float speed = uniform(settings.speedMin, settings.speedMax);
        Vec2 offset;
        if (settings.emitRadius > 0) {
            // The square root spreads points evenly over the disc's area: a draw of 0.25 lands at
            // half the radius, which encloses a quarter of the area.
            float a = uniform(0, 2 * kPi), r = settings.emitRadius * std::sqrt(uniform(0, 1));
            offset = {std::cos(a) * r, std::sin(a) * r};
        }
        if (settings.worldSpace) {
            p.position = world.apply(offset);
            // Normalizing keeps the emitter's rotation but not its scale, so speed stays in world
            // units per second.
            p.velocity = world.applyLinear(d).normalized() * speed;
        } else {
            p.position = offset;
            p.velocity = d * speed;
        }
        // The lower limit keeps draw() from dividing by zero.
        p.lifetime = std::max(1e-3f, uniform(settings.lifetimeMin, settings.lifetimeMax));
        p.size = uniform(settings.sizeMin, settings.sizeMax);
        particles_.push_back(p);
    }
}

void ParticleSystem::stop(bool clearParticles) {
    emitting = false;
    // Without this, the next play() would start with a fraction left over from before.
    carry_ = 0;
    if (clearParticles) particles_.clear();
}

void ParticleSystem::simulate(float dt) {
    if (!(dt > 0)) return;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += settings.gravity * dt;
        // The clamp stops a particle when drag × dt passes 1; a negative factor would throw it
        // backwards.
        if (settings.drag > 0) p.velocity *= std::max(0.f, 1.f - settings.drag * dt);
        p.position += p.velocity * dt;
    }
    // Expired particles go before emission so that their places under the cap are free again.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (emitting && settings.emissionRate > 0) {
        // At 50 per second and dt = 0.016 each step owes 0.8: the first emits none, the second
        // reaches 1.6, emits one and carries 0.6.
        carry_ += settings.emissionRate * dt;
        int n = int(carry_);
        carry_ -= float(n);
        emit(n);
    }
}

void ParticleSystem::update() {
    simulate(float(settings.unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime));
}

void ParticleSystem::draw(DrawContext& ctx, const Affine2& localToPixels) {
    if (particles_.empty() || color.a <= 0) return;
    Texture tex = settings.look == ParticleLook::Image && settings.image.valid() ? settings.image
                  : settings.look == ParticleLook::Disc                          ? discTexture()
                                                                                 : softDiscTexture();
    SDL_Texture* t = tex.sdl(ctx.list.sdl());
    if (!t) return;
    // World-space positions already include the emitter's matrix from birth; applying it again
    // would move them twice.
    const Affine2 m = settings.worldSpace ? ctx.worldToPixels : localToPixels;
    const float scale = m.uniformScale();
    const Rect& vp = ctx.viewport;
    for (const Particle& p : particles_) {
        float life = p.age / p.lifetime;
        Color c = evaluate(settings.colorOverLife, life);
        c = {c.r * color.r, c.g * color.g, c.b * color.b, c.a * color.a};
        if (c.a <= 0.002f) continue;
        float size = p.size * evaluate(settings.sizeOverLife, life) * scale;
        if (!(size > 0.25f)) continue;
        Vec2 at = m.apply(p.position);
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(size)) continue;
        if (at.x + size < vp.x || at.y + size < vp.y || at.x - size > vp.x + vp.w || at.y - size > vp.y + vp.h) continue;
        Affine2 quad{size, 0, 0, size, at.x - size * 0.5f, at.y - size * 0.5f};
        ctx.list.addTexture(t, nullptr, quad, c, settings.blend);
    }
}

}  // namespace engine
