/*
 * Checks what a floor shows: portal, icon, pick shape, glow, colour and tile sprite. Floors are
 * made singly or as a chain through the maker, then fields or game state are set and a method is
 * called before the look is read back. Much of the input lies outside the floor, in GCS, LevelHost
 * and a scrVfx in the scene. The fixture resets GCS and LevelHost around each test, so changes to
 * them need no undoing.
 */
#include "LevelFixture.h"
#include "base/scrMisc.h"
#include "level/scrVfx.h"

using FloorLook = LevelFixture;

TEST_F(FloorLook, SetToPortalRespectsProgressAndTheBonusUnlock) {
    struct Case {
        int maxlevel;
        int bonus;
        int level;
        bool portal;
    };
    // Level -1 passes with nothing reached, levels from 0 up must not exceed maxlevel, -2 needs a
    // maxlevel above 0, and -3 needs the bonus flag, which even maxlevel 40 does not replace.
    const Case cases[] = {
        {0, 0, -1, true},   {0, 0, 0, true},   {5, 0, 6, false}, {5, 0, 5, true},
        {0, 0, -2, false},  // no level reached yet
        {1, 0, -2, true},   {40, 0, -3, false},  // bonus still locked
        {40, 1, -3, true},
    };
    for (const Case& c : cases) {
        GCS::maxlevel = c.maxlevel;
        LevelHost::current().prefInt = [&](std::string_view key, int fallback) {
            return key == "isBonusUnlocked" ? c.bonus : fallback;
        };
        auto& f = scene.createObject("Floor").addComponent<scrFloor>();
        f.SetToPortal(c.level);
        EXPECT_EQ(f.isportal, c.portal) << c.maxlevel << " " << c.bonus << " " << c.level;
        // A refused portal leaves the number at 999, the value of a floor without one.
        EXPECT_EQ(f.levelnumber, c.portal ? c.level : 999);
    }
}

TEST_F(FloorLook, IconsFollowTheFloorIcon) {
    const FloorIconSprites& s = kFloorIconSprites;
    auto& f = scene.createObject("Floor").addComponent<scrFloor>();
    f.floorIcon = FloorIcon::SameSpeed;
    f.iconsprite.sprite = s.sprIconRabbit;
    f.UpdateIconSprite();
    EXPECT_TRUE(f.iconsprite.sprite.empty()) << "the same speed shows no mark";
    f.floorIcon = FloorIcon::Swirl;
    f.isCCW = true;
    f.UpdateIconSprite();
    EXPECT_EQ(f.iconsprite.sprite, s.sprIconSwirlCW);
    f.floorIcon = FloorIcon::ForceNone;
    f.UpdateIconSprite();
    EXPECT_EQ(f.iconsprite.sprite, s.sprIconSwirlCW) << "ForceNone keeps what is shown";
    // isCCW is still true from above, yet sprIconSwirl is expected: with no icon set, changeDir
    // brings up the plain swirl. The sprite is cleared first so that only this call can have put
    // it there.
    f.floorIcon = FloorIcon::None;
    f.changeDir = true;
    f.iconsprite.sprite.clear();
    f.UpdateIconSprite();
    EXPECT_EQ(f.iconsprite.sprite, s.sprIconSwirl);
}

TEST_F(FloorLook, PortalLookOnActivation) {
    build("RR");
    scrFloor& last = floorAt(2);
    last.floorsprite.sprite = "tile";
    last.activate();
    EXPECT_EQ(last.floorsprite.sprite, kFloorIconSprites.sprPortal);
    EXPECT_EQ(last.sprStartingSprite, "tile");
    // activate saved the tile in sprStartingSprite before showing the portal; without that copy
    // there would be nothing to go back to.
    last.isportal = false;
    last.CheckPortalSprite();
    EXPECT_EQ(last.floorsprite.sprite, "tile") << "the start sprite comes back";
    GCS::d_tiling = true;
    last.isportal = true;
    last.CheckPortalSprite();
    EXPECT_EQ(last.iconsprite.sprite, kFloorIconSprites.sprPortal) << "tiling shows the portal as icon";
    EXPECT_EQ(last.iconsprite.rotation, 0.5f);
}

TEST_F(FloorLook, EditorPickShapesByBendAngle) {
    const double d = scrMisc::DEG2RAD;
    struct Case {
        double entry, exit;
        const char* shape;
    };
    // The bend is the shorter way between the two angles: 350° to 5° is 15, and 0° to 195° is 360
    // - 195 = 165. A bend without a template, such as 160 or 10, falls back to Collider180, and so
    // does the U-turn with its bend of 0.
    const Case cases[] = {
        {270 * d, 90 * d, "Collider180"},  // straight
        {270 * d, 270 * d, "Collider180"},  // U-turn
        {0, 150 * d, "Collider180"},        // no 150 template
        {270 * d, 0, "Collider90"},
        {350 * d, 5 * d, "Collider15"},     // across 0
        {0, 165 * d, "Collider165"},
        {0, 195 * d, "Collider165"},        // shortest difference
        {0, 200 * d, "Collider180"},        // 160: no template
        {0, 10 * d, "Collider180"},
    };
    for (const Case& c : cases) EXPECT_EQ(scrFloor::PickShapeFor(c.entry, c.exit), c.shape) << c.entry << " " << c.exit;
    LevelHost::current().levelEditorMode = true;
    // RU enters floor 1 at 270° and leaves it at 0°, a bend of 90°.
    build("RU");
    floorAt(1).activate();
    EXPECT_EQ(floorAt(1).pickShape, "Collider90");
}

