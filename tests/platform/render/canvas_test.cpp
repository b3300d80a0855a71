/*
 * Checks the canvas layout from window size down to drawn pixels and pointer hits. A small helper
 * builds a scene with one canvas and adds coloured elements to it; the tests then read back
 * scales, screen rectangles, rendered frames or the graphic found under a point. Anchored
 * positions count y upwards, while screen rectangles and pixels count it downwards from the top,
 * so signs flip between a test's input and its expected values. Tests that look at pixels set the
 * reference resolution to the window size, which makes one canvas unit one pixel.
 */
#include "render_fixture.h"

#include "platform/render/canvas.h"
#include "platform/render/ui_graphics.h"

using namespace engine;

namespace {

// Owns the render fixture and keeps a plain pointer to the canvas object, which lives in the
// fixture's scene. The fixture is the first member and is initialised before the constructor body
// creates the canvas in it.
struct Ui {
    test::RenderFixture f;
    GameObject* canvas;
    explicit Ui(int w, int h, float scale = 1) : f(w, h, scale) {
        canvas = &f.scene->createObject("canvas");
        canvas->addComponent<Canvas>();  // reference 1280×720, matching halfway
    }
    // A null parent means the canvas itself. The anchor is set before the position and size, which
    // are given relative to it. Each element also gets an image, so it can be drawn and hit.
    GameObject& element(GameObject* parent, RectTransform::Anchor a, Vec2 pos, Vec2 size, Color c = Color::white()) {
        auto& o = f.scene->createObject("el", parent ? parent : canvas);
        auto& rt = o.addComponent<RectTransform>();
        rt.setAnchor(a);
        rt.anchoredPosition = pos;
        rt.sizeDelta = size;
        o.addComponent<UIImage>().color = c;
        return o;
    }
};

}  // namespace

TEST(Canvas, ScalesWithTheWindowBetweenWidthAndHeight) {
    const struct {
        int w, h;
        float match, scale;
    } cases[] = {
        {1280, 720, 0.5f, 1}, {2560, 1440, 0.5f, 2}, {640, 720, 0, 0.5f}, {640, 720, 1, 1},
        {640, 720, 0.5f, 0.70710678f},  // the geometric middle of 0.5 and 1
    };
    for (const auto& c : cases) {
        Ui ui(c.w, c.h);
        auto* canvas = ui.canvas->getComponent<Canvas>();
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->scale(), c.scale, 1e-4f) << c.w << "x" << c.h << " match " << c.match;
        // The canvas size is in canvas units, so multiplying by the scale must give back the
        // window: at 640 wide with match 0, 1280 units times 0.5.
        EXPECT_NEAR(canvas->size().x * canvas->scale(), float(c.w), 1e-2f);
    }
    // Constant pixel size follows the pixel scale only.
    Ui hi(320, 180, 2);
    auto* canvas = hi.canvas->getComponent<Canvas>();
    canvas->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    EXPECT_FLOAT_EQ(canvas->scale(), 2);
}

