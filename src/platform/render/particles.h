// A small particle system: planet trails, sparks, hit bursts and portal dust.
#pragma once

#include "platform/render/renderable.h"
#include "platform/render/texture.h"

#include <cstdint>
#include <random>
#include <vector>

namespace engine {

struct ColorKey {
    float t;
    Color color;
    bool operator==(const ColorKey&) const = default;
};
struct FloatKey {
    float t;
    float value;
    bool operator==(const FloatKey&) const = default;
};
/// Linear interpolation between keys sorted by t (clamped at the ends; white / 1 when empty).
Color evaluate(const std::vector<ColorKey>& keys, float t);
float evaluate(const std::vector<FloatKey>& keys, float t);

enum class ParticleLook { SoftDisc, Disc, Image };

struct ParticleSettings {
    float emissionRate = 0;        ///< particles per second while emitting
    int maxParticles = 1000;
    float lifetimeMin = 1, lifetimeMax = 1;  ///< seconds
    float speedMin = 1, speedMax = 1;        ///< units per second
    float directionDegrees = 90;   ///< centre of the emission cone (counter-clockwise from +x)
    float spreadDegrees = 360;     ///< full width of the cone
    float sizeMin = 0.2f, sizeMax = 0.2f;    ///< diameter at birth, units
    float emitRadius = 0;          ///< particles start this far around the emitter at most
    Vec2 gravity{};                ///< units per second²
    float drag = 0;                ///< fraction of velocity lost per second
    std::vector<ColorKey> colorOverLife{{0, Color::white()}, {1, Color::white().withAlpha(0)}};
    std::vector<FloatKey> sizeOverLife{{0, 1}, {1, 1}};
    /// World-space particles stay where they were born when the emitter moves (trails).
    bool worldSpace = true;
    /// Keeps moving while the game is paused.
    bool unscaledTime = false;
    BlendMode blend = BlendMode::Additive;
    ParticleLook look = ParticleLook::SoftDisc;
    Texture image;  ///< for ParticleLook::Image
    uint32_t seed = 1;
};

class ParticleSystem : public Renderable {
public:
    struct Particle {
        Vec2 position, velocity;
        float age = 0, lifetime = 1, size = 0.2f;
    };

    ParticleSystem() = default;
    explicit ParticleSystem(ParticleSettings s) : settings(std::move(s)), rng_(settings.seed) {}
    std::unique_ptr<Component> clone() const override { return std::make_unique<ParticleSystem>(*this); }

    ParticleSettings settings;
    /// Emits continuously at settings.emissionRate while set.
    bool emitting = true;
    /// Tint multiplied with the colour over life.
    Color color = Color::white();

    /// Emits `count` particles now (up to maxParticles alive).
    void emit(int count);
    void play() { emitting = true; }
    /// Stops emitting; the particles alive fade out, or vanish at once with `clear`.
    void stop(bool clearParticles = false);
    void clear() { particles_.clear(); }
    int aliveCount() const { return int(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    /// Restarts the random sequence (tests and replays).
    void reseed(uint32_t seed) { rng_.seed(seed); }

    /// Advances by `dt` seconds (update() calls it with the frame time).
    void simulate(float dt);

    void update() override;
    Rect localBounds() const override { return {}; }
    bool cullable() const override { return false; }
    void draw(DrawContext& ctx, const Affine2& localToPixels) override;

private:
    float uniform(float lo, float hi);
    std::vector<Particle> particles_;
    std::mt19937 rng_{1};
    float carry_ = 0;  // fraction of a particle owed by the emission rate
    bool seeded_ = false;
};

/// The built-in soft and hard disc images of particles.
Texture softDiscTexture();
Texture discTexture();

}  // namespace engine