TEST_F(FloorLook, FrozenLookIgnoresLandingsAndBeats) {
    auto& vfx = scene.createObject("Vfx").addComponent<scrVfx>();
    vfx.tileFlashStyle = TileFlashStyle::PureWhite;
    vfx.overrideScale = true;
    vfx.tileScale = 2;
    build("RR");
    scrFloor& f = floorAt(1);
    f.activate();
    f.dontChangeMySprite = true;
    f.topglow.color = engine::Color(0.1f, 0.2f, 0.3f, 0.4f);
    f.LightUp(HitMargin::Perfect);
    f.OnBeat();
    // Only the look is frozen; the landing itself is still recorded.
    EXPECT_TRUE(f.hasLit);
    EXPECT_EQ(f.topglow.color, engine::Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_FALSE(f.topglow.visible);
    EXPECT_EQ(f.floorsprite.scale.x, 1.f);
    f.dontChangeMySprite = false;
    f.LightUp(HitMargin::Perfect);
    EXPECT_EQ(f.topglow.color, engine::Color::white());
    EXPECT_TRUE(f.topglow.visible);
    EXPECT_EQ(scene.sendMessage("Beat", "OnBeat"), 0) << "untagged floors get no beats";
    // sendMessage finds objects by tag and returns how many it reached, so the tag alone takes the
    // count from 0 to 1. The beat then scales the recorded 1 by tileScale 2.
    f.gameObject().addTag("Beat");
    EXPECT_EQ(scene.sendMessage("Beat", "OnBeat"), 1);
    EXPECT_EQ(f.floorsprite.scale.x, 2.f) << "beat scaling from the recorded scale";
}

TEST_F(FloorLook, PerfectOnlyModeColoursByJudgment) {
    GCS::perfectOnlyMode = true;
    build("RR");
    scrFloor& f = floorAt(1);
    f.LightUp(HitMargin::LatePerfect);
    EXPECT_EQ(f.floorsprite.color, engine::Color(1, 0, 0, 1));
    f.LightUp(HitMargin::EarlyPerfect);
    EXPECT_EQ(f.floorsprite.color, engine::Color(0, 0, 1, 1));
    f.LightUp(HitMargin::VeryLate);
    EXPECT_EQ(f.floorsprite.color, engine::Color(0, 0, 1, 1)) << "other judgments leave the colour";
}

TEST_F(FloorLook, LitSpriteIndexByOverrideStyle) {
    auto& vfx = scene.createObject("Vfx").addComponent<scrVfx>();
    vfx.overrideTileSprites = true;
    vfx.overrideStyle = TileOverrideStyle::Checkerboard;
    vfx.arrLitTiles = {"lit0", "lit1"};
    int beat = 0;
    // beat is captured by reference, so raising it later is enough. The sum of x, y and beat picks
    // the sprite: 1 is odd and gives lit0, 1 + 1 is even and gives lit1.
    LevelHost::current().beatNumber = [&] { return beat; };
    build("RR");
    floorAt(1).SetToRandomColor();  // at (1, 0): 1 + 0 + 0 is odd
    EXPECT_EQ(floorAt(1).floorsprite.sprite, "lit0");
    beat = 1;
    floorAt(1).SetToRandomColor();
    EXPECT_EQ(floorAt(1).floorsprite.sprite, "lit1") << "the pattern moves with the beat";
    vfx.overrideStyle = TileOverrideStyle::RandomChoice;
    vfx.arrLitTiles.clear();
    floorAt(1).SetToRandomColor();  // an empty list must not be indexed
    EXPECT_EQ(floorAt(1).floorsprite.sprite, "lit1");
}

TEST_F(FloorLook, TilingPicksTheSpriteListAndTurnsTheTile) {
    GCS::d_tiling = true;
    auto& set = maker->gameObject().addComponent<scrLevelMaker2>();
    set.arrBend = {"bendA", "bendB"};
    set.arrStraight = {"straightA", "straightB"};
    set.arr135 = {"bend135"};
    build("RUE");
    // Either straight sprite may be drawn, so only the start of the name is tested; rfind at
    // position 0 means "starts with". arr135 holds a single sprite and can be compared whole.
    EXPECT_EQ(floorAt(0).floorsprite.sprite.rfind("straight", 0), 0u);
    EXPECT_NEAR(floorAt(0).floorsprite.rotation, 0, 1e-4);
    EXPECT_EQ(floorAt(1).floorsprite.sprite.rfind("bend", 0), 0u) << "90° without big tiles uses the bend list";
    EXPECT_NEAR(floorAt(1).floorsprite.rotation, -180, 1e-3);
    EXPECT_EQ(floorAt(1).tilecode, "RE");
    EXPECT_EQ(floorAt(2).floorsprite.sprite, "bend135") << "entry 180°, exit 45°";
    EXPECT_EQ(floorAt(3).floorsprite.sprite.rfind("straight", 0), 0u) << "the last floor points straight on";
}
