// The floor view: every sprite name the level model uses has art, each layer draws
// with its own colour, visibility, scale, rotation and order, icons stay upright
// against a turned camera unless told otherwise, views follow rebuilt chains, and
// the editor's pick shapes.
#include "platform/render/render_fixture.h"

#include "fx/FloorArt.h"
#include "fx/scrFloorView.h"
#include "level/LevelHost.h"
#include "level/scrFloor.h"
#include "level/scrLevelMaker.h"
#include "platform/render/camera.h"
#include "platform/scene.h"

#include <cmath>

using engine::Rect;
using engine::Rgba;
using engine::Vec2;

namespace {

constexpr double kPi = 3.14159265358979;
const Rgba kBackground{0, 0, 0, 255};

// One floor at the origin seen by a camera of size 1.2 (a floor fills the view).
class FloorViewTest : public ::testing::Test {
protected:
    FloorViewTest() : fx(240, 240) {
        GCS::reset();
        LevelHost::reset();
        fx.renderer->setWorldAspect(1);
        camObj = &fx.scene->createObject("Camera");
        cam = &camObj->addComponent<engine::Camera>();
        cam->orthographicSize = 1.2f;
        cam->backgroundColor = engine::Color::black();
        auto& o = fx.scene->createObject("Floor");
        floor = &o.addComponent<scrFloor>();
        floor->entryangle = 3 * kPi / 2;  // a straight tile from left to right
        floor->exitangle = kPi / 2;
        scrFloorView::ApplyDefaultLook(*floor);
        view = &o.addComponent<scrFloorView>();
        fx.frame();  // the floor activates (its icon is set afterwards)
    }
    ~FloorViewTest() override { LevelHost::reset(); }

    /// Only the named layer is shown.
    void showOnly(FloorLayer l) {
        floor->bottomglow.visible = l == FloorLayer::BottomGlow;
        floor->floorsprite.visible = l == FloorLayer::Tile;
        floor->iconsprite.visible = l == FloorLayer::Icon;
        floor->topglow.visible = l == FloorLayer::TopGlow;
    }
    Rect ink() { return engine::test::inkBox(fx.frame(), kBackground, 40); }

    engine::test::RenderFixture fx;
    engine::GameObject* camObj = nullptr;
    engine::Camera* cam = nullptr;
    scrFloor* floor = nullptr;
    scrFloorView* view = nullptr;
};

}  // namespace

TEST(FloorArtNames, EverySpriteTheLevelModelNamesHasArt) {
    FloorIconSprites s;
    for (const Sprite* name : {&s.sprPortal, &s.sprIconRabbit, &s.sprIconDoubleRabbit, &s.sprIconSnail,
                               &s.sprIconDoubleSnail, &s.sprIconSwirl, &s.sprIconSwirlCW, &s.sprIconSameSpeed})
        EXPECT_NE(FloorArt::find(*name), nullptr) << *name;
    for (std::string_view name : {FloorArtNames::Tile, FloorArtNames::GlowTop, FloorArtNames::GlowBottom})
        EXPECT_NE(FloorArt::find(name), nullptr) << name;
    EXPECT_EQ(FloorArt::find(""), nullptr) << "an empty name shows nothing";
    EXPECT_EQ(FloorArt::find("noSuchSprite"), nullptr);
}

TEST_F(FloorViewTest, TheTileDrawsInItsColourAndNotWhenHidden) {
    showOnly(FloorLayer::Tile);
    floor->floorsprite.color = engine::Color{1, 0, 0, 1};
    const engine::Image& red = fx.frame();
    EXPECT_GT(engine::test::countNear(red, {255, 0, 0, 255}, 10), 3000) << "a red tile";
    floor->floorsprite.visible = false;
    EXPECT_EQ(ink().w, 0) << "a hidden layer draws nothing";
    floor->floorsprite.visible = true;
    floor->floorsprite.color.a = 0;
    EXPECT_EQ(ink().w, 0) << "nor does a transparent one";
}

TEST_F(FloorViewTest, ScaleAndRotationShapeTheLayer) {
    showOnly(FloorLayer::Tile);
    Rect plain = ink();
    ASSERT_GT(plain.w, plain.h * 1.5f) << "a straight tile from left to right is wide";
    floor->floorsprite.rotation = 90;
    Rect turned = ink();
    EXPECT_NEAR(turned.w, plain.h, 3) << "turned a quarter, it stands upright";
    EXPECT_NEAR(turned.h, plain.w, 3);
    floor->floorsprite.rotation = 0;
    floor->floorsprite.scale = {0.5f, 0.5f};
    Rect small = ink();
    EXPECT_NEAR(small.w, plain.w * 0.5f, 3);
}