TEST(Canvas, AnchorsPlaceElementsInTheCornersOfAnyWindow) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1000, 1000}, std::pair{640, 360}}) {
        Ui ui(w, h);
        // For 1000×1000 this is the square root of 1000/1280 times 1000/720, about 1.0417; for
        // 640×360 it is 0.5.
        float s = ui.canvas->getComponent<Canvas>()->scale();
        const struct {
            RectTransform::Anchor anchor;
            Vec2 pos;
            Vec2 corner;  // where the element's outer corner must be, in pixels
        } cases[] = {
            {RectTransform::Anchor::TopLeft, {10, -10}, {10 * s, 10 * s}},
            {RectTransform::Anchor::TopRight, {-10, -10}, {float(w) - 10 * s, 10 * s}},
            {RectTransform::Anchor::BottomLeft, {10, 10}, {10 * s, float(h) - 10 * s}},
            {RectTransform::Anchor::BottomRight, {-10, 10}, {float(w) - 10 * s, float(h) - 10 * s}},
        };
        for (const auto& c : cases) {
            // Elements from earlier cases stay on the canvas, which is harmless because each is
            // placed against the canvas and not against its siblings.
            auto& el = ui.element(nullptr, c.anchor, c.pos, {100, 50});
            Rect r = el.getComponent<RectTransform>()->screenRect();
            EXPECT_NEAR(r.w, 100 * s, 0.01f);
            EXPECT_NEAR(r.h, 50 * s, 0.01f);
            // The corner nearest the window's corner.
            float x = c.corner.x < float(w) / 2 ? r.x : r.x + r.w, y = c.corner.y < float(h) / 2 ? r.y : r.y + r.h;
            // Only the edges nearest the window's corner are compared: the left edge for a corner
            // in the left half, the right edge otherwise, and likewise for top and bottom.
            EXPECT_NEAR(x, c.corner.x, 0.01f) << w << "x" << h;
            EXPECT_NEAR(y, c.corner.y, 0.01f) << w << "x" << h;
        }
        // Centre and stretch.
        auto& centre = ui.element(nullptr, RectTransform::Anchor::Center, {0, 0}, {40, 40});
        Rect c = centre.getComponent<RectTransform>()->screenRect();
        EXPECT_NEAR(c.x + c.w / 2, float(w) / 2, 0.01f);
        EXPECT_NEAR(c.y + c.h / 2, float(h) / 2, 0.01f);
        auto& full = ui.element(nullptr, RectTransform::Anchor::Stretch, {}, {});
        // The insets run left, bottom, right, top, as the checks below show. In the 640×360 window
        // with scale 0.5 the rectangle goes from (10, 25) to (620, 345).
        full.getComponent<RectTransform>()->stretch(20, 30, 40, 50);
        Rect fr = full.getComponent<RectTransform>()->screenRect();
        EXPECT_NEAR(fr.x, 20 * s, 0.01f);
        EXPECT_NEAR(fr.y, 50 * s, 0.01f);
        EXPECT_NEAR(fr.x + fr.w, float(w) - 40 * s, 0.01f);
        EXPECT_NEAR(fr.y + fr.h, float(h) - 30 * s, 0.01f);
    }
}

TEST(Canvas, ChildrenFollowTheirParentsRectangleRotationAndScale) {
    Ui ui(1280, 720);
    // The window matches the reference size, so the scale is 1 and the panel covers x 440 to 840
    // and y 260 to 460.
    auto& panel = ui.element(nullptr, RectTransform::Anchor::Center, {0, 0}, {400, 200});
    auto& corner = ui.element(&panel, RectTransform::Anchor::TopRight, {0, 0}, {20, 20});
    Rect r = corner.getComponent<RectTransform>()->screenRect();
    // The child's own top-right corner sits on the panel's, at 840, so the anchor also decides
    // which point of the element is placed. Centring it on that point would give 850.
    EXPECT_NEAR(r.x + r.w, 640 + 200, 0.01f);
    EXPECT_NEAR(r.y, 360 - 100, 0.01f);
    // Scaling the panel about its centre moves the child with it.
    panel.localScale = {2, 2};
    r = corner.getComponent<RectTransform>()->screenRect();
    // The panel's right edge moves from 200 to 400 pixels off the centre, and the child's 20 units
    // grow to 40 pixels.
    EXPECT_NEAR(r.x + r.w, 640 + 400, 0.01f);
    EXPECT_NEAR(r.w, 40, 0.01f);
    // A quarter turn counter-clockwise carries the top-right corner to the top-left.
    panel.localScale = {1, 1};
    panel.localRotation = 90;
    r = corner.getComponent<RectTransform>()->screenRect();
    // The corner offset of 200 right and 100 up turns into 100 left and 200 up, so the child now
    // covers x 540 to 560 and y 160 to 180.
    EXPECT_NEAR(r.x, 640 - 100, 0.01f);
    EXPECT_NEAR(r.y, 360 - 200, 0.01f);
    // The first point is the child's centre after the turn, the second its centre before it.
    EXPECT_TRUE(corner.getComponent<RectTransform>()->containsScreenPoint({550, 170}));
    EXPECT_FALSE(corner.getComponent<RectTransform>()->containsScreenPoint({830, 270}));
}

