/*
 * Builds a planet's visuals as child objects and animates them frame by frame. Two sets of parts
 * are made up front, normal and gold, and active() picks the one that the hooks and the ring
 * animation work on; both sets share the dead and chosen flags, the ring's state and one
 * explosion. An update first mirrors the planet logic's flags through the hooks, then moves the
 * ring, then looks for jumps and advances the shockwave. The hooks use the parts without null
 * checks, so awake must have run before them.
 */
#include "fx/PlanetLook.h"

#include "fx/DrawOrder.h"
#include "fx/GlowTexture.h"
#include "fx/TrailRenderer.h"
#include "level/LevelHost.h"
#include "platform/ease.h"
#include "platform/render/particles.h"
#include "platform/render/sprite.h"
#include "platform/scene.h"
#include "platform/time.h"

#if __has_include("core/scrPlanet.h")
#include "core/scrPlanet.h"
// Without this macro followLogic has an empty body, and the look changes only through direct calls
// to the hooks.
#define VORLO_FX_HAVE_PLANET 1
#endif

#include <algorithm>
#include <string>

using engine::Color;

namespace {

constexpr float kRingRadius = 0.46f;
// The shockwave runs while shockTimer_ is below this. The timer starts at 10, so nothing plays
// until Die sets it to 0.
constexpr float kShockDuration = 0.55f;
// A planet that moves this far in one frame was placed, not moved: its trail restarts.
constexpr float kTeleport = 2.5f;

engine::Sprite& addSprite(engine::GameObject& parent, const std::string& name, const engine::Shape& shape, Color c,
                          int order, engine::BlendMode blend = engine::BlendMode::Alpha) {
    engine::GameObject& o = parent.scene().createObject(name, &parent);
    auto& s = o.addComponent<engine::Sprite>(engine::SpriteArt{shape});
    s.color = c;
    s.blend = blend;
    s.setOrderInLayer(order);
    return s;
}

engine::ParticleSystem& addParticles(engine::GameObject& parent, const std::string& name,
                                     const engine::ParticleSettings& ps, int order) {
    engine::GameObject& o = parent.scene().createObject(name, &parent);
    auto& p = o.addComponent<engine::ParticleSystem>(ps);
    p.setOrderInLayer(order);
    return p;
}

}  // namespace

PlanetPalette PlanetPalette::Red() { return {Color::hex(0xff4257), Color::hex(0xffb3bb), Color::hex(0xff5a5a)}; }
PlanetPalette PlanetPalette::Blue() { return {Color::hex(0x2f8cff), Color::hex(0xaedcff), Color::hex(0x45a8ff)}; }
PlanetPalette PlanetPalette::Gold() { return {Color::hex(0xffc233), Color::hex(0xfff0b8), Color::hex(0xffb020)}; }

