#include "render_fixture.h"

#include "platform/render/camera.h"
#include "platform/render/sprite.h"

#include <cmath>

using namespace engine;

namespace {

void expectNear(Vec2 a, Vec2 b, float tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
}

}  // namespace

TEST(Letterbox, KeepsTheWorldAspectOnAnyOutput) {
    const struct {
        Vec2 output;
        float aspect;
        Rect expected;
    } cases[] = {
        {{1280, 720}, 16.f / 9, {0, 0, 1280, 720}},
        {{1000, 1000}, 16.f / 9, {0, 218, 1000, 563}},   // bars above and below
        {{2000, 600}, 16.f / 9, {466, 0, 1067, 600}},    // bars left and right
        {{2560, 1440}, 16.f / 9, {0, 0, 2560, 1440}},    // high-DPI 16:9
        {{800, 600}, 0, {0, 0, 800, 600}},               // 0 fills the output
    };
    for (const auto& c : cases) {
        Rect r = letterbox(c.output, c.aspect);
        EXPECT_EQ(r, c.expected) << c.output.x << "x" << c.output.y;
    }
}

TEST(View, WorldAndScreenRoundTripUnderRotationAndLetterboxing) {
    const Rect areas[] = {{0, 0, 1280, 720}, {0, 218, 1000, 563}, {466, 0, 1067, 600}, {0, 0, 2560, 1440}};
    const float rotations[] = {0, 30, -135, 270};
    const Vec2 points[] = {{0, 0}, {3.5f, -2}, {-7.25f, 4.5f}, {100, -40}};
    for (const Rect& area : areas)
        for (float rot : rotations)
            for (Vec2 p : points) {
                View v{{1.5f, -0.75f}, rot, 6.5f, area};
                Vec2 s = v.worldToScreen(p);
                expectNear(v.screenToWorld(s), p, 1e-3f * std::max(1.f, p.length()), "round trip");
                // The matrix and the direct conversion agree.
                expectNear(v.worldToPixels().apply(p), s, 1e-2f, "matrix");
            }
}

TEST(View, PlacesTheCameraAtTheCentreAndTurnsThePictureAgainstItsRotation) {
    View v{{2, 1}, 30, 5, {466, 0, 1067, 600}};
    const Vec2 centre{466 + 1067 / 2.f, 300};
    expectNear(v.worldToScreen({2, 1}), centre, 1e-3f, "camera position");
    // The view's up is the world's up turned 30 degrees counter-clockwise: a point one
    // orthographic size along it lands on the top edge, straight above the centre.
    Vec2 up = Vec2{0, 5}.rotated(30) + Vec2{2, 1};
    expectNear(v.worldToScreen(up), {centre.x, 0}, 1e-2f, "view up");
    EXPECT_NEAR(v.pixelsPerUnit(), 60, 1e-4f);
    // The visible world contains the four corners of the rotated view.
    Rect w = v.visibleWorld();
    for (Vec2 corner : {Vec2{466, 0}, Vec2{1533, 600}, Vec2{466, 600}, Vec2{1533, 0}}) {
        Vec2 p = v.screenToWorld(corner);
        EXPECT_TRUE(p.x >= w.x - 1e-3f && p.x <= w.x + w.w + 1e-3f && p.y >= w.y - 1e-3f && p.y <= w.y + w.h + 1e-3f);
    }
}

