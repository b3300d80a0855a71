/*
 * Checks the path a picture takes from pixels in memory, through PNG files and cached textures, to
 * sprites on screen and back out as screenshots. The tests that draw build a headless fixture, put
 * a camera and objects in its scene, run frames and compare exact pixels or ink boxes. Files go
 * into one per-process folder shared by the tests. The texture load cache and the upload counter
 * outlive a single fixture, so tests clear the first and take differences of the second.
 */
#include "render_fixture.h"

#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"

#include <filesystem>

#include <unistd.h>

using namespace engine;

namespace {

// A folder of this process's own, removed when the tests end.
struct TempDir {
    // The process id in the name keeps test programs running at the same time from writing into,
    // or deleting, each other's files.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vorlo_render_test_" + std::to_string(getpid()));
    TempDir() { std::filesystem::create_directories(dir); }
    ~TempDir() {
        std::error_code ec;
        // The overload with an error code reports a failure through `ec` instead of throwing,
        // which matters because an exception leaving a destructor would end the process.
        std::filesystem::remove_all(dir, ec);
    }
};

std::string tempPath(const std::string& name) {
    // A function-local static is built on the first call and destroyed at normal process exit, so
    // the tests share one folder and a run that never asks for a path creates none.
    static TempDir temp;
    return (temp.dir / name).string();
}

}  // namespace