// Called twice by awake: on the planet itself with an empty suffix, and under the gold root with
// "Gold", which turns "Tail" into "TailGold". The core particles and sparks leave here with
// emission off; the first wait for the planet to be chosen, the second appear only as bursts.
PlanetLook::Parts PlanetLook::build(engine::GameObject& parent, const PlanetPalette& p, const char* suffix) {
    const std::string sfx = suffix;
    Parts parts;
    parts.root = &parent;
    // The halo as an image: a soft light is cheaper as one textured square.
    parts.halo = &addSprite(parent, "Halo" + sfx, engine::CircleShape{}, p.glow.withAlpha(0.42f), DrawOrder::Planet - 10,
                            engine::BlendMode::Additive);
    engine::Texture halo = fx::GlowTexture(0.05f, 2.6f);
    // The second argument is pixels per unit: 256 / 1.9 is about 134.7, which makes the image 1.9
    // units wide, a halo radius of 0.95.
    parts.halo->setTexture(halo, float(halo.width()) / (2 * 0.95f));
    parts.body = &addSprite(parent, "Planet" + sfx, engine::CircleShape{BodyRadius, 0.045f, Color::white()}, p.body,
                            DrawOrder::Planet);
    parts.body->outlineColor = p.light.withAlpha(0.9f);
    // A child of the disc rather than of the planet, so it is hidden and shown along with the
    // disc; Die and Revive do not handle it separately.
    parts.core = &addSprite(parts.body->gameObject(), "Light", engine::CircleShape{BodyRadius * 0.5f}, p.light.withAlpha(0.5f),
                            DrawOrder::Planet + 1);

    // The ring: three arcs on a faint circle, so that its turning shows.
    parts.ring = &parent.scene().createObject("Ring" + sfx, &parent);
    addSprite(*parts.ring, "Track", engine::RingShape{kRingRadius, 0.018f}, p.body.withAlpha(0.35f), DrawOrder::Planet - 5);
    // The arcs sit at 90, 210 and 330 degrees.
    for (int k = 0; k < 3; ++k)
        addSprite(*parts.ring, "Arc", engine::ArcShape{kRingRadius, 0.05f, 90.f + 120.f * float(k), 80.f, true},
                  p.body.withAlpha(0.95f), DrawOrder::Planet - 4);

    engine::ParticleSettings tail;
    tail.emissionRate = 40;
    tail.maxParticles = 80;
    tail.lifetimeMin = 0.35f, tail.lifetimeMax = 0.7f;
    tail.speedMin = 0.05f, tail.speedMax = 0.35f;
    tail.drag = 1.5f;
    tail.sizeMin = 0.05f, tail.sizeMax = 0.13f;
    tail.emitRadius = 0.14f;
    tail.sizeOverLife = {{0, 1}, {1, 0.3f}};
    tail.colorOverLife = {{0, p.light.withAlpha(0.7f)}, {1, p.glow.withAlpha(0)}};
    // The seed comes from the body's red channel, so the red and blue planets do not throw
    // identical particles: 255 gives 1788, 47 gives 332. Core and sparks add their own offsets to
    // keep the systems of one planet apart.
    tail.seed = p.body.r8() * 7u + 3u;
    parts.tail = &addParticles(parent, "Tail" + sfx, tail, DrawOrder::PlanetTrail);
    // The trail shares the tail's object, so deactivating that object in SwitchToGold removes
    // both.
    parts.trail = &parts.tail->gameObject().addComponent<TrailRenderer>();
    parts.trail->width = BodyRadius * 2.2f;
    parts.trail->duration = 0.22f;
    parts.trail->color = p.glow.withAlpha(0.95f);
    parts.trail->setOrderInLayer(DrawOrder::PlanetTrail + 1);

    engine::ParticleSettings core;
    core.emissionRate = 16;
    core.maxParticles = 40;
    core.lifetimeMin = 0.6f, core.lifetimeMax = 1.0f;
    core.speedMin = 0.15f, core.speedMax = 0.45f;
    core.sizeMin = 0.05f, core.sizeMax = 0.11f;
    core.emitRadius = 0.12f;
    core.drag = 0.6f;
    core.colorOverLife = {{0, p.light.withAlpha(0.8f)}, {1, p.glow.withAlpha(0)}};
    core.seed = tail.seed + 11u;
    parts.coreParticles = &addParticles(parent, "Core" + sfx, core, DrawOrder::PlanetFront);
    parts.coreParticles->emitting = false;

    engine::ParticleSettings sparks;
    sparks.maxParticles = 48;
    sparks.lifetimeMin = 0.28f, sparks.lifetimeMax = 0.5f;
    sparks.speedMin = 1.2f, sparks.speedMax = 2.8f;
    sparks.drag = 3.5f;
    sparks.sizeMin = 0.05f, sparks.sizeMax = 0.1f;
    sparks.emitRadius = BodyRadius * 0.8f;
    sparks.colorOverLife = {{0, Color::white()}, {0.4f, p.light}, {1, p.glow.withAlpha(0)}};
    sparks.seed = tail.seed + 23u;
    parts.sparks = &addParticles(parent, "Sparks" + sfx, sparks, DrawOrder::PlanetFront + 1);
    parts.sparks->emitting = false;
    return parts;
}