TEST_F(FloorViewTest, AnIconStaysUprightOnATurnedCameraUnlessOrientationIsOff) {
    showOnly(FloorLayer::Icon);
    floor->iconsprite.sprite = "iconSameSpeed";  // two wide bars: turning shows at once
    Rect upright = ink();
    ASSERT_GT(upright.w, upright.h * 1.3f);
    camObj->localRotation = 90;
    Rect turnedCamera = ink();
    EXPECT_NEAR(turnedCamera.w, upright.w, 2) << "the icon turns against the camera";
    EXPECT_NEAR(turnedCamera.h, upright.h, 2);
    floor->iconOrientEnabled = false;
    Rect withWorld = ink();
    EXPECT_NEAR(withWorld.w, upright.h, 2) << "without orientation it turns with the world";
}

TEST_F(FloorViewTest, ALitLineFlashesWhiteWhenItsFloorIsLandedOnThenTakesItsColour) {
    showOnly(FloorLayer::Tile);
    floor->floorsprite.color = engine::Color::black();  // only the line shows against black
    floor->topglow.color = engine::Color{0.8f, 0.3f, 0.1f, 1};
    fx.frame();
    floor->topglow.visible = true;  // what LightUp does
    Rgba lit = fx.frame().at(120, 120);
    EXPECT_GT(int(lit.b), 150) << "a white flash over the line at first";
    fx.frame(30);
    Rgba settled = fx.last().at(120, 120);
    EXPECT_NEAR(int(settled.r), 204, 3);
    EXPECT_NEAR(int(settled.b), 26, 3) << "then the line's own colour";
}

TEST_F(FloorViewTest, LayersSortByTheirOwnOrdersAndFollowChanges) {
    floor->floorsprite.sortingOrder = 105;
    floor->topglow.sortingOrder = 107;
    fx.frame();
    EXPECT_EQ(view->layer(FloorLayer::Tile).orderInLayer(), 105);
    EXPECT_EQ(view->layer(FloorLayer::TopGlow).orderInLayer(), 107);
    EXPECT_EQ(view->layer(FloorLayer::BottomGlow).orderInLayer(), 0);
    floor->topglow.sortingOrder = 90;
    fx.frame();
    EXPECT_EQ(view->layer(FloorLayer::TopGlow).orderInLayer(), 90);
}

TEST_F(FloorViewTest, ASpriteChangeIsDrawnTheNextFrame) {
    showOnly(FloorLayer::Tile);
    const Rgba portalArm{0xb4, 0x9b, 0xff, 255};
    EXPECT_EQ(engine::test::countNear(fx.frame(), portalArm, 20), 0);
    floor->floorsprite.sprite = "portal";
    EXPECT_GT(engine::test::countNear(fx.frame(), portalArm, 20), 100) << "the portal's swirl shows";
}

TEST(FloorDefaultLook, FillsOnlyFloorsMadeWithoutATemplate) {
    engine::log::setQuiet(true);
    engine::Scene s("look");
    auto& plain = s.createObject("a").addComponent<scrFloor>();
    scrFloorView::ApplyDefaultLook(plain);
    EXPECT_EQ(plain.floorsprite.sprite, FloorArtNames::Tile);
    EXPECT_EQ(plain.topglow.sprite, FloorArtNames::GlowTop);
    EXPECT_EQ(plain.bottomglow.sprite, FloorArtNames::GlowBottom);

    auto& authored = s.createObject("b").addComponent<scrFloor>();
    authored.floorsprite.sprite = "myTile";
    scrFloorView::ApplyDefaultLook(authored);
    EXPECT_EQ(authored.floorsprite.sprite, "myTile");
    EXPECT_TRUE(authored.topglow.sprite.empty()) << "a template's choices are kept";

    // A portal that was activated before it got a look keeps the portal and gets
    // the tile back if it stops being one.
    LevelHost::reset();
    auto& portal = s.createObject("c").addComponent<scrFloor>();
    portal.isportal = true;
    portal.activate();
    ASSERT_EQ(portal.floorsprite.sprite, "portal");
    scrFloorView::ApplyDefaultLook(portal);
    EXPECT_EQ(portal.floorsprite.sprite, "portal");
    portal.isportal = false;
    portal.CheckPortalSprite();
    EXPECT_EQ(portal.floorsprite.sprite, FloorArtNames::Tile);
}

TEST(FloorPathViewBinding, EveryFloorOfTheChainGetsAViewAlsoAfterARebuild) {
    engine::log::setQuiet(true);
    LevelHost::reset();
    engine::Engine e;
    engine::Scene& s = e.createEmptyScene("path");
    auto& makerObj = s.createObject("LevelMaker");
    auto& maker = makerObj.addComponent<scrLevelMaker>();
    s.createObject("FloorView").addComponent<FloorPathView>();
    maker.leveldata = "RRUU";
    maker.MakeLevel();
    e.step(1.0 / 60);
    ASSERT_EQ(maker.listFloors.size(), 5u);
    for (scrFloor* f : maker.listFloors) EXPECT_NE(f->gameObject().getComponent<scrFloorView>(), nullptr);
    maker.leveldata = "RRUULLDD";
    maker.MakeLevel();
    e.step(1.0 / 60);
    ASSERT_EQ(maker.listFloors.size(), 9u);
    for (scrFloor* f : maker.listFloors) {
        EXPECT_NE(f->gameObject().getComponent<scrFloorView>(), nullptr);
        EXPECT_EQ(f->gameObject().getComponents<FloorLayerRenderer>().size(), 4u) << "one renderer per layer, once";
    }
}