TEST(Images, PngRoundTripsThroughTheLoader) {
    Image img(5, 3);
    // Each pixel gets its own value, so swapped axes or a shifted row would show. The products
    // stay within a byte (4 × 50 = 200, 2 × 100 = 200), and alpha runs from 255 down to 251 so
    // that a lost alpha channel is noticed too.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) img.at(x, y) = {uint8_t(x * 50), uint8_t(y * 100), 7, uint8_t(255 - x)};
    std::string path = tempPath("round.png"), error;
    ASSERT_TRUE(img.savePng(path, error)) << error;
    Image back = Image::load(path, error);
    ASSERT_EQ(back.width(), 5);
    ASSERT_EQ(back.height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(back.at(x, y), img.at(x, y));
    // An entry left under this path would hide the file just written, so the cache is emptied
    // before the first load.
    Texture::clearLoadCache();
    Texture t = Texture::load(path);
    EXPECT_FALSE(t.isPlaceholder());
    EXPECT_EQ(t.width(), 5);
    // Equal ids mean the second load handed back the same texture rather than reading the file
    // into a new one.
    EXPECT_EQ(Texture::load(path).id(), t.id()) << "loaded once, then cached by path";
}

TEST(Images, AMissingOrCorruptPngWarnsWithItsNameAndShowsAPlaceholder) {
    const std::string files[] = {std::string(VORLO_TEST_DATA) + "/render/corrupt.png",
                                 std::string(VORLO_TEST_DATA) + "/render/no-such-file.png"};
    for (const std::string& file : files) {
        // Without this, a path that is already cached would return its placeholder silently and
        // the warning expected below would not come.
        Texture::clearLoadCache();
        log::Capture capture;
        test::RenderFixture f(160, 90);
        f.scene->createObject("cam").addComponent<Camera>();
        Texture t = Texture::load(file);
        EXPECT_TRUE(t.isPlaceholder()) << file;
        // The count is filtered by the file's path, so this checks both that there is one warning
        // and that it names the file.
        EXPECT_EQ(capture.count(LogLevel::Warning, file), 1) << file;
        auto& o = f.scene->createObject("sprite");
        o.localScale = {4, 4};
        o.addComponent<Sprite>().setTexture(t, 32);
        const Image& img = f.frame();
        // The checkerboard is on screen: magenta and near-black squares.
        EXPECT_GT(test::countNear(img, {255, 0, 255, 255}, 10), 500) << file;
        // The failed load is remembered as well: this second request must leave the count at one.
        Texture::load(file);
        EXPECT_EQ(capture.count(LogLevel::Warning, file), 1) << "warned once: " << file;
    }
}

// The texture is made once, outside the loop, while each round builds and destroys a whole
// fixture. A new renderer therefore has to upload the image again from the copy in memory, but
// just once over its three frames.
TEST(Images, ImagesMadeByCodeUploadOnceAndSurviveANewRenderer) {
    Image img(8, 8, {0, 255, 0, 255});
    Texture t = Texture::fromImage(img, "green");
    for (int round = 0; round < 2; ++round) {
        test::RenderFixture f(80, 45);
        f.scene->createObject("cam").addComponent<Camera>();
        f.scene->createObject("s").addComponent<Sprite>().setTexture(t, 4);
        // The counter is not tied to a fixture and keeps rising between rounds, so only the
        // difference from here is meaningful.
        uint64_t uploads = textureUploadCount();
        const Image& shot = f.frame(3);
        EXPECT_EQ(textureUploadCount() - uploads, 1u) << "round " << round;
        EXPECT_EQ(shot.at(40, 22), (Rgba{0, 255, 0, 255})) << "round " << round;
    }
}

TEST(Images, GrayscaleKeepsLuminanceAndAlpha) {
    Image img(2, 1);
    img.at(0, 0) = {255, 0, 0, 200};
    img.at(1, 0) = {10, 200, 30, 255};
    Image g = img.grayscale();
    // The expected values agree with the usual luma weights 0.299, 0.587 and 0.114: 0.299 × 255 =
    // 76.2 gives 76. The second pixel gives 2.99 + 117.4 + 3.42 = 123.81, which becomes 124, so
    // the result is rounded and not cut off. Alpha passes through unchanged.
    EXPECT_EQ(g.at(0, 0), (Rgba{76, 76, 76, 200}));
    EXPECT_EQ(g.at(1, 0), (Rgba{124, 124, 124, 255}));
    Texture t = Texture::fromImage(img);
    EXPECT_EQ(t.grayscale().image()->at(0, 0), (Rgba{76, 76, 76, 200}));
    EXPECT_EQ(t.grayscale().id(), t.grayscale().id()) << "the gray copy is made once";
}

TEST(Screenshots, BothTheRendererAndTheHostWriteTheFrame) {
    for (bool offscreen : {false, true}) {
        test::RenderFixture f(160, 90);
        auto& cam = f.scene->createObject("cam").addComponent<Camera>();
        cam.backgroundColor = Color::hex(0x204060);
        f.scene->createObject("s").addComponent<Sprite>(SpriteArt{Shape{CircleShape{2}}}).color = Color::hex(0xffcc00);
        // The second round registers a hook that does nothing, so both kinds of screenshot are
        // compared with and without a post-render step. Zero stands for "no hook" in the check at
        // the end.
        int hook = offscreen ? f.renderer->addPostRenderHook([](PostRenderContext&) {}) : 0;
        std::string mine = tempPath("mine.png"), host = tempPath("host.png");
        // The path is the same in both rounds. A file left from the first would let the second
        // pass even if the host wrote nothing.
        std::filesystem::remove(host);
        f.host->requestScreenshot(host);
        // The renderer's screenshot is taken inside the frame, during the Render phase. The lambda
        // refers to locals of this round, so no frame may run once they are gone.
        f.engine->addFrameCallback(FramePhase::Render, [&] { EXPECT_TRUE(f.renderer->screenshot(mine)); }, 500);
        const Image& frame = f.frame();
        std::string error;
        Image a = Image::load(mine, error), b = Image::load(host, error);
        // Stops the test before `at` is called on an image that did not load.
        ASSERT_EQ(a.width(), 160) << error;
        ASSERT_EQ(b.width(), 160) << error;
        // One point lies on the circle at the centre, the other in the background near a corner.
        for (auto [x, y] : {std::pair{80, 45}, std::pair{5, 5}}) {
            EXPECT_EQ(a.at(x, y), frame.at(x, y)) << "offscreen " << offscreen;
            EXPECT_EQ(b.at(x, y), frame.at(x, y)) << "offscreen " << offscreen;
        }
        EXPECT_EQ(frame.at(80, 45), (Rgba{255, 204, 0, 255}));
        if (hook) f.renderer->removePostRenderHook(hook);
    }
}

TEST(Screenshots, ARenderTargetCanBeSaved) {
    test::RenderFixture f(160, 90);
    RenderTarget target(64, 32, "minimap");
    auto& cam = f.scene->createObject("cam").addComponent<Camera>();
    // The camera gets a plain pointer, so the target has to stay alive for as long as frames are
    // drawn with it.
    cam.targetTexture = &target;
    cam.backgroundColor = Color::hex(0x00ff00);
    const Image& out = f.frame();
    EXPECT_EQ(out.at(80, 45), (Rgba{0, 0, 0, 255})) << "a camera with a target does not draw to the output";
    std::string path = tempPath("target.png"), error;
    ASSERT_TRUE(f.renderer->saveTarget(target, path));
    Image img = Image::load(path, error);
    ASSERT_EQ(img.width(), 64);
    EXPECT_EQ(img.at(10, 10), (Rgba{0, 255, 0, 255}));
}

TEST(Images, SpritesDrawImagesAtTheirSizeAroundThePivotAndFlipped) {
    test::RenderFixture f(200, 200);
    f.renderer->setWorldAspect(0);
    f.scene->createObject("cam").addComponent<Camera>().orthographicSize = 5;  // 20 px per unit
    Image img(20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) img.at(x, y) = x < 10 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
    auto& o = f.scene->createObject("s");
    auto& s = o.addComponent<Sprite>();
    s.setTexture(Texture::fromImage(img, "halves", TextureFilter::Nearest), 10);  // 2 × 1 units
    // `frame` returns a reference to the fixture's one stored picture, which the next call
    // overwrites. The checks on `a` must therefore come before the next frame, and the same goes
    // for `b` and `c`.
    const Image& a = f.frame();
    // At 20 pixels per unit the 2 × 1 sprite covers 40 × 20 pixels. Centred on (100, 100), its box
    // starts at 100 − 20 = 80 and 100 − 10 = 90.
    EXPECT_EQ(test::inkBox(a, {0, 0, 0, 255}, 40), (Rect{80, 90, 40, 20}));
    EXPECT_EQ(a.at(85, 100), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(a.at(115, 100), (Rgba{0, 0, 255, 255}));
    s.flipX = true;
    const Image& b = f.frame();
    EXPECT_EQ(b.at(85, 100), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(b.at(115, 100), (Rgba{255, 0, 0, 255}));
    // Pivot at the bottom-left corner: the image grows up and right from the position.
    s.flipX = false;
    // Screen y grows downwards, so an image rising 20 pixels from its position at y = 100 has its
    // top at 80, while its left edge sits at x = 100.
    s.setTexture(s.image()->texture, 10, {0, 0});
    EXPECT_EQ(test::inkBox(f.frame(), {0, 0, 0, 255}, 40), (Rect{100, 80, 40, 20}));
    // A quarter turn: 1 unit wide, 2 high, red now at the bottom.
    s.setTexture(s.image()->texture, 10);
    // Left out, the pivot is the centre again. A positive angle turns counter-clockwise, which
    // carries the red left half to the bottom, at larger screen y.
    o.localRotation = 90;
    const Image& c = f.frame();
    Rect turned = test::inkBox(c, {0, 0, 0, 255}, 40);
    EXPECT_NEAR(turned.w, 20, 1);
    EXPECT_NEAR(turned.h, 40, 1);
    EXPECT_EQ(c.at(100, 115), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(c.at(100, 85), (Rgba{0, 0, 255, 255}));
}