TEST(Canvas, DrawsInHierarchyOrderWithGroupAlpha) {
    Ui ui(160, 90);
    ui.canvas->getComponent<Canvas>()->referenceResolution = {160, 90};
    auto& back = ui.element(nullptr, RectTransform::Anchor::Stretch, {}, {}, Color::hex(0xff0000));
    // Covers x 60 to 100 and y 25 to 65, so (80, 45) lies in both elements and (10, 10) only in
    // the red one.
    ui.element(&back, RectTransform::Anchor::Center, {}, {40, 40}, Color::hex(0x00ff00));
    const Image& img = ui.f.frame();
    EXPECT_EQ(img.at(80, 45), (Rgba{0, 255, 0, 255})) << "a child draws over its parent";
    EXPECT_EQ(img.at(10, 10), (Rgba{255, 0, 0, 255}));
    back.addComponent<UIGroup>().alpha = 0.5f;
    const Image& faded = ui.f.frame();
    // Each element is faded on its own: half green over half red over black.
    EXPECT_TRUE(test::near(faded.at(80, 45), {64, 128, 0, 255}, 2));
    EXPECT_TRUE(test::near(faded.at(10, 10), {128, 0, 0, 255}, 2));
    // A later canvas with a higher sort order draws on top of the first.
    auto& top = ui.f.scene->createObject("top");
    auto& c2 = top.addComponent<Canvas>();
    c2.referenceResolution = {160, 90};
    c2.sortOrder = 5;
    ui.element(&top, RectTransform::Anchor::Stretch, {}, {}, Color::hex(0x0000ff));
    // Raises the first canvas above the second one's 5, so the half-transparent red is blended
    // over solid blue although the blue canvas was created later.
    ui.canvas->getComponent<Canvas>()->sortOrder = 10;
    EXPECT_TRUE(test::near(ui.f.frame().at(10, 10), {128, 0, 127, 255}, 2)) << "sort order, not creation, decides";
}

TEST(Canvas, HitTestsFindTheTopmostTargetUnderThePointer) {
    Ui ui(1280, 720);
    auto& panel = ui.element(nullptr, RectTransform::Anchor::Center, {}, {400, 400});
    auto& button = ui.element(&panel, RectTransform::Anchor::Center, {}, {100, 100});
    auto* panelGfx = panel.getComponent<UIImage>();
    auto* buttonGfx = button.getComponent<UIImage>();
    // The panel covers x 440 to 840 and the button x 590 to 690, so the three points hit both, the
    // panel alone and nothing.
    EXPECT_EQ(uiHitTest({640, 360}), buttonGfx);
    EXPECT_EQ(uiHitTest({500, 360}), panelGfx);
    EXPECT_EQ(uiHitTest({10, 10}), nullptr);
    // An element that is no target lets the pointer through to what lies beneath it.
    buttonGfx->raycastTarget = false;
    EXPECT_EQ(uiHitTest({640, 360}), panelGfx);
    panel.addComponent<UIGroup>().interactable = false;
    EXPECT_EQ(uiHitTest({640, 360}), nullptr);
    // Interaction is restored first, so the null result that follows can only come from the
    // inactive panel.
    panel.getComponent<UIGroup>()->interactable = true;
    panel.setActive(false);
    EXPECT_EQ(uiHitTest({640, 360}), nullptr);
}

TEST(Canvas, TextAlignsInsideItsRectangle) {
    Ui ui(640, 360);
    ui.canvas->getComponent<Canvas>()->referenceResolution = {640, 360};
    // The box is transparent, so the ink found against black is the text alone.
    auto& box = ui.element(nullptr, RectTransform::Anchor::Center, {}, {400, 200}, Color::clear());
    auto& t = box.addComponent<UIText>("Aligned");
    t.fontSize = 30;
    // The box in pixels: half of 400×200 taken from the window's centre at (320, 180).
    const Rect area{120, 80, 400, 200};
    const struct {
        TextAnchor anchor;
        float fx, fy;  // where the ink box should sit: 0 start, 0.5 middle, 1 end
    } cases[] = {{TextAnchor::UpperLeft, 0, 0}, {TextAnchor::MiddleCenter, 0.5f, 0.5f}, {TextAnchor::LowerRight, 1, 1}};
    for (const auto& c : cases) {
        t.alignment = c.anchor;
        const Image& img = ui.f.frame();
        Rect ink = test::inkBox(img, {0, 0, 0, 255}, 80, area);
        // Without ink the margins below would mean nothing, so the test stops here.
        ASSERT_GT(ink.w, 0);
        float left = ink.x - area.x, right = area.x + area.w - (ink.x + ink.w);
        float top = ink.y - area.y, bottom = area.y + area.h - (ink.y + ink.h);
        // The ink's margins match the alignment (glyph bearings and line gaps leave a few pixels).
        auto axis = [](float frac, float start, float end, float tol, const char* what) {
            if (frac == 0) {
                EXPECT_LT(start, tol) << what;
            } else if (frac == 1) {
                EXPECT_LT(end, tol) << what;
            } else {
                EXPECT_NEAR(start, end, tol) << what;
            }
        };
        axis(c.fx, left, right, 6, "horizontal");
        axis(c.fy, top, bottom, 14, "vertical");
    }
}
