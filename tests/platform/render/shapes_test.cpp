#include "render_fixture.h"

#include "platform/render/camera.h"
#include "platform/render/shapes.h"
#include "platform/render/sprite.h"

#include <cmath>
#include <limits>

using namespace engine;

namespace {

// A 400×400-pixel view of 4×4 units: 100 pixels per unit, origin at the centre.
struct Board {
    test::RenderFixture f{400, 400};
    Board() {
        f.renderer->setWorldAspect(0);
        f.scene->createObject("cam").addComponent<Camera>().orthographicSize = 2;
    }
    Sprite& add(const Shape& s, Color c = Color::white(), Vec2 at = {}) {
        auto& o = f.scene->createObject("s");
        o.localPosition = at;
        auto& sp = o.addComponent<Sprite>(SpriteArt{s});
        sp.color = c;
        return sp;
    }
};

// Covered area in square units, counting partly covered pixels by their coverage.
float coveredArea(const Image& img) {
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) sum += img.at(x, y).r / 255.0;
    return float(sum / (100.0 * 100.0));
}

}  // namespace

TEST(Shapes, FillTheAreaTheirParametersDescribe) {
    const float pi = kPi, h = 0.25f;
    const struct {
        const char* name;
        Shape shape;
        float area;
    } cases[] = {
        {"circle", CircleShape{1}, pi},
        {"ring", RingShape{1, 0.2f}, 2 * pi * 0.2f},
        {"half arc", ArcShape{1, 0.2f, 0, 180}, pi * 0.2f},
        {"rounded rect", RoundedRectShape{{2, 1}, 0.25f}, 2 - (4 - pi) * 0.25f * 0.25f},
        {"corner radius past the box", RoundedRectShape{{1, 1}, 5}, pi / 4},
        {"straight tile", TileShape{180, 0, 0.5f, 2 * h, 0}, 1 * 2 * h},
        // Two arms overlap in an h×h square; the elbow adds a quarter disc outside both.
        {"right-angle tile", TileShape{180, 90, 0.5f, 2 * h, 0}, 2 * 0.5f * 2 * h - h * h + pi * h * h / 4},
        // A U-turn is one arm with a half disc on its inner end.
        {"U-turn tile", TileShape{90, 90, 0.5f, 2 * h, 0}, 0.5f * 2 * h + pi * h * h / 2},
        {"triangle", PolygonShape{{{-1, -0.5f}, {1, -0.5f}, {0, 1}}}, 1.5f},
        {"line", LineShape{{{-1, 0}, {1, 0}}, 0.1f}, 0.2f},
    };
    for (const auto& c : cases) {
        Board b;
        b.add(c.shape);
        float area = coveredArea(b.f.frame());
        EXPECT_NEAR(area, c.area, c.area * 0.03f + 0.01f) << c.name;
    }
}

TEST(Shapes, ArcsCoverOnlyTheirSweep) {
    Board b;
    b.add(ArcShape{1.5f, 0.2f, 0, 90});  // the upper-right quarter
    const Image& img = b.f.frame();
    // Ink only right of and above the centre (screen: x > 200, y < 200).
    Rect ink = test::inkBox(img, {0, 0, 0, 255}, 60);
    EXPECT_GE(ink.x, 199);
    EXPECT_LE(ink.y + ink.h, 201);
    EXPECT_NEAR(ink.w, 160, 3);  // radius 1.5 + half the thickness
}

TEST(Shapes, GlowFadesFromTheCentreToNothing) {
    Board b;
    b.add(GlowShape{1.5f, 0, 2});
    const Image& img = b.f.frame();
    int previous = 256;
    for (int x = 200; x < 400; x += 10) {
        int v = img.at(x, 200).r;
        EXPECT_LE(v, previous + 2) << "x " << x;
        previous = v;
    }
    EXPECT_GT(img.at(200, 200).r, 240);
    EXPECT_LT(img.at(340, 200).r, 8);  // 1.4 units out
    EXPECT_EQ(img.at(360, 200).r, 0);
}

// A glow on a stretched object is a band of light along the object's axes, as any
// other shape would be, not a round spot.
TEST(Shapes, AGlowFollowsItsObjectsStretchAndTurn) {
    for (float turn : {0.f, 90.f}) {
        Board b;
        Sprite& s = b.add(GlowShape{0.8f, 0.4f, 2});
        s.gameObject().localScale = {2, 0.5f};
        s.gameObject().localRotation = turn;
        Rect ink = test::inkBox(b.f.frame(), {0, 0, 0, 255}, 20);
        const float longSide = turn == 0 ? ink.w : ink.h, shortSide = turn == 0 ? ink.h : ink.w;
        EXPECT_GT(longSide, 250) << "turn " << turn;  // up to 2 × 1.6 units
        EXPECT_LT(shortSide, 90) << "turn " << turn;  // up to 0.5 × 1.6 units
    }
}

TEST(Shapes, FillAndOutlineTakeTheirOwnTints) {
    Board b;
    Sprite& s = b.add(CircleShape{1, 0.2f, Color::white()}, Color::hex(0xff0000));
    s.outlineColor = Color::hex(0x00ff00);
    const Image& img = b.f.frame();
    EXPECT_EQ(img.at(200, 200), (Rgba{255, 0, 0, 255}));  // fill
    EXPECT_EQ(img.at(291, 200), (Rgba{0, 255, 0, 255}));  // outline, inside the edge
    EXPECT_EQ(img.at(305, 200), (Rgba{0, 0, 0, 255}));    // nothing beyond the radius
    s.color = Color::hex(0x0000ff).withAlpha(0.5f);
    const Image& img2 = b.f.frame();
    EXPECT_TRUE(test::near(img2.at(200, 200), {0, 0, 128, 255}, 2));
    EXPECT_EQ(img2.at(291, 200), (Rgba{0, 255, 0, 255}));
}