void PlanetLook::awake() {
    engine::GameObject& self = gameObject();
    parts_ = build(self, palette_, "");

    goldRoot_ = &scene().createObject("Gold", &self);
    goldParts_ = build(*goldRoot_, PlanetPalette::Gold(), "Gold");
    goldRoot_->setActive(false);

    // The explosion belongs to neither set of parts, so it serves the normal and the gold planet
    // alike and survives the swap.
    explosionObj_ = &scene().createObject("DeathExplosion", &self);
    engine::ParticleSettings ex;
    ex.maxParticles = 90;
    ex.lifetimeMin = 0.5f, ex.lifetimeMax = 1.3f;
    ex.speedMin = 0.8f, ex.speedMax = 4.5f;
    ex.drag = 2.2f;
    ex.sizeMin = 0.06f, ex.sizeMax = 0.2f;
    ex.colorOverLife = {{0, Color::white()}, {0.25f, palette_.light}, {1, palette_.glow.withAlpha(0)}};
    ex.seed = 4242;
    explosion_ = &explosionObj_->addComponent<engine::ParticleSystem>(ex);
    explosion_->emitting = false;
    explosion_->setOrderInLayer(DrawOrder::PlanetFront + 2);
    shockwave_ = &addSprite(*explosionObj_, "Shockwave", engine::RingShape{0.5f, 0.07f}, palette_.light.withAlpha(0),
                            DrawOrder::PlanetFront + 3);
    explosionObj_->setActive(false);
}

// A repeated call while dead returns at once, so the burst fires once per death. Disc, halo and
// ring are deactivated, but the tail's object stays active with its emission stopped, which lets
// what is already in the air fade out.
void PlanetLook::Die() {
    if (dead_) return;
    dead_ = true;
    Parts& p = active();
    p.halo->gameObject().setActive(false);
    p.body->gameObject().setActive(false);
    p.ring->setActive(false);
    p.tail->stop();
    p.trail->emitting = false;
    p.coreParticles->stop();
    p.sparks->stop();
    explosionObj_->setActive(true);
    explosion_->clear();
    explosion_->emit(70);
    // Zero starts the shockwave; update carries it on from here.
    shockTimer_ = 0;
}

void PlanetLook::Revive() {
    if (!dead_) return;
    dead_ = false;
    Parts& p = active();
    p.halo->gameObject().setActive(true);
    p.body->gameObject().setActive(true);
    p.ring->setActive(true);
    // Old points are dropped before emission resumes, or a streak would join the place of death to
    // the place of revival.
    p.trail->clear();
    p.trail->emitting = true;
    p.tail->play();
    // SetChosen keeps chosen_ up to date during death too, so this reflects the present pivot and
    // not the one at the time of death.
    if (chosen_) p.coreParticles->play();
    explosion_->clear();
    explosionObj_->setActive(false);
    // Puts the timer at its end so that update stops animating a wave that was cut short.
    shockTimer_ = kShockDuration;
}

// One way: once gold_ is set, nothing in this class clears it.
void PlanetLook::SwitchToGold() {
    if (gold_) return;
    // Carry the present state over to the gold parts, then swap.
    Parts& gp = goldParts_;
    // Only the scale needs copying. The angle is kept in ringAngle_, which animateRing writes to
    // whichever ring is active.
    gp.ring->localScale = parts_.ring->localScale;
    for (engine::GameObject* o : {&parts_.halo->gameObject(), &parts_.body->gameObject(), parts_.ring,
                                  &parts_.tail->gameObject(), &parts_.coreParticles->gameObject(),
                                  &parts_.sparks->gameObject()})
        o->setActive(false);
    // From here on active() returns the gold parts, so later hooks no longer touch the normal
    // ones.
    gold_ = true;
    goldRoot_->setActive(true);
    // The gold set was built as if alive and not chosen, so the shared flags are applied to it
    // here; a planet that turns gold while dead must not reappear.
    gp.halo->gameObject().setActive(!dead_);
    gp.body->gameObject().setActive(!dead_);
    gp.ring->setActive(!dead_);
    gp.coreParticles->emitting = chosen_ && !dead_;
    if (dead_) {
        gp.tail->stop();
        gp.trail->emitting = false;
    }
}

