// The background cameras: with them the level's sky is drawn by the still camera and
// still moves against the game camera's glide (its parallax), as it does without them.
#include "platform/render/render_fixture.h"

#include "base/GameConstants.h"
#include "fx/BackgroundCameras.h"
#include "fx/BackgroundView.h"
#include "fx/scrCamera.h"
#include "platform/render/camera.h"
#include "platform/scene.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Pixels that differ clearly between two pictures.
int starsMoved(const engine::Image& a, const engine::Image& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const engine::Rgba p = a.at(x, y), q = b.at(x, y);
            n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 24;
        }
    return n;
}

TEST(BackgroundCameras, TheSkyKeepsItsParallaxOnTheStillCamera) {
    GCS::reset();
    engine::test::RenderFixture fx(320, 180);
    engine::GameObject& camObj = fx.scene->createObject("Main Camera");
    auto& game = camObj.addComponent<engine::Camera>();
    game.orthographicSize = 5;
    game.backgroundColor = engine::Color::black();
    auto& cam = camObj.addComponent<scrCamera>();
    fx.scene->createObject("Background").addComponent<BackgroundView>();
    BackgroundCameras::Ensure(*fx.scene);
    ASSERT_NE(cam.Bgcamstatic, nullptr);
    fx.frame(2);

    // The same place twice (only the twinkle changes), then far along the glide.
    const engine::Image here = fx.frame();
    const engine::Image again = fx.frame();
    cam.ViewObjectInstant({12, 7}, false);
    const engine::Image there = fx.frame();
    EXPECT_EQ(cam.Bgcamstatic->gameObject().position(), engine::Vec2{}) << "the still camera stands still";
    const int still = starsMoved(here, again), moved = starsMoved(here, there);
    EXPECT_GT(moved, 4 * still + 40) << "the stars move against the glide (twinkle alone: " << still << ")";
    GCS::reset();
}

}  // namespace
