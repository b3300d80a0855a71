/*
 * Renders small scenes offscreen and judges blur, post-render hooks and camera effects by single
 * pixels and by counts of half-bright pixels along a row. Blur is first run directly on a texture,
 * then from a hook that keeps a picture of the world for the UI to show. The order being relied on
 * is world, then hooks, then UI. Camera effects are switched on one at a time and compared with a
 * frame taken without them.
 */
#include "render_fixture.h"

#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/filters.h"
#include "platform/render/sprite.h"
#include "platform/render/ui_graphics.h"

using namespace engine;

namespace {

// The left half white, the right half black.
Texture halfAndHalf(int w, int h) {
    // Starts as opaque black, so the loop has to write just the white columns. With an odd width
    // the middle column stays black.
    Image img(w, h, {0, 0, 0, 255});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x) img.at(x, y) = {255, 255, 255, 255};
    return Texture::fromImage(std::move(img), "edge");
}

// Averages the red channel alone, which is enough for a grey picture. The image must not be empty,
// or this divides by zero.
double mean(const Image& img) {
    double s = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) s += img.at(x, y).r;
    return s / (double(img.width()) * img.height());
}

}  // namespace

TEST(Filters, BlurSoftensAnEdgeAndKeepsTheBrightness) {
    test::RenderFixture f(64, 64);
    Filters& filters = f.renderer->filters();
    Texture src = halfAndHalf(352, 198);
    RenderTarget out(352, 198, "backdrop");
    // The pause menu's backdrop: 2 passes of spread 0.6 over a quarter-size picture.
    filters.blur(src, out, 2, 0.6f, 4);
    Image img = out.read(f.renderer->sdl());
    ASSERT_EQ(img.width(), 352);
    // Half the pixels are 255 and half are 0, so the average is 127.5. Blur should spread light
    // without adding or losing much.
    EXPECT_NEAR(mean(img), 127.5, 8);
    // Across the middle row, the step from white to black now takes many pixels.
    int soft = 0;
    // Counts values that are neither nearly black nor nearly white. The source has none, since its
    // step is one pixel sharp.
    for (int x = 0; x < 352; ++x)
        if (int v = img.at(x, 99).r; v > 20 && v < 235) ++soft;
    EXPECT_GT(soft, 12);
    // Far from the edge the picture is unchanged.
    EXPECT_GT(img.at(20, 99).r, 245);
    EXPECT_LT(img.at(330, 99).r, 10);
}

TEST(Filters, TheBlurredBackdropOfAFrameCanBeShownInTheUi) {
    test::RenderFixture f(320, 180);
    auto& cam = f.scene->createObject("cam").addComponent<Camera>();
    cam.backgroundColor = Color::hex(0x000000);
    // At 18 pixels per unit the square is 72 pixels wide, from about x = 124 to 196, so the
    // sampled centre lies well inside it.
    f.scene->createObject("s").addComponent<Sprite>(SpriteArt{Shape{RoundedRectShape{{4, 4}}}}).color = Color::hex(0xffffff);
    RenderTarget backdrop(352, 198, "backdrop");
    bool took = false;
    // What a pause menu does: grab the world after it is drawn, once.
    int hook = f.renderer->addPostRenderHook([&](PostRenderContext& ctx) {
        // Keeps the first picture, since a later frame would overwrite the target.
        if (took) return;
        SDL_Rect area{int(ctx.worldArea.x), int(ctx.worldArea.y), int(ctx.worldArea.w), int(ctx.worldArea.h)};
        ctx.renderer.filters().blur(ctx.frame.sdl(ctx.renderer.sdl()), &area, backdrop, 2, 0.6f, 4);
        took = true;
    });
    f.frame();
    ASSERT_TRUE(took);
    // The picture is taken, so later frames run without the hook and leave the backdrop as it is.
    f.renderer->removePostRenderHook(hook);
    auto& canvas = f.scene->createObject("canvas");
    canvas.addComponent<Canvas>();
    auto& back = f.scene->createObject("backdrop", &canvas);
    back.addComponent<RectTransform>().stretch();
    back.addComponent<UIImage>().texture = backdrop.texture();
    // With the sprite gone, white in the next frame can come from nowhere but the backdrop
    // texture.
    f.scene->destroy(*f.scene->find("s"));
    const Image& img = f.frame();
    // The square is gone from the world but its blurred picture covers the screen.
    EXPECT_GT(img.at(160, 90).r, 200);
    int soft = 0;
    for (int x = 0; x < 320; ++x)
        if (int v = img.at(x, 90).r; v > 20 && v < 235) ++soft;
    EXPECT_GT(soft, 10);
}

