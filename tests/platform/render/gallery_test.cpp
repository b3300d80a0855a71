// The gallery: every primitive through a rotated, zoomed world camera, UI anchored
// in the four corners, and a line of text in each of the game's seven languages.
// Writes render_gallery.png (and the 2x version) into the build's generated folder.
#include "render_fixture.h"

#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/font.h"
#include "platform/render/particles.h"
#include "platform/render/sprite.h"
#include "platform/render/text_mesh.h"
#include "platform/render/ui_graphics.h"

using namespace engine;

namespace {

// The script picks the font, the text is what gets drawn, and the language name serves the failure
// messages.
struct Line {
    const char* language;
    Script script;
    const char* text;
};

// The order matters: buildGallery returns its text elements in this order, and the tests use the
// same index to name the language.
const Line kLines[] = {
    {"English", Script::Latin, "Press as the planet reaches the next tile."},
    {"Spanish", Script::Latin, "¡Pulsa cuando el planeta llegue a la siguiente baldosa!"},
    {"Korean", Script::Korean, "행성이 다음 타일에 닿을 때 누르세요."},
    {"Chinese (Simplified)", Script::ChineseSimplified, "当行星到达下一块地砖时按下按键。"},
    {"Chinese (Traditional)", Script::ChineseTraditional, "當行星到達下一塊地磚時按下按鍵。"},
    {"Portuguese", Script::Latin, "Toque quando o planeta chegar ao próximo ladrilho."},
    {"Japanese", Script::Japanese, "惑星が次のタイルに届いたら押してください。"},
};

// Returns the new sprite so that callers can go on to set what the parameters leave out, such as
// blend mode or order in layer.
Sprite& addSprite(Scene& s, Vec2 at, SpriteArt art, Color c, float rotation = 0) {
    auto& o = s.createObject("sprite");
    o.localPosition = at;
    o.localRotation = rotation;
    auto& sp = o.addComponent<Sprite>(std::move(art));
    sp.color = c;
    return sp;
}

// The position is an offset from the anchor with y pointing up, so a child at the top needs a
// negative y to move into the screen. With the Stretch anchor a negative size is a margin taken
// off the parent's size.
GameObject& uiChild(GameObject& parent, RectTransform::Anchor anchor, Vec2 pos, Vec2 size) {
    auto& o = parent.scene().createObject("ui", &parent);
    auto& rt = o.addComponent<RectTransform>();
    rt.setAnchor(anchor);
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return o;
}

// Builds the gallery; returns the text elements of the seven languages.
std::vector<UIText*> buildGallery(Scene& s) {
    auto& camObj = s.createObject("Camera");
    camObj.localRotation = 30;
    camObj.localPosition = {1.45f, 1.3f};
    auto& cam = camObj.addComponent<Camera>();
    // The view is 6.8 units high, so at 720 pixels one unit is about 106 pixels, against 72 at the
    // usual size.
    cam.orthographicSize = 3.4f;  // zoomed in from the usual 5
    cam.backgroundColor = Color::hex(0x1b1d2e);

    const float rowA = 2.0f;
    addSprite(s, {-3.0f, rowA}, Shape{GlowShape{0.9f, 0.12f, 2}}, Color::hex(0xff7a30)).blend = BlendMode::Additive;
    addSprite(s, {-3.0f, rowA}, Shape{CircleShape{0.38f, 0.05f, Color::white()}}, Color::hex(0xe8433f));
    addSprite(s, {-1.8f, rowA}, Shape{RingShape{0.4f, 0.07f}}, Color::hex(0x3fa9f5));
    addSprite(s, {-1.8f, rowA}, Shape{CircleShape{0.26f}}, Color::hex(0x3f6ff5));
    addSprite(s, {-0.6f, rowA}, Shape{ArcShape{0.4f, 0.09f, 20, 250, true}}, Color::hex(0xf5d33f));
    addSprite(s, {0.6f, rowA}, Shape{RoundedRectShape{{0.9f, 0.6f}, 0.15f, 0.05f, Color::hex(0x0b3d20)}},
              Color::hex(0x44d27c));
    addSprite(s, {1.8f, rowA}, Shape{PolygonShape{{{0, 0.42f}, {-0.4f, -0.3f}, {0.4f, -0.3f}}, 0.04f, Color::white()}},
              Color::hex(0xb05cf0));
    addSprite(s, {3.0f, rowA},
              Shape{LineShape{{{-0.4f, -0.25f}, {-0.13f, 0.3f}, {0.13f, -0.25f}, {0.4f, 0.3f}}, 0.06f, false, true}},
              Color::white());

    // A path of floor tiles with glows under them: straight, bends and a U-turn at the end.
    const float exits[] = {0, 0, 90, 0, -45, 0, 0, 180};
    Vec2 at{-3.4f, 0.6f};
    float entry = 180;
    for (float exit : exits) {
        addSprite(s, at, Shape{GlowShape{0.7f, 0.1f, 2}}, Color::hex(0x6ad1ff).withAlpha(0.45f)).blend =
            BlendMode::Additive;
        auto& tile = addSprite(s, at, Shape{TileShape{entry, exit, 0.5f, 0.42f, 0.05f, Color::hex(0x101018)}},
                               Color::hex(0xdadde8));
        // Neighbouring tiles are one unit apart and a glow reaches further than half of that, so
        // without the higher order the next tile's glow could cover this tile.
        tile.setOrderInLayer(1);
        // Moves one unit along the exit. The third tile, at (-1.4, 0.6), leaves at 90 degrees, so
        // the fourth sits at (-1.4, 1.6).
        at += Vec2{1, 0}.rotated(exit);
        // The next tile is entered from the side facing this one: an exit of 90 gives an entry of
        // 270, and an exit of -45 gives 135.
        entry = exit + 180;
    }

    // An image made by code.
    Image img(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) img.at(x, y) = {uint8_t(x * 8), uint8_t(y * 8), 200, 255};
    addSprite(s, {-2.2f, -0.9f}, SpriteArt{SpriteImage{Texture::fromImage(img, "gradient"), 36}}, Color::white(), -15);

    auto& sparks = s.createObject("sparks");
    sparks.localPosition = {-0.6f, -0.9f};
    ParticleSettings ps;
    ps.speedMin = 0.3f, ps.speedMax = 1.2f;
    ps.lifetimeMin = 1.5f, ps.lifetimeMax = 2;
    ps.sizeMin = 0.06f, ps.sizeMax = 0.16f;
    ps.colorOverLife = {{0, Color::hex(0xfff2a0)}, {1, Color::hex(0xff5030).withAlpha(0)}};
    auto& burst = sparks.addComponent<ParticleSystem>(ps);
    // Continuous emission is off, so the picture shows one burst of a known size.
    burst.emitting = false;
    burst.emit(80);
    // Moves the burst on so that the sparks have spread out before the first frame. The shortest
    // lifetime is 1.5 seconds, so after 0.4 none has died.
    burst.simulate(0.4f);

    auto& label = s.createObject("world label");
    label.localPosition = {1.6f, -1.0f};
    auto& tm = label.addComponent<TextMesh>("World text <color=#ffb347>turns</color> with the camera");
    tm.size = 0.26f;

    // The UI: a box in each corner and the seven languages in the middle.
    auto& canvasObj = s.createObject("Canvas");
    canvasObj.addComponent<Canvas>();
    // The signs of the offsets point from each corner into the screen, and the text alignment
    // leans towards the same corner.
    const struct {
        RectTransform::Anchor anchor;
        Vec2 pos;
        const char* text;
        TextAnchor align;
    } corners[] = {
        {RectTransform::Anchor::TopLeft, {16, -16}, "top left", TextAnchor::UpperLeft},
        {RectTransform::Anchor::TopRight, {-16, -16}, "top right", TextAnchor::UpperRight},
        {RectTransform::Anchor::BottomLeft, {16, 16}, "bottom left", TextAnchor::LowerLeft},
        {RectTransform::Anchor::BottomRight, {-16, 16}, "bottom right", TextAnchor::LowerRight},
    };
    for (auto& c : corners) {
        auto& box = uiChild(canvasObj, c.anchor, c.pos, {190, 54});
        auto& img2 = box.addComponent<UIImage>();
        img2.color = Color::hex(0x2c3350).withAlpha(0.9f);
        img2.cornerRadius = 10;
        img2.outlineWidth = 2;
        img2.outlineColor = Color::hex(0x8da2ff);
        // The margins leave 166 × 42 of the 190 × 54 box for the text.
        auto& t = uiChild(box, RectTransform::Anchor::Stretch, {}, {-24, -12}).addComponent<UIText>(c.text);
        t.fontSize = 24;
        t.alignment = c.align;
        t.outlineWidth = 1.5f;
    }
    // Starts 86 below the top edge to clear the top right box: 16 of margin, 54 of box and 16 of
    // gap.
    auto& panel = uiChild(canvasObj, RectTransform::Anchor::TopRight, {-16, -86}, {570, 318});
    auto& back = panel.addComponent<UIImage>();
    back.color = Color::hex(0x000000).withAlpha(0.55f);
    back.cornerRadius = 16;
    std::vector<UIText*> texts;
    for (size_t i = 0; i < std::size(kLines); ++i) {
        // Rows are 38 high and 40 apart, leaving a gap of 2. The seventh starts at -22 - 240 =
        // -262 and ends at -300, inside the panel's 318. More languages need a taller panel.
        auto& row = uiChild(panel, RectTransform::Anchor::Top, {0, -22 - float(i) * 40}, {556, 38});
        auto& t = row.addComponent<UIText>(kLines[i].text);
        t.font = Font::forScript(kLines[i].script);
        t.fontSize = 21;
        t.alignment = TextAnchor::MiddleCenter;
        t.color = i % 2 ? Color::hex(0xe8ecff) : Color::hex(0xffe8b0);
        // The elements belong to the scene, so the returned pointers must not be used after it is
        // gone.
        texts.push_back(&t);
    }
    return texts;
}

}  // namespace

