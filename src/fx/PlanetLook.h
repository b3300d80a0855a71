// The look of one planet: a glowing disc with a soft halo, a comet tail and trail
// particles, a ring that grows around it while it is the pivot, core particles and a
// spark burst when it lands, a death explosion, and the gold variant.
//
// The planet logic drives it through four hooks (Die, Revive, SwitchToGold,
// SetChosen). When the object also carries the planet logic, the look follows the
// logic's state flags by itself every frame, so the logic needs no reference to it.
//
// Parts are child objects named as the scene data names them: "Planet", "Ring",
// "Tail", "Core", "Sparks", "DeathExplosion", and under "Gold" the parts "PlanetGold",
// "RingGold", "TailGold", "SparksGold".
#pragma once

#include "platform/math.h"
#include "platform/object.h"

namespace engine {
class ParticleSystem;
class Sprite;
}  // namespace engine
class TrailRenderer;

/// Colours of one planet variant.
struct PlanetPalette {
    engine::Color body;   ///< the disc
    engine::Color light;  ///< its lit centre, the ring, sparks
    engine::Color glow;   ///< halo and tail

    static PlanetPalette Red();
    static PlanetPalette Blue();
    static PlanetPalette Gold();
};

class PlanetLook : public engine::Component {
public:
    /// Radius of the disc in the planet's local units.
    static constexpr float BodyRadius = 0.27f;
    /// Seconds the ring takes to grow or shrink.
    static constexpr float RingScaleDuration = 0.1f;
    /// Degrees per second the ring turns (clockwise).
    static constexpr float RingTurnRate = -30.f;

    explicit PlanetLook(PlanetPalette palette = PlanetPalette::Red()) : palette_(palette) {}
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

    void awake() override;
    void update() override;

    /// Hides the disc and ring, stops the particles, and bursts the explosion.
    void Die();
    /// The reverse of Die.
    void Revive();
    /// The gold parts take the place of the normal ones.
    void SwitchToGold();
    /// The planet became the pivot (true) or the orbiting one (false).
    void SetChosen(bool chosen);

    bool dead() const { return dead_; }
    bool gold() const { return gold_; }
    bool chosen() const { return chosen_; }
    /// The ring's present uniform scale.
    float ringScale() const;
    /// Ring target scale while chosen: 1.6 with big tiles, else 2 minus the planet's scale.
    float ringTargetScale() const;

private:
    struct Parts {
        engine::GameObject* root = nullptr;
        engine::Sprite* halo = nullptr;
        engine::Sprite* body = nullptr;
        engine::Sprite* core = nullptr;
        engine::GameObject* ring = nullptr;
        engine::ParticleSystem* tail = nullptr;
        TrailRenderer* trail = nullptr;
        engine::ParticleSystem* coreParticles = nullptr;
        engine::ParticleSystem* sparks = nullptr;
    };
    Parts build(engine::GameObject& parent, const PlanetPalette& p, const char* suffix);
    Parts& active() { return gold_ ? goldParts_ : parts_; }
    const Parts& active() const { return gold_ ? goldParts_ : parts_; }
    void showParts(Parts& p, bool shown);
    void followLogic();
    void animateRing(float dt);

    PlanetPalette palette_;
    Parts parts_, goldParts_;
    engine::GameObject* goldRoot_ = nullptr;
    engine::GameObject* explosionObj_ = nullptr;
    engine::ParticleSystem* explosion_ = nullptr;
    engine::Sprite* shockwave_ = nullptr;
    float shockTimer_ = 10;
    bool dead_ = false, gold_ = false, chosen_ = false;
    bool ringGrowing_ = true;  // the ring keeps its designed scale until the first change
    float ringFrom_ = 1, ringTo_ = 1, ringTimer_ = 1;
    float ringAngle_ = 0;
    engine::Vec2 lastPos_;
    bool havePos_ = false;
};
