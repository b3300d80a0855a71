// Paths: even speed along straight and curved legs, closed paths, bad points, and
// the tween and component that walk an object along one (pause, play, loops, owner).
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/tween_path.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

using enginetest::kFrame;

class PathTest : public enginetest::EngineSceneTest {
protected:
    void SetUp() override {
        log::setQuiet(true);
        EngineSceneTest::SetUp();
    }
};

}  // namespace

TEST(PathCurve, LinearPathIsWalkedByLengthNotBySegment) {
    // One leg of 1 unit, one of 3: a quarter of the way is the end of the first leg.
    PathCurve c({{0, 0}, {1, 0}, {1, 3}}, PathShape::Linear);
    EXPECT_FLOAT_EQ(c.length(), 4);
    const struct {
        float progress;
        Vec2 expected;
    } cases[] = {{0, {0, 0}}, {0.125f, {0.5f, 0}}, {0.25f, {1, 0}}, {0.625f, {1, 1.5f}}, {1, {1, 3}},
                 {-2, {0, 0}}, {7, {1, 3}}, {NAN, {0, 0}}};
    for (const auto& k : cases) {
        Vec2 p = c.pointAt(k.progress);
        EXPECT_NEAR(p.x, k.expected.x, 1e-4) << k.progress;
        EXPECT_NEAR(p.y, k.expected.y, 1e-4) << k.progress;
    }
}

TEST(PathCurve, CurvedPathPassesThroughItsPointsAtEvenSpeed) {
    PathCurve c({{0, 0}, {2, 2}, {4, 0}, {6, 2}}, PathShape::CatmullRom);
    EXPECT_NEAR(c.pointAt(0).x, 0, 1e-4);
    EXPECT_NEAR(c.pointAt(1).x, 6, 1e-4);
    EXPECT_NEAR(c.pointAt(1).y, 2, 1e-4);
    // By symmetry the middle of the length is the middle point of the middle leg.
    EXPECT_NEAR(c.pointAt(0.5f).x, 3, 0.02);
    EXPECT_NEAR(c.pointAt(0.5f).y, 1, 0.02);
    // Equal steps of progress cover nearly equal distances.
    float lo = 1e9f, hi = 0;
    for (int i = 0; i < 40; ++i) {
        float d = (c.pointAt(float(i + 1) / 40) - c.pointAt(float(i) / 40)).length();
        lo = std::min(lo, d), hi = std::max(hi, d);
    }
    EXPECT_LT(hi / lo, 1.1f) << "steps from " << lo << " to " << hi;
}

TEST(PathCurve, ClosedPathReturnsToItsStartAndDegeneratePathsHold) {
    PathCurve square({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, PathShape::Linear, true);
    EXPECT_FLOAT_EQ(square.length(), 4);
    EXPECT_NEAR(square.pointAt(0.875f).y, 0.5f, 1e-4) << "the closing leg runs back down";
    EXPECT_NEAR(square.pointAt(1).x, 0, 1e-4);
    EXPECT_NEAR(square.pointAt(1).y, 0, 1e-4);

    log::setQuiet(true);
    PathCurve single({{2, 5}, {NAN, 1}, {INFINITY, 0}}, PathShape::CatmullRom, true);
    EXPECT_EQ(single.points().size(), 1u) << "points that are not numbers are left out";
    EXPECT_EQ(single.pointAt(0.7f), (Vec2{2, 5}));
    EXPECT_EQ(PathCurve().pointAt(0.5f), (Vec2{0, 0}));
    EXPECT_FLOAT_EQ(PathCurve().length(), 0);
}

TEST_F(PathTest, TweenWalksTheObjectAndHoldsWhilePaused) {
    GameObject& o = scene->createObject("cloud");
    Tween t = tween::path(o, PathCurve({{0, 0}, {4, 0}}), 1.0);
    frames(30);
    EXPECT_NEAR(o.localPosition.x, 2, 1e-3);
    t.pause();
    frames(30);
    EXPECT_NEAR(o.localPosition.x, 2, 1e-3) << "a paused path does not move";
    t.play();
    frames(30);
    EXPECT_NEAR(o.localPosition.x, 4, 1e-3);
    EXPECT_FALSE(t.isActive());
}

TEST_F(PathTest, AnimationPlaysOnStartOrWaitsAndLoopsUntilItsObjectGoes) {
    GameObject& a = scene->createObject("a");
    auto& looping = a.addComponent<PathAnimation>();
    looping.curve = PathCurve({{0, 0}, {0, 2}});
    looping.duration = 0.5;
    looping.loopType = LoopType::Yoyo;
    GameObject& b = scene->createObject("b");
    auto& waiting = b.addComponent<PathAnimation>();
    waiting.curve = PathCurve({{0, 0}, {3, 0}});
    waiting.playOnStart = false;
    frames(1);  // start
    frames(45);  // 0.75 s: half way back on the second loop
    EXPECT_NEAR(a.localPosition.y, 1, 0.1);
    EXPECT_EQ(b.localPosition, (Vec2{0, 0})) << "a path that waits for play does not move";
    waiting.play();
    frames(31);
    EXPECT_NEAR(b.localPosition.x, 1.5f, 0.06);
    waiting.pause();
    float held = b.localPosition.x;
    frames(10);
    EXPECT_FLOAT_EQ(b.localPosition.x, held);
    EXPECT_TRUE(looping.isPlaying());
    scene->destroy(a);
    frames(2);
    EXPECT_EQ(TweenManager::current()->isTweening(&a), false) << "the tween ended with its object";
}