TEST(Shapes, EdgesAreSmoothed) {
    Board b;
    b.add(CircleShape{1.234f});
    const Image& img = b.f.frame();
    // Along a diagonal the edge passes through partly covered pixels.
    int partial = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            if (int v = img.at(x, y).r; v > 20 && v < 235) ++partial;
    EXPECT_GT(partial, 300);  // about one pixel around the edge (2π·123 ≈ 775)
}

TEST(Tessellation, RunsOnceAndOnlyWhenTheParametersChange) {
    Board b;
    // A parameter set no other test uses, so the shared cache cannot already hold it.
    TileShape tile{180, 45, 0.5f, 0.4567f, 0.0321f, Color::black()};
    std::vector<Sprite*> tiles;
    for (int i = 0; i < 50; ++i)
        tiles.push_back(&b.add(tile, Color::white(), {-1.5f + float(i % 10) * 0.3f, -1.5f + float(i / 10) * 0.6f}));
    const uint64_t before = tessellationStats().meshes;
    b.f.frame();
    EXPECT_EQ(tessellationStats().meshes - before, 1u) << "equal tiles share one tessellation";
    b.f.frame(5);
    EXPECT_EQ(tessellationStats().meshes - before, 1u) << "later frames tessellate nothing";
    EXPECT_EQ(b.f.renderer->lastFrame().tessellations, 0u);

    tiles[0]->color = Color::hex(0x123456);  // colours are applied when drawing
    tiles[1]->setShape(tile);                // an equal shape keeps its mesh
    b.f.frame();
    EXPECT_EQ(tessellationStats().meshes - before, 1u);

    TileShape bent = tile;
    bent.exitDegrees = 60;
    tiles[2]->setShape(bent);
    b.f.frame();
    EXPECT_EQ(tessellationStats().meshes - before, 2u);
}

TEST(Tessellation, FinerDetailForShapesDrawnLarger) {
    const Shape circle = CircleShape{0.5f};
    EXPECT_EQ(shapeLod(circle, 4), 0);     // 2 px radius
    EXPECT_EQ(shapeLod(circle, 40), 1);    // 20 px
    EXPECT_EQ(shapeLod(circle, 100), 2);   // 50 px
    EXPECT_EQ(shapeLod(circle, 1000), 3);  // 500 px
    EXPECT_EQ(shapeLod(PolygonShape{{{0, 0}, {1, 0}, {0, 1}}}, 1000), 0);
    // The finest level keeps a 500-pixel circle within half a pixel of round: the
    // middle of each edge is no further inside than that.
    Mesh m = tessellate(circle, 3);
    std::vector<Vec2> edge;
    for (const MeshVertex& v : m.vertices)
        if (v.aa < 0) edge.push_back(v.pos * 1000);
    ASSERT_GT(edge.size(), 8u);
    for (size_t i = 0; i < edge.size(); ++i) {
        Vec2 mid = (edge[i] + edge[(i + 1) % edge.size()]) * 0.5f;
        EXPECT_LT(500 - mid.length(), 0.5f);
    }
}

TEST(Tessellation, DegenerateParametersDrawNothingAndDoNotCrash) {
    const Shape shapes[] = {CircleShape{0},
                            CircleShape{-1},
                            RingShape{1, 0},
                            ArcShape{1, 0.1f, 0, 0},
                            RoundedRectShape{{0, 1}},
                            TileShape{0, 0, 0, 0, 0},
                            GlowShape{0},
                            LineShape{{{0, 0}}},
                            LineShape{{{1, 1}, {1, 1}, {1, 1}}},
                            PolygonShape{{{0, 0}, {1, 1}}},
                            CircleShape{std::nanf("")}};
    Board b;
    for (const Shape& s : shapes) b.add(s);
    EXPECT_EQ(test::inkBox(b.f.frame(), {0, 0, 0, 255}, 0), Rect{});
}

TEST(Tessellation, NonFiniteTransformsAreSkipped) {
    Board b;
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    b.add(CircleShape{0.5f}, Color::white(), {nan, 0});
    b.add(CircleShape{0.5f}, Color::white(), {0, inf});
    b.add(CircleShape{0.5f}, Color::white(), {1, 1}).gameObject().localScale = {nan, 1};
    Sprite& fine = b.add(CircleShape{0.25f}, Color::hex(0xff0000), {-1, -1});
    const Image& img = b.f.frame();
    EXPECT_EQ(test::inkBox(img, {0, 0, 0, 255}, 40), test::inkBox(img, {0, 0, 0, 255}, 40, {50, 250, 100, 100}))
        << "only the finite sprite drew";
    EXPECT_EQ(img.at(100, 300), (Rgba{255, 0, 0, 255}));
    (void)fine;
    // A camera at NaN draws only its background.
    Camera::main()->gameObject().localPosition = {nan, 0};
    EXPECT_EQ(test::inkBox(b.f.frame(), {0, 0, 0, 255}, 0), Rect{});
}