TEST(Filters, HooksSeeTheWorldBeforeTheUiAndMayDrawOnIt) {
    test::RenderFixture f(160, 90);
    auto& cam = f.scene->createObject("cam").addComponent<Camera>();
    cam.backgroundColor = Color::hex(0x0000ff);
    auto& canvas = f.scene->createObject("canvas");
    canvas.addComponent<Canvas>();
    auto& ui = f.scene->createObject("ui", &canvas);
    auto& rt = ui.addComponent<RectTransform>();
    rt.setAnchor(RectTransform::Anchor::TopLeft);
    rt.sizeDelta = {200, 200};  // 25 × 25 output pixels at the top left
    ui.addComponent<UIImage>().color = Color::hex(0x00ff00);
    Rgba seen{};
    f.renderer->addPostRenderHook([&](PostRenderContext& ctx) {
        // Reads the pixels drawn so far, at a point that the green box will cover later in the
        // same frame.
        Image frame = ctx.frame.read(ctx.renderer.sdl());
        seen = frame.at(10, 10);
        // Draw a red square into the world picture.
        SDL_SetRenderDrawColor(ctx.renderer.sdl(), 255, 0, 0, 255);
        // Covers x 140 to 149 and y 70 to 79, so (145, 75) is inside it, while (100, 60) is
        // outside both this and the UI box.
        SDL_Rect r{140, 70, 10, 10};
        SDL_RenderFillRect(ctx.renderer.sdl(), &r);
    });
    const Image& img = f.frame();
    EXPECT_EQ(seen, (Rgba{0, 0, 255, 255})) << "the hook sees the world without the UI";
    EXPECT_EQ(img.at(10, 10), (Rgba{0, 255, 0, 255})) << "the UI is drawn after the hooks";
    EXPECT_EQ(img.at(145, 75), (Rgba{255, 0, 0, 255})) << "what a hook draws reaches the output";
    EXPECT_EQ(img.at(100, 60), (Rgba{0, 0, 255, 255}));
}

TEST(Filters, CameraGrayscaleBlurAndBloom) {
    test::RenderFixture f(160, 90);
    auto& cam = f.scene->createObject("cam").addComponent<Camera>();
    cam.backgroundColor = Color::hex(0x000000);
    auto& s = f.scene->createObject("s").addComponent<Sprite>(SpriteArt{Shape{CircleShape{1.2f}}});
    s.color = Color::hex(0xff2020);
    // Kept as a copy, not a reference, because it is compared with frames rendered later.
    const Image plain = f.frame();
    EXPECT_EQ(plain.at(80, 45), (Rgba{255, 32, 32, 255}));

    cam.grayscale = true;
    const Image gray = f.frame();
    Rgba g = gray.at(80, 45);
    EXPECT_EQ(g.r, g.g);
    EXPECT_EQ(g.g, g.b);
    // Matches the usual luma weights: 0.299 × 255 + 0.587 × 32 + 0.114 × 32 is about 98.7. A plain
    // average would give about 106.
    EXPECT_NEAR(g.r, 98, 2);
    cam.grayscale = false;

    cam.blur.enabled = true;
    const Image blurred = f.frame();
    int softPlain = 0, softBlur = 0;
    for (int x = 0; x < 160; ++x) {
        // Each comparison adds 0 or 1, so both sums count the soft pixels of the same row.
        softPlain += plain.at(x, 45).r > 20 && plain.at(x, 45).r < 235;
        softBlur += blurred.at(x, 45).r > 20 && blurred.at(x, 45).r < 235;
    }
    EXPECT_GT(softBlur, softPlain + 6);
    cam.blur.enabled = false;

    // Bloom: light spills past the disc's edge; far corners stay dark.
    s.color = Color::white();
    s.setShape(CircleShape{2.5f});
    const Image before = f.frame();
    cam.bloom.enabled = true;
    // The white disc is above the threshold and the black background below it, so the disc alone
    // feeds the glow.
    cam.bloom.threshold = 0.5f;
    cam.bloom.intensity = 1;
    const Image after = f.frame();
    // The disc ends at about x = 102.5, so x = 106 is dark without bloom and close enough to catch
    // its light.
    int x = 80 + 26;  // a little outside the disc (radius 2.5 units, 22.5 px)
    EXPECT_LT(before.at(x, 45).r, 10);
    EXPECT_GT(after.at(x, 45).r, before.at(x, 45).r + 20) << testing::PrintToString(after.at(x, 45)) << " centre "
                                                           << testing::PrintToString(after.at(80, 45));
    EXPECT_LT(after.at(2, 2).r, 5);
}
