// Diced sprites keep only the cells with ink, draw them where the whole picture would
// be, and fade with their tint; background cameras keep to the game camera.
#include "render_fixture.h"

#include "platform/render/camera.h"
#include "platform/render/camera_follow.h"
#include "platform/render/diced_sprite.h"
#include "platform/render/sprite.h"
#include "platform/tween.h"

using namespace engine;
using namespace engine::test;

namespace {

// 64 × 64 texels, transparent but for a red 16 × 16 square at texels 8..23 (x and y).
Image cornerSquare() {
    Image img(64, 64);
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x) img.at(x, y) = {255, 0, 0, 255};
    return img;
}

// The size is half the visible height in world units: 5 on a 180-pixel-high output shows 10 units,
// or 18 pixels per unit. The returned reference belongs to the scene's object and ends with it.
Camera& addCamera(Scene& scene, float size, Color background) {
    Camera& cam = scene.createObject("cam").addComponent<Camera>();
    cam.orthographicSize = size;
    cam.backgroundColor = background;
    return cam;
}

}  // namespace

TEST(DicedSprite, KeepsOnlyTheCellsWithInk) {
    // The last column counts the whole grid, empty cells included, with a partial cell counted as
    // one: 64 texels in cells of 24 make 3 per side, so 9. With cells of 16 the ink at 8 to 23
    // crosses the border at 16 both ways, which keeps 4.
    const struct {
        int cell;
        size_t kept;
        int cut;
    } cases[] = {
        {16, 4, 16},  // the square straddles four 16-texel cells
        {32, 1, 4},   // one 32-texel cell holds it
        {24, 1, 9},   // cells of 24: the last row and column are narrower (16 texels)
        {0, 1, 4},    // a bad cell size falls back to 32
    };
    log::setQuiet(true);
    for (const auto& c : cases) {
        DicedSprite d(cornerSquare(), c.cell);
        EXPECT_EQ(d.cells().size(), c.kept) << "cells of " << c.cell;
        EXPECT_EQ(d.cellsCut(), c.cut) << "cells of " << c.cell;
    }
    EXPECT_TRUE(DicedSprite(Image(), 16).cells().empty());
    DicedSprite narrow(cornerSquare(), 24);
    EXPECT_EQ(narrow.cells()[0].texels.w, 24);
    // At 32 texels per unit the 64-texel picture is 2 units wide. The bounds do not shrink to the
    // kept cells.
    Rect b = DicedSprite(cornerSquare(), 16, 32).localBounds();
    EXPECT_EQ(b, (Rect{-1, -1, 2, 2})) << "the whole picture's bounds, about its pivot";
}

TEST(DicedSprite, DrawsWhereThePictureWouldAndFadesWithItsTint) {
    RenderFixture f(320, 180);
    addCamera(*f.scene, 5, Color::black());  // 18 pixels per unit
    GameObject& whole = f.scene->createObject("whole");
    // The plain sprite sets the reference and uses the same 32 texels per unit as the diced one.
    whole.addComponent<Sprite>().setTexture(Texture::fromImage(cornerSquare()), 32);
    const Rect expected = inkBox(f.frame(), {0, 0, 0, 255});
    // The reference sprite goes before the diced one is added, otherwise both would count towards
    // the second ink box.
    f.scene->destroy(whole);
    GameObject& diced = f.scene->createObject("diced");
    auto& d = diced.addComponent<DicedSprite>(cornerSquare(), 16, 32);
    const Rect got = inkBox(f.frame(), {0, 0, 0, 255});
    EXPECT_NEAR(got.x, expected.x, 1);
    EXPECT_NEAR(got.y, expected.y, 1);
    EXPECT_NEAR(got.w, expected.w, 1);
    EXPECT_NEAR(got.h, expected.h, 1);
    // The 16-texel square is half a unit, about 9 pixels, so this guards against two empty boxes
    // matching.
    EXPECT_GT(got.w, 5) << "something was drawn";

    tween::fade(d, 0, 0.5, "Linear");
    f.step(15);
    const Image& half = f.frame(1);
    // Samples the middle of the ink measured before the fade, where the red was solid.
    const Rgba mid = half.at(int(got.x + got.w / 2), int(got.y + got.h / 2));
    EXPECT_NEAR(mid.r, 128, 20) << "half way through the fade";
    d.cells()[0].tint = Color::clear();
    f.step(30);
    EXPECT_EQ(inkBox(f.frame(), {0, 0, 0, 255}).w, 0) << "faded out";
}

TEST(CameraFollow, BackgroundCameraKeepsToTheGameCameraAndForgetsItWhenItGoes) {
    RenderFixture f(320, 180);
    Camera& game = addCamera(*f.scene, 5, Color::black());
    GameObject& bgObject = f.scene->createObject("bg");
    Camera& bg = bgObject.addComponent<Camera>();
    auto& follow = bgObject.addComponent<CameraFollow>();
    follow.setSource(&game);
    follow.sizeMultiplier = 2;
    GameObject& farObject = f.scene->createObject("far");
    farObject.localPosition = {10, 0};
    auto& far = farObject.addComponent<CameraFollow>();
    far.setSource(&game);
    far.parallax = 0.25f;
    far.followRotation = false;
    // Gives the followers a step with the game camera still at the origin, so the move below is a
    // change they have to follow.
    f.step(1);
    game.gameObject().localPosition = {4, -2};
    game.gameObject().localRotation = 30;
    game.orthographicSize = 3;
    f.step(1);
    EXPECT_EQ(bgObject.position(), (Vec2{4, -2}));
    EXPECT_FLOAT_EQ(bgObject.rotation(), 30);
    EXPECT_FLOAT_EQ(bg.orthographicSize, 6);
    // The layer keeps its own start of (10, 0) and adds a quarter of the camera's move of (4, -2),
    // giving (11, -0.5).
    EXPECT_NEAR(farObject.position().x, 11, 1e-4) << "a farther layer follows a quarter of the glide";
    EXPECT_NEAR(farObject.position().y, -0.5f, 1e-4);
    EXPECT_FLOAT_EQ(farObject.rotation(), 0);

    // The game reference is dead from here on; the followers must notice the loss on their own in
    // the next steps.
    f.scene->destroy(game.gameObject());
    f.step(2);
    // The source must read as null, not as a pointer to the destroyed camera.
    EXPECT_EQ(follow.source(), nullptr);
    EXPECT_EQ(bgObject.position(), (Vec2{4, -2})) << "left where it was";
}