TEST(Camera, ConvertsThroughTheLetterboxedAreaOfTheRunningRenderer) {
    test::RenderFixture f(400, 400);  // square window: 16:9 world with bars
    auto& o = f.scene->createObject("cam");
    o.localPosition = {3, -2};
    o.localRotation = 30;
    auto& cam = o.addComponent<Camera>();
    cam.orthographicSize = 4;
    EXPECT_EQ(cam.pixelRect(), (Rect{0, 87, 400, 225}));
    EXPECT_NEAR(cam.aspect(), 400.f / 225, 1e-4f);
    expectNear(cam.worldToScreen({3, -2}), {200, 199.5f}, 1e-3f, "centre");
    expectNear(cam.windowToWorld({200, 199.5f}), {3, -2}, 1e-3f, "window centre");
    for (Vec2 p : {Vec2{0, 0}, Vec2{5, 1}, Vec2{-2, 7}}) expectNear(cam.screenToWorld(cam.worldToScreen(p)), p, 1e-3f, "rt");
    // A viewport rectangle counts from the bottom of the world area.
    cam.viewportRect = {0.5f, 0, 0.5f, 0.5f};
    Rect r = cam.pixelRect();
    EXPECT_EQ(r, (Rect{200, 87 + 112.5f, 200, 112.5f}));
}

TEST(Camera, DrawsWhereTheConversionSays) {
    // A rotated, zoomed camera on a letterboxed output: the sprite's pixels must be
    // centred where worldToScreen puts the sprite.
    test::RenderFixture f(480, 360);
    auto& o = f.scene->createObject("cam");
    o.localPosition = {1, 1};
    o.localRotation = 90;
    auto& cam = o.addComponent<Camera>();
    cam.orthographicSize = 2.5f;
    auto& s = f.scene->createObject("dot");
    s.localPosition = {2.2f, 1.4f};
    s.addComponent<Sprite>(SpriteArt{Shape{CircleShape{0.3f}}}).color = Color::hex(0xff0000);
    const Image& img = f.frame();
    Rect ink = test::inkBox(img, {0, 0, 0, 255}, 100);
    ASSERT_GT(ink.w, 0);
    Vec2 expected = cam.worldToScreen({2.2f, 1.4f});
    EXPECT_NEAR(ink.x + ink.w / 2, expected.x, 1.5f);
    EXPECT_NEAR(ink.y + ink.h / 2, expected.y, 1.5f);
    // World +x points down the screen when the camera turns a quarter counter-clockwise.
    EXPECT_GT(expected.y, cam.worldToScreen({1, 1}).y + 50);
    // The letterbox bars stay black.
    EXPECT_EQ(test::countNear(img, {0, 0, 0, 255}, 0, {0, 0, 480, 44}), 480 * 44);
}

TEST(Camera, CamerasDrawInDepthOrderAndHonourTheCullingMask) {
    test::RenderFixture f(160, 90);
    auto& back = f.scene->createObject("back").addComponent<Camera>();
    back.depth = -1;
    back.backgroundColor = Color::hex(0x0000ff);
    back.cullingMask = 1u << 1;
    auto& front = f.scene->createObject("front").addComponent<Camera>();
    front.clear = Camera::Clear::Nothing;
    front.cullingMask = 1u << 0;
    auto& a = f.scene->createObject("a").addComponent<Sprite>(SpriteArt{Shape{RoundedRectShape{{20, 20}}}});
    a.color = Color::hex(0xff0000);
    a.layer = 1;  // only the back camera
    a.gameObject().localPosition = {-1, 0};
    auto& b = f.scene->createObject("b").addComponent<Sprite>(SpriteArt{Shape{CircleShape{1}}});
    b.color = Color::hex(0x00ff00);
    const Image& img = f.frame();
    // Green (front camera, layer 0) over red (back camera, layer 1) over the back's blue.
    EXPECT_EQ(img.at(80, 45), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(img.at(20, 45), (Rgba{255, 0, 0, 255}));
    // Back camera's red is drawn only where it reaches; the green circle is not in the back's view.
    b.layer = 1;
    a.layer = 0;
    const Image& img2 = f.frame();
    EXPECT_EQ(img2.at(20, 45), (Rgba{255, 0, 0, 255}));  // red now from the front camera
    EXPECT_EQ(img2.at(80, 45), (Rgba{255, 0, 0, 255}));  // the front's red covers the back's green
}
