// The planet look: death and revival, the gold variant, the ring around the pivot,
// sparks on landing, and following the planet logic's flags.
#include "fx_fixture.h"

#include "core/scrPlanet.h"
#include "fx/PlanetLook.h"
#include "fx/TrailRenderer.h"
#include "platform/render/particles.h"
#include "platform/render/sprite.h"
#include "platform/scene.h"

namespace {

// Every test starts with a red planet scaled to 0.9 that has already been through one frame. That
// scale matters below: the ring's full size is derived from it.
class PlanetLookTest : public FxFixture {
protected:
    PlanetLookTest() {
        planet = &scene->createObject("PlanetRed");
        planet->localScale = {0.9f, 0.9f};
        look = &planet->addComponent<PlanetLook>(PlanetPalette::Red());
        frame();
    }
    // Looks for a part directly under the planet first, then under its "Gold" child, so the tests
    // name normal and gold parts alike. Hidden parts are found too, which lets a test check that
    // one is inactive.
    engine::GameObject& part(const char* name) {
        engine::GameObject* o = planet->findChild(name);
        if (!o)
            if (engine::GameObject* gold = planet->findChild("Gold")) o = gold->findChild(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    engine::ParticleSystem& particles(const char* name) { return *part(name).getComponent<engine::ParticleSystem>(); }

    engine::GameObject* planet = nullptr;
    PlanetLook* look = nullptr;
};

}  // namespace

TEST_F(PlanetLookTest, DyingHidesTheDiscAndRingStopsTheParticlesAndBurstsTheExplosion) {
    look->SetChosen(true);
    run(0.5);
    EXPECT_TRUE(part("Planet").activeInHierarchy());
    look->Die();
    frame();
    EXPECT_FALSE(part("Planet").activeInHierarchy());
    EXPECT_FALSE(part("Ring").activeInHierarchy());
    EXPECT_FALSE(particles("Tail").emitting);
    EXPECT_FALSE(particles("Core").emitting);
    ASSERT_TRUE(part("DeathExplosion").activeInHierarchy());
    EXPECT_GT(particles("DeathExplosion").aliveCount(), 30) << "the explosion bursts";
    look->Revive();
    frame();
    EXPECT_TRUE(part("Planet").activeInHierarchy());
    EXPECT_TRUE(part("Ring").activeInHierarchy());
    EXPECT_TRUE(particles("Tail").emitting);
    EXPECT_TRUE(particles("Core").emitting) << "a chosen planet's core emits again";
    EXPECT_FALSE(part("DeathExplosion").activeInHierarchy());
}

TEST_F(PlanetLookTest, GoldPartsTakeThePlaceOfTheNormalOnes) {
    look->SwitchToGold();
    frame();
    for (const char* normal : {"Planet", "Ring", "Tail", "Sparks"}) EXPECT_FALSE(part(normal).activeInHierarchy()) << normal;
    for (const char* gold : {"PlanetGold", "RingGold", "TailGold", "SparksGold"})
        EXPECT_TRUE(part(gold).activeInHierarchy()) << gold;
    EXPECT_EQ(part("PlanetGold").getComponent<engine::Sprite>()->color, PlanetPalette::Gold().body);
    look->Die();
    frame();
    EXPECT_FALSE(part("PlanetGold").activeInHierarchy()) << "a gold planet dies as well";
}

TEST_F(PlanetLookTest, TheRingGrowsAroundThePivotShrinksWhenItOrbitsAndTurns) {
    // Longer than the tenth of a second a ring takes to grow, so a ring wrongly started would
    // already show here.
    run(0.15);
    EXPECT_FLOAT_EQ(look->ringScale(), 0) << "a planet that is not the pivot has no ring";
    look->SetChosen(true);
    run(0.05);
    // Halfway through the growth the ring should be near half of its full 1.1, which is 0.55; the
    // tolerance leaves room for whole frames.
    EXPECT_NEAR(look->ringScale(), 1.1f * 0.5f, 0.1f) << "growing over a tenth of a second";
    run(0.1);
    EXPECT_FLOAT_EQ(look->ringScale(), 2 - 0.9f) << "to 2 minus the planet's scale";
    // The angle is read only as a starting point, so the turning done while the ring grew doesn't
    // count. The 0.6° allowed is 0.02 s of turning at 30°/s.
    float a = part("Ring").localRotation;
    run(1);
    EXPECT_NEAR(part("Ring").localRotation - a, -30, 0.6f) << "turning clockwise 30°/s";
    LevelHost::current().isbigtiles = true;
    // The pivot is given up and taken again so that the ring grows anew with the flag set; each
    // wait outlasts the growth time.
    look->SetChosen(false);
    run(0.2);
    look->SetChosen(true);
    run(0.2);
    EXPECT_FLOAT_EQ(look->ringScale(), 1.6f) << "big tiles grow it to 1.6";
}

TEST_F(PlanetLookTest, LandingBurstsSparksAndOnlyThePivotEmitsCoreParticles) {
    EXPECT_EQ(particles("Sparks").aliveCount(), 0);
    EXPECT_FALSE(particles("Core").emitting);
    look->SetChosen(true);
    // No frame runs between SetChosen and these checks: the burst and the core's emission have to
    // start within the call itself.
    EXPECT_GT(particles("Sparks").aliveCount(), 0);
    EXPECT_TRUE(particles("Core").emitting);
    look->SetChosen(false);
    EXPECT_FALSE(particles("Core").emitting);
}

TEST_F(PlanetLookTest, TheLookFollowsThePlanetLogicFlags) {
    auto& logic = planet->addComponent<scrPlanet>();
    logic.enabled = false;  // its orbit needs a controller; only its flags matter here
    // SetChosen, Die and SwitchToGold are never called in this test, so the look can only learn
    // its state from these flags, and each change needs a frame before it shows.
    logic.coreEmitting = true;
    frame();
    EXPECT_TRUE(look->chosen());
    logic.isDead = true;
    frame();
    EXPECT_TRUE(look->dead());
    logic.isDead = false;
    logic.isGold = true;
    frame();
    EXPECT_FALSE(look->dead());
    EXPECT_TRUE(look->gold());
}

TEST_F(PlanetLookTest, TheTailFollowsTheMotionAndRestartsAfterAJump) {
    auto* trail = part("Tail").getComponent<TrailRenderer>();
    ASSERT_NE(trail, nullptr);
    // Ten steps of 0.1 units, one per frame, are ordinary motion and must leave at least a point
    // each.
    for (int i = 0; i < 10; ++i) {
        planet->localPosition += engine::Vec2{0.1f, 0};
        frame();
    }
    EXPECT_GE(trail->pointCount(), 10);
    planet->localPosition = {40, 40};  // a scrub puts the planet far away
    frame();
    // A streak needs two points, so with at most one left nothing can join the old place to the
    // new.
    EXPECT_LE(trail->pointCount(), 1) << "no streak across the screen";
}