TEST(FloorPicking, PickShapesFollowTheFloorsBend) {
    engine::log::setQuiet(true);
    LevelHost::reset();
    engine::Scene s("pick");
    auto make = [&](Vec2 at, double entry, double exit, std::string shape) {
        auto& o = s.createObject("f");
        o.localPosition = at;
        auto& f = o.addComponent<scrFloor>();
        f.entryangle = entry;
        f.exitangle = exit;
        f.pickShape = std::move(shape);
        return &f;
    };
    // Entry from the left; a right-angle bend turning up, a straight, and no pick shape.
    scrFloor* bend = make({0, 0}, 3 * kPi / 2, 0, scrFloor::PickShapeFor(3 * kPi / 2, 0));
    scrFloor* straight = make({10, 0}, 3 * kPi / 2, kPi / 2, "Collider180");
    scrFloor* square = make({20, 0}, 3 * kPi / 2, kPi / 2, "");
    ASSERT_EQ(bend->pickShape, "Collider90");
    struct Case {
        const scrFloor* floor;
        Vec2 local;
        bool inside;
    } cases[] = {
        {bend, {-0.4f, 0}, true},     // on the arm towards the entry
        {bend, {0, 0.4f}, true},      // on the arm towards the exit
        {bend, {0.4f, 0}, false},     // where a straight tile would be
        {bend, {0, -0.4f}, false},    // the side it does not bend to
        {bend, {0.35f, 0.35f}, false},  // outside the elbow
        {straight, {0.4f, 0}, true},
        {straight, {0, 0.4f}, false},
        {square, {0.45f, 0.45f}, true},  // the default square's corner
        {square, {0.55f, 0}, false},
    };
    for (const Case& c : cases) {
        Vec2 world = c.floor->gameObject().position() + c.local;
        EXPECT_EQ(FloorPickContains(*c.floor, world), c.inside) << c.floor->pickShape << " at " << c.local.x << ","
                                                                 << c.local.y;
    }
}

TEST(FloorPicking, TheFloorDrawnOnTopIsPicked) {
    engine::log::setQuiet(true);
    engine::Scene s("pick");
    std::vector<scrFloor*> floors;
    for (int k = 0; k < 3; ++k) {
        auto& o = s.createObject("f");
        o.localPosition = {0.3f * float(k), 0};
        auto& f = o.addComponent<scrFloor>();
        f.floorsprite.sortingOrder = 100 + (k == 1 ? 50 : k);
        floors.push_back(&f);
    }
    EXPECT_EQ(PickFloor(floors, {0.35f, 0.1f}), floors[1]) << "highest order among those under the point";
    EXPECT_EQ(PickFloor(floors, {5, 5}), nullptr);
    floors[1]->gameObject().setActive(false);
    EXPECT_EQ(PickFloor(floors, {0.35f, 0.1f}), floors[2]) << "inactive floors are not picked";
}

// An edit lays part of the chain again in the floor objects already there: the end
// that moved on is a plain tile again, and only the new last floor shows the portal.
TEST(FloorPathViewBinding, OnlyTheLastFloorShowsThePortalAfterTheChainGrows) {
    engine::log::setQuiet(true);
    LevelHost::reset();
    LevelHost::current().gameworld = true;
    engine::Engine e;
    engine::Scene& s = e.createEmptyScene("path");
    auto& maker = s.createObject("LevelMaker").addComponent<scrLevelMaker>();
    s.createObject("FloorView").addComponent<FloorPathView>();
    maker.leveldata = "RRRR";
    maker.MakeLevel();
    FloorPathView::BindFloors(maker.listFloors);  // as a play scene's look does when it is built
    e.step(1.0 / 60);  // the floors start with their look
    for (const char* path : {"RRURR", "RRURRR"}) {
        SCOPED_TRACE(path);
        maker.leveldata = path;
        maker.RemakeFrom(3);
        e.step(1.0 / 60);
        const auto& floors = maker.listFloors;
        for (size_t k = 0; k + 1 < floors.size(); ++k)
            EXPECT_EQ(floors[k]->floorsprite.sprite, FloorArtNames::Tile) << "floor " << k;
        EXPECT_EQ(floors.back()->floorsprite.sprite, "portal");
    }
    LevelHost::reset();
}