TEST(Gallery, EveryLanguageIsCoveredByTheFontChosenForIt) {
    for (const Line& line : kLines) {
        Font f = Font::forScript(line.script);
        // Filled by covers with a character that the font lacks, so the failure message can name
        // its code point.
        char32_t missing = 0;
        EXPECT_TRUE(FontLibrary::get().covers(f, line.text, &missing))
            << line.language << ": '" << f.familyName() << "' lacks U+" << std::hex << uint32_t(missing);
    }
}

TEST(Gallery, RendersEveryPrimitiveAndLanguageHeadless) {
    test::RenderFixture f(1280, 720);
    auto texts = buildGallery(*f.scene);
    const Image& img = f.frame();
    std::printf("gallery: %s\n", f.save("gallery").c_str());

    const Rgba background = Rgba::from(Color::hex(0x1b1d2e));
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i]->layout().missingGlyphs, 0) << kLines[i].language;
        // A sentence that wraps would no longer fit its row, so one line also checks that font
        // size and row width suit the language.
        EXPECT_EQ(texts[i]->layout().lineCount, 1) << kLines[i].language;
        Rect box = texts[i]->gameObject().getComponent<RectTransform>()->screenRect();
        // Black stands in for the panel's background. The camera colour's brightest channel, 46,
        // dimmed by the panel to about 21, stays within the tolerance of 60, so it does not count
        // as ink.
        Rect ink = test::inkBox(img, {0, 0, 0, 255}, 60, box);
        EXPECT_GT(ink.w, 150) << kLines[i].language << " drew too little";
    }
    // Each corner box sits in its corner of the window.
    const Rect corners[] = {{0, 0, 260, 100}, {1020, 0, 260, 100}, {0, 620, 260, 100}, {1020, 620, 260, 100}};
    for (const Rect& c : corners) EXPECT_GT(test::countNear(img, Rgba::from(Color::hex(0x2c3350)), 20, c), 3000);
    // The world is drawn: the red planet, the blue ring and the tiles are all there.
    EXPECT_GT(test::countNear(img, Rgba::from(Color::hex(0xe8433f)), 20), 1000);
    EXPECT_GT(test::countNear(img, Rgba::from(Color::hex(0x3fa9f5)), 20), 300);
    EXPECT_GT(test::countNear(img, Rgba::from(Color::hex(0xdadde8)), 12), 5000);
    EXPECT_GT(test::countNear(img, background, 6), 100000);
}

TEST(Gallery, RendersAtTwicePixelScale) {
    // The window keeps its size in points and the scale doubles the pixels, so the same layout
    // code must fill 2560 × 1440.
    test::RenderFixture f(1280, 720, 2);
    auto texts = buildGallery(*f.scene);
    const Image& img = f.frame();
    std::printf("gallery 2x: %s\n", f.save("gallery_2x").c_str());
    ASSERT_EQ(img.width(), 2560);
    ASSERT_EQ(img.height(), 1440);
    // The glyphs are looked up again here because text is rasterised at a different size at this
    // scale.
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i]->layout().missingGlyphs, 0) << kLines[i].language;
}