// The ring is a child of the planet and inherits its scale, so a smaller planet gets a larger ring
// scale in return: 0.8 gives 1.2, and 1 gives 1.
float PlanetLook::ringTargetScale() const {
    if (LevelHost::current().isbigtiles) return 1.6f;
    return 2 - gameObject().localScale.x;
}

float PlanetLook::ringScale() const { return active().ring->localScale.x; }

// An unchanged value returns early, so followLogic can call this every frame and still get one
// burst per landing. While dead only the flag is recorded.
void PlanetLook::SetChosen(bool chosen) {
    if (chosen == chosen_) return;
    chosen_ = chosen;
    Parts& p = active();
    p.coreParticles->emitting = chosen && !dead_;
    // Landing: a burst of sparks from the planet that now pivots.
    if (chosen && !dead_) p.sparks->emit(16);
}

// The order matters: gold comes first so that the other hooks already act on the gold parts, and
// death or revival comes before SetChosen, which reads dead_ to decide whether to emit.
void PlanetLook::followLogic() {
#ifdef VORLO_FX_HAVE_PLANET
    const scrPlanet* planet = gameObject().getComponent<scrPlanet>();
    if (!planet) return;
    if (planet->isGold && !gold_) SwitchToGold();
    if (planet->isDead != dead_) planet->isDead ? Die() : Revive();
    SetChosen(planet->coreEmitting);
#endif
}

void PlanetLook::animateRing(float dt) {
    // The ring grows when its planet becomes the pivot and shrinks when it stops being
    // one; it starts as designed, as if grown.
    if (chosen_ && !ringGrowing_) {
        ringGrowing_ = true;
        ringFrom_ = 0;
        // The target is read once, as growth begins; a later change of the planet's scale shows
        // only at the next growth.
        ringTo_ = ringTargetScale();
        ringTimer_ = 0;
    } else if (!chosen_ && ringGrowing_) {
        ringGrowing_ = false;
        ringFrom_ = 1;
        ringTo_ = 0;
        ringTimer_ = 0;
    }
    Parts& p = active();
    // fmod keeps the sign, so the angle runs from 0 down towards -360 and starts over, which keeps
    // the float small in long sessions. A full turn takes 12 seconds.
    ringAngle_ = std::fmod(ringAngle_ + RingTurnRate * dt, 360.f);
    p.ring->localRotation = ringAngle_;
    ringTimer_ += dt;
    float t = std::clamp(ringTimer_ / RingScaleDuration, 0.f, 1.f);
    // Linear: 0.05 seconds into growth towards 1.2, t is 0.5 and the scale 0.6. The clamp on t
    // holds the end value while the timer runs on.
    float s = ringFrom_ + (ringTo_ - ringFrom_) * t;
    p.ring->localScale = {s, s};
}

void PlanetLook::update() {
    followLogic();
    float dt = float(engine::Time::deltaTime);
    animateRing(dt);

    // A jump (scrub, restart) would draw a streak across the screen.
    engine::Vec2 here = gameObject().position();
    // havePos_ skips the first frame, when lastPos_ holds no real position yet.
    if (havePos_ && (here - lastPos_).length() > kTeleport) {
        active().trail->clear();
        active().tail->clear();
    }
    lastPos_ = here;
    havePos_ = true;

    if (shockTimer_ < kShockDuration) {
        shockTimer_ += dt;
        // The clamp makes the last frame land on t = 1, where alpha is 0, so the wave ends
        // invisible without being hidden. Halfway, the scale is already 0.3 + 3.2 * 0.875 = 3.1
        // and alpha 0.45.
        float t = std::clamp(shockTimer_ / kShockDuration, 0.f, 1.f);
        float s = 0.3f + 3.2f * engine::evaluate(engine::Ease::OutCubic, t);
        shockwave_->gameObject().localScale = {s, s};
        shockwave_->color = palette_.light.withAlpha(0.9f * (1 - t));
    }
}
