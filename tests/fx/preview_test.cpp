// Pictures of the play look for a person to look at: a path of floors (lit behind
// the planets, plain ahead, icons and the portal), the two planets mid-orbit with the
// ring and trails, judgment texts, the failure bar, a damage flash and a death.
// Writes fx_preview_*.png into the build's generated folder; the checks are the
// coarse facts a broken look would lose (the path drawn, the lit line in the accent
// colour, both planet colours present, the overlay covering the screen).
#include "platform/render/render_fixture.h"

#include "core/LevelScene.h"
#include "core/scrConductor.h"
#include "fx/PlanetLook.h"
#include "fx/PlayLook.h"
#include "fx/scrCamera.h"
#include "fx/scrFailBar.h"
#include "fx/scrFlash.h"
#include "fx/scrHitText.h"
#include "level/LevelHost.h"
#include "level/scrFloor.h"
#include "level/scrLevelMaker.h"
#include "level/scrVfx.h"
#include "platform/scene.h"
#include "platform/time.h"

#include <cmath>

using engine::Rgba;
using engine::Vec2;

namespace {

// Turns its object around a pivot at the orbit's pace (the planet logic's stand-in
// for a picture: half a turn per beat at 120 bpm, clockwise).
class Orbiter : public engine::Component {
public:
    Vec2 pivot;
    double angle = 0;  // orbit angle: radians clockwise from up
    float radius = 1.5f;
    void update() override {
        angle += engine::Time::deltaTime * 3.14159265 * 2;
        gameObject().setPosition(pivot + Vec2{float(std::sin(angle)), float(std::cos(angle))} * radius);
    }
};

Rgba rgba(engine::Color c) { return {c.r8(), c.g8(), c.b8(), 255}; }

class PreviewTest : public ::testing::Test {
protected:
    PreviewTest() : fx(1280, 720) {
        GCS::reset();
        LevelHost::reset();
        scrFlash::Reset();
        engine::Time::reset();
        LevelHost& host = LevelHost::current();
        host.isbigtiles = true;
        engine::Scene& s = *fx.scene;
        s.createObject("Conductor").addComponent<scrConductor>().bpm = 120;
        auto& makerObj = s.createObject("LevelMaker");
        auto& lm2 = makerObj.addComponent<scrLevelMaker2>();
        lm2.BigTiles = true;
        maker = &makerObj.addComponent<scrLevelMaker>();
        maker->lm2 = &lm2;
        makerObj.addComponent<scrVfx>();
        // Straights, bends, a sharp corner, speed icons and a twirl; the end is the portal.
        maker->leveldata = "RRRERRCRRM/RRRUUQLLS<UUERRRRR>RRRR";
        maker->MakeLevel();
        maker->CalculateFloorEntryTimes(120, 1);
        maker->CalculateFloorAngleLengths();

        level.name = "preview";
        level.colourScheme = 0;
        red = &s.createObject("PlanetRed");
        blue = &s.createObject("PlanetBlue");
        for (auto* p : {red, blue}) p->localScale = {0.9f, 0.9f};
        PlayLook::Build(s, level);
        fx.frame();  // set-up frame
    }
    ~PreviewTest() override {
        GCS::reset();
        LevelHost::reset();
        scrFlash::Reset();
    }

    scrFloor& floor(size_t k) { return *maker->listFloors.at(k); }

    /// Lights floors 0 … k as the planets pass them, puts the red planet on floor k
    /// and the blue one orbiting it.
    Orbiter& playTo(size_t k) {
        for (size_t i = 1; i <= k; ++i) floor(i).LightUp(HitMargin::Perfect);
        Vec2 pivot = floor(k).gameObject().position();
        red->setPosition(pivot);
        auto& orbit = blue->addComponent<Orbiter>();
        orbit.pivot = pivot;
        orbit.angle = floor(k).entryangle + 1.2;
        red->getComponent<PlanetLook>()->SetChosen(true);
        scrCamera::instance()->ViewObjectInstant(pivot, false);
        return orbit;
    }

    engine::test::RenderFixture fx;
    scrLevelMaker* maker = nullptr;
    LevelSceneData level;
    engine::GameObject* red = nullptr;
    engine::GameObject* blue = nullptr;
};

}  // namespace

TEST_F(PreviewTest, MidLevelShowsThePathThePlanetsTheTextsAndTheBar) {
    playTo(9);
    scrHitTextPool* pool = scrHitTextPool::instance();
    ASSERT_NE(pool, nullptr);
    fx.frame(20);
    pool->Show(HitMargin::Perfect, red->position() + Vec2{0, 1}, 0);
    pool->Show(HitMargin::LatePerfect, floor(7).gameObject().position() + Vec2{0, 1}, -0.4f);
    pool->Show(HitMargin::VeryEarly, floor(5).gameObject().position() + Vec2{0, 1}, 0.8f);
    scrFailBar::instance()->Damage();
    const engine::Image& img = fx.frame(12);
    fx.save("fx_preview_play");

    ColourScheme scheme = scrVfx::instance(*fx.scene)->currentColourScheme;
    PlayLook::TileColours tiles = PlayLook::TileColoursFor(0);
    EXPECT_GT(engine::test::countNear(img, rgba(tiles.tile), 12), 8000) << "the path's tiles are drawn";
    EXPECT_GT(engine::test::countNear(img, rgba(tiles.litLine), 30), 300) << "the lit path shows its accent line";
    EXPECT_GT(engine::test::countNear(img, rgba(PlanetPalette::Red().body), 30), 400) << "the red planet";
    EXPECT_GT(engine::test::countNear(img, rgba(PlanetPalette::Blue().body), 30), 400) << "the blue planet";
    EXPECT_GT(engine::test::countNear(img, rgba(scheme.colourBg), 20), 100000) << "the background stays dark";
}

