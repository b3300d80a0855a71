// A forced 2x pixel scale: the same scene must be drawn at twice the resolution,
// text rasterised at twice the size rather than scaled up.
#include "render_fixture.h"

#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/sprite.h"
#include "platform/render/ui_graphics.h"

using namespace engine;

namespace {

struct Scene2x {
    test::RenderFixture f;
    UIText* text = nullptr;
    explicit Scene2x(float scale) : f(320, 180, scale) {
        f.scene->createObject("cam").addComponent<Camera>();
        auto& dot = f.scene->createObject("dot");
        dot.localPosition = {-3, 0};
        dot.addComponent<Sprite>(SpriteArt{Shape{CircleShape{1}}}).color = Color::hex(0xff0000);
        auto& canvas = f.scene->createObject("canvas");
        canvas.addComponent<Canvas>().referenceResolution = {320, 180};
        auto& label = f.scene->createObject("label", &canvas);
        auto& rt = label.addComponent<RectTransform>();
        rt.setAnchor(RectTransform::Anchor::TopRight);
        rt.anchoredPosition = {-10, -10};
        rt.sizeDelta = {140, 40};
        text = &label.addComponent<UIText>("Crisp");
        text->fontSize = 30;
        text->alignment = TextAnchor::UpperRight;
    }
};

}  // namespace

TEST(HighDpi, TwiceThePixelScaleDrawsShapesAndTextAtTwiceTheResolution) {
    Scene2x one(1), two(2);
    const Image& a = one.f.frame();
    const Image& b = two.f.frame();
    ASSERT_EQ(b.width(), 2 * a.width());
    ASSERT_EQ(b.height(), 2 * a.height());
    EXPECT_FLOAT_EQ(two.f.renderer->pixelScale(), 2);

    // The disc: radius 1 unit is 18 pixels at 1x, 36 at 2x.
    Rect discA = test::inkBox(a, {0, 0, 0, 255}, 60, {0, 0, 160, 180});
    Rect discB = test::inkBox(b, {0, 0, 0, 255}, 60, {0, 0, 320, 360});
    EXPECT_NEAR(discB.w, 2 * discA.w, 2);
    EXPECT_NEAR(discB.h, 2 * discA.h, 2);

    // The text: its run was rendered at twice the pixel size, and it covers twice the box.
    ASSERT_FALSE(one.text->layout().runs.empty());
    ASSERT_FALSE(two.text->layout().runs.empty());
    const Rect& runA = one.text->layout().runs[0].rect;
    const Rect& runB = two.text->layout().runs[0].rect;
    EXPECT_NEAR(runB.h, 2 * runA.h, 2);
    EXPECT_NEAR(two.text->layout().runs[0].texture.height(), 2 * one.text->layout().runs[0].texture.height(), 2);
    Rect inkA = test::inkBox(a, {0, 0, 0, 255}, 60, {160, 0, 160, 60});
    Rect inkB = test::inkBox(b, {0, 0, 0, 255}, 60, {320, 0, 320, 120});
    EXPECT_NEAR(inkB.w, 2 * inkA.w, 3);
    EXPECT_NEAR(inkB.h, 2 * inkA.h, 3);
    // Crisp, not magnified: at 2x as large a share of the text's pixels is fully inked
    // as at 1x (a blown-up 1x picture would have twice as many soft edge pixels per glyph).
    auto solidShare = [](const Image& img, const Rect& box) {
        int solid = 0, any = 0;
        for (int y = int(box.y); y < int(box.y + box.h); ++y)
            for (int x = int(box.x); x < int(box.x + box.w); ++x) {
                int v = img.at(x, y).r;
                any += v > 30;
                solid += v > 225;
            }
        return any ? float(solid) / float(any) : 0.f;
    };
    EXPECT_GT(solidShare(b, inkB), solidShare(a, inkA));
}

TEST(HighDpi, WindowPointsMapToPixelsAndTheWorld) {
    Scene2x two(2);
    two.f.frame();
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(two.f.renderer->windowToPixels({160, 90}), (Vec2{320, 180}));
    Vec2 w = cam->windowToWorld({160, 90});
    EXPECT_NEAR(w.x, 0, 1e-3f);
    EXPECT_NEAR(w.y, 0, 1e-3f);
    // The label's rectangle answers pointer tests in window points as well.
    auto* rt = two.text->gameObject().getComponent<RectTransform>();
    EXPECT_TRUE(rt->containsWindowPoint({300, 20}));
    EXPECT_FALSE(rt->containsWindowPoint({100, 20}));
}
