/*
 * Checks how particle curves are evaluated and how particles are emitted, moved, aged and drawn.
 * Most tests call `simulate` with chosen time steps, so counts and positions follow from plain
 * arithmetic. The pause and drawing tests run whole frames through the fixture, where the engine's
 * clock advances the systems as well.
 */
#include "render_fixture.h"

#include "platform/render/camera.h"
#include "platform/render/particles.h"
#include "platform/time.h"

using namespace engine;

TEST(Particles, CurvesInterpolateBetweenKeysAndClampAtTheEnds) {
    std::vector<ColorKey> colors{{0, Color{1, 0, 0, 1}}, {0.5f, Color{0, 1, 0, 1}}, {1, Color{0, 0, 1, 0}}};
    EXPECT_EQ(evaluate(colors, -1), (Color{1, 0, 0, 1}));
    // A time of 0.25 is halfway between the keys at 0 and 0.5, so red and green are mixed in equal
    // parts.
    EXPECT_EQ(evaluate(colors, 0.25f), (Color{0.5f, 0.5f, 0, 1}));
    // Alpha is interpolated with the colour: halfway from 1 to 0 it is 0.5.
    EXPECT_EQ(evaluate(colors, 0.75f), (Color{0, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(evaluate(colors, 2), (Color{0, 0, 1, 0}));
    std::vector<FloatKey> sizes{{0, 1}, {1, 3}};
    EXPECT_FLOAT_EQ(evaluate(sizes, 0.5f), 2);
    // A curve without keys evaluates to 1, which leaves a value unchanged when used as a factor.
    EXPECT_FLOAT_EQ(evaluate(std::vector<FloatKey>{}, 0.5f), 1);
}

TEST(Particles, EmitAtTheirRateLiveTheirLifetimeAndStayUnderTheCap) {
    test::RenderFixture f(80, 45);
    ParticleSettings s;
    s.emissionRate = 50;
    s.lifetimeMin = s.lifetimeMax = 0.5f;
    auto& ps = f.scene->createObject("p").addComponent<ParticleSystem>(s);
    for (int i = 0; i < 12; ++i) ps.simulate(1.f / 60);  // 0.2 s
    // 50 particles per second over 0.2 s make 10, and none has yet reached its lifetime of 0.5 s.
    EXPECT_EQ(ps.aliveCount(), 10);
    for (int i = 0; i < 48; ++i) ps.simulate(1.f / 60);  // 1 s: those older than 0.5 s are gone
    // Once births and deaths balance, the number alive is rate times lifetime, 50 × 0.5 = 25. The
    // tolerance allows for one particle on the edge of a step.
    EXPECT_NEAR(ps.aliveCount(), 25, 1);
    for (const auto& p : ps.particles()) EXPECT_LT(p.age, 0.5f);
    // Without an argument `stop` ends emission but leaves living particles to age out. The step of
    // 0.6 s is longer than any lifetime here.
    ps.stop();
    ps.simulate(0.6f);
    EXPECT_EQ(ps.aliveCount(), 0) << "a stopped system fades out";
    ps.settings.maxParticles = 30;
    // A burst is cut at the cap, so 30 of the 100 requested appear. It also shows that `emit`
    // works on a stopped system.
    ps.emit(100);
    EXPECT_EQ(ps.aliveCount(), 30);
    // With `true` the living particles are removed at once, with no further step.
    ps.stop(true);
    EXPECT_EQ(ps.aliveCount(), 0);
}

TEST(Particles, WorldSpaceParticlesStayBehindAMovingEmitter) {
    test::RenderFixture f(80, 45);
    ParticleSettings s;
    s.emissionRate = 60;
    // Ten seconds outlast the one second simulated, so the first particles are still there to mark
    // the start of the path.
    s.lifetimeMin = s.lifetimeMax = 10;
    s.speedMin = s.speedMax = 0;
    auto& trailObj = f.scene->createObject("trail");
    auto& trail = trailObj.addComponent<ParticleSystem>(s);
    s.worldSpace = false;
    auto& localObj = f.scene->createObject("local");
    auto& local = localObj.addComponent<ParticleSystem>(s);
    for (int i = 0; i < 60; ++i) {
        // Both emitters move by 0.1 units before each step and end at 59 × 0.1 = 5.9. With zero
        // speed, a particle's position shows just where it was born and in which space it is
        // stored.
        trailObj.localPosition = localObj.localPosition = {float(i) * 0.1f, 0};
        trail.simulate(1.f / 60);
        local.simulate(1.f / 60);
    }
    // The trail spans the path; the local ones ride with the emitter at its origin.
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& p : trail.particles()) minX = std::min(minX, p.position.x), maxX = std::max(maxX, p.position.x);
    EXPECT_LT(minX, 0.5f);
    EXPECT_GT(maxX, 5.4f);
    for (const auto& p : local.particles()) EXPECT_EQ(p.position, (Vec2{0, 0}));
}

TEST(Particles, DirectionSpreadAndGravityShapeTheMotion) {
    test::RenderFixture f(80, 45);
    ParticleSettings s;
    s.directionDegrees = 90;
    s.spreadDegrees = 20;
    s.speedMin = s.speedMax = 2;
    s.lifetimeMin = s.lifetimeMax = 5;
    auto& ps = f.scene->createObject("p").addComponent<ParticleSystem>(s);
    // Keeps the later `simulate` call from adding particles, which would not have had the full
    // second of gravity that the last check assumes.
    ps.emitting = false;
    ps.emit(200);
    for (const auto& p : ps.particles()) {
        float deg = std::atan2(p.velocity.y, p.velocity.x) * kRad2Deg;
        // The spread is the full width of the cone: 20 degrees means at most 10 to either side of
        // 90.
        EXPECT_NEAR(deg, 90, 10.01f);
        EXPECT_NEAR(p.velocity.length(), 2, 1e-4f);
    }
    ps.settings.gravity = {0, -4};
    ps.simulate(1);
    // Gravity leaves x alone, so the starting y speed can be recovered from the speed of 2 as √(4
    // − x²). One second at −4 is then added: a particle sent straight up goes from 2 to −2.
    for (const auto& p : ps.particles()) EXPECT_NEAR(p.velocity.y, std::sqrt(4 - p.velocity.x * p.velocity.x) - 4, 1e-3f);
}

TEST(Particles, UnscaledSystemsKeepMovingWhileTheGameIsPaused) {
    test::RenderFixture f(80, 45);
    f.scene->createObject("cam").addComponent<Camera>();
    ParticleSettings s;
    s.emissionRate = 30;
    auto& paused = f.scene->createObject("a").addComponent<ParticleSystem>(s);
    s.unscaledTime = true;
    auto& menu = f.scene->createObject("b").addComponent<ParticleSystem>(s);
    Time::timeScale = 0;
    f.frame(30);
    // The time scale is global, so it is put back before the checks; otherwise later tests would
    // run paused.
    Time::timeScale = 1;
    EXPECT_EQ(paused.aliveCount(), 0);
    // Thirty frames of 1/60 s are half a second, and 30 particles per second give 15.
    EXPECT_NEAR(menu.aliveCount(), 15, 1);
}

TEST(Particles, AreDrawnWithTheirColourOverLife) {
    test::RenderFixture f(160, 90);
    f.scene->createObject("cam").addComponent<Camera>();
    ParticleSettings s;
    s.speedMin = s.speedMax = 0;
    s.sizeMin = s.sizeMax = 2;
    s.look = ParticleLook::Disc;
    s.blend = BlendMode::Alpha;
    s.colorOverLife = {{0, Color::hex(0xff0000)}, {1, Color::hex(0x0000ff)}};
    auto& ps = f.scene->createObject("p").addComponent<ParticleSystem>(s);
    ps.emitting = false;
    ps.emit(1);
    EXPECT_TRUE(test::near(f.frame().at(80, 45), {255, 0, 0, 255}, 8));
    ps.simulate(0.5f);  // about half its life
    Rgba mid = f.frame().at(80, 45);
    ASSERT_EQ(ps.aliveCount(), 1);
    // Drawing the frame also ages the particle a little, so the expected colour comes from its
    // actual age and not from 0.5. At t = 0.5 exactly, red and blue would each be 128.
    float t = ps.particles()[0].age / ps.particles()[0].lifetime;
    Rgba expected{uint8_t(std::lround(255 * (1 - t))), 0, uint8_t(std::lround(255 * t)), 255};
    EXPECT_TRUE(test::near(mid, expected, 4)) << testing::PrintToString(mid);
}