TEST_F(PreviewTest, GoldPlanetsKeepTheirPlaceAndTrail) {
    playTo(6);
    for (auto* p : {red, blue}) p->getComponent<PlanetLook>()->SwitchToGold();
    const engine::Image& img = fx.frame(20);
    fx.save("fx_preview_gold");
    const engine::Rect planets{440, 160, 400, 400};  // the pivot in the middle and its orbit
    EXPECT_GT(engine::test::countNear(img, rgba(PlanetPalette::Gold().body), 30, planets), 600) << "two gold discs";
    EXPECT_LT(engine::test::countNear(img, rgba(PlanetPalette::Blue().body), 30, planets), 20) << "no blue disc left";
}

TEST_F(PreviewTest, TheLastFloorIsAGlowingPortal) {
    size_t last = maker->listFloors.size() - 1;
    ASSERT_TRUE(floor(last).isportal);
    playTo(last - 2);
    scrCamera::instance()->ViewObjectInstant(floor(last).gameObject().position(), false);
    const engine::Image& img = fx.frame(10);
    fx.save("fx_preview_portal");
    EXPECT_GT(engine::test::countNear(img, {0xb4, 0x9b, 0xff, 255}, 24), 200) << "the portal's swirl";
    EXPECT_GT(engine::test::countNear(img, {0x11, 0x12, 0x2a, 255}, 6), 2000) << "its dark centre";
}

TEST_F(PreviewTest, TheSkyFollowsTheCamerasBackgroundFade) {
    playTo(3);
    scrCamera* cam = scrCamera::instance();
    cam->coltimer = cam->coldur;  // skip the level's fade-in from black
    engine::Image settled = fx.frame(2);
    scrCamera::instance()->FlashBg(engine::Color{0, 1, 0, 1});
    engine::Image green = fx.frame(1);
    const engine::Image& back = fx.frame(64);
    for (Vec2 p : {Vec2{20, 20}, Vec2{1260, 700}}) {
        Rgba a = settled.at(int(p.x), int(p.y)), g = green.at(int(p.x), int(p.y)), b = back.at(int(p.x), int(p.y));
        EXPECT_GT(int(g.g), int(a.g) + 150) << "a special floor turns the sky green at once";
        EXPECT_NEAR(int(b.g), int(a.g), 4) << "and it fades back to the scheme's colour";
    }
}

TEST_F(PreviewTest, ACameraTurnAndADamageFlashCoverTheScene) {
    playTo(14);
    scrCamera::instance()->RotateSmooth(35);
    engine::Image before = fx.frame(40);
    scrFlash::OnDamage();
    const engine::Image& img = fx.frame(2);
    fx.save("fx_preview_damage");
    // Half-opaque red fading over the whole picture: every corner turns redder.
    for (Vec2 p : {Vec2{5, 5}, Vec2{1274, 5}, Vec2{5, 714}, Vec2{1274, 714}}) {
        Rgba a = before.at(int(p.x), int(p.y)), b = img.at(int(p.x), int(p.y));
        EXPECT_GT(int(b.r) - int(b.g), int(a.r) - int(a.g) + 12) << "corner " << p.x << "," << p.y << " is tinted red";
    }
}

TEST_F(PreviewTest, ADeathHidesThePlanetsAndBurstsTheExplosion) {
    Orbiter& orbit = playTo(20);
    const engine::Image& alive = fx.frame(15);
    Rgba redBody = rgba(PlanetPalette::Red().body);
    int before = engine::test::countNear(alive, redBody, 30, {540, 260, 200, 200});
    orbit.enabled = false;
    blue->getComponent<PlanetLook>()->Die();
    red->getComponent<PlanetLook>()->Die();
    const engine::Image& img = fx.frame(8);
    fx.save("fx_preview_death");
    EXPECT_GT(before, 400) << "the red disc stood in the middle";
    // The burst: bright particles around where the planet stood (screen centre).
    int bright = 0;
    for (int y = 260; y < 460; ++y)
        for (int x = 540; x < 740; ++x) {
            Rgba c = img.at(x, y);
            bright += (c.r > 200 && c.g > 120) ? 1 : 0;
        }
    EXPECT_GT(bright, 150) << "the explosion lights up around the planet";
    const engine::Image& later = fx.frame(82);  // the longest-lived particle lasts 1.3 s
    fx.save("fx_preview_after_death");
    const engine::Rect aroundPlanet{540, 260, 200, 200};
    EXPECT_LT(engine::test::countNear(later, redBody, 30, aroundPlanet), 20)
        << "once the burst has faded, no red disc is left";
}
