// The look through whole runs played by the headless host: what the controller and
// the planets ask of the camera, the texts, the floors, the failure bar, the flash
// and the planets' looks when presses land, miss and fail.
#include "core/play_harness.h"

#include "fx/PlanetLook.h"
#include "fx/PlayLook.h"
#include "fx/scrCamera.h"
#include "fx/scrFailBar.h"
#include "fx/scrFlash.h"
#include "fx/scrHitText.h"
#include "game/PlayHud.h"
#include "platform/render/ui_graphics.h"
#include "text/KrString.h"

using namespace playtest;

namespace {

int shownTexts(HitMargin m) {
    int n = 0;
    for (const scrHitText* t : scrHitTextPool::instance()->texts(m)) n += t->dead ? 0 : 1;
    return n;
}

/// Plays a short level into player control and waits for the failure bar to arm.
bool playUntilTheBarIsArmed(PlayHarness& h) {
    h.load(Level("RRRRRRRRRRRRRR", 100));
    if (!h.untilScheduled()) return false;
    if (!h.runUntil([&] { return h.ctrl().currentState == States::PlayerControl; }, 2000)) return false;
    h.frames(70);
    return true;
}

/// A press half a beat before the next floor: far outside the window.
void pressHalfABeatEarly(PlayHarness& h) { h.pressAtSongTime(h.chosen().IdealHitTime() - h.cond().crotchet / 2); }

}  // namespace

TEST(PlayLookRun, AutoplayLightsThePathShowsPerfectTextsAndTheCameraFollowsAndTurns) {
    PlayHarness h;
    scrController::autoplayFromCommandLine = true;
    LevelSceneData level = Level("RRRRRRRRRRRRRRRRRR", 120);
    level.floors.push_back({4, {}, 20.f, {}, {}, {}});  // landing on floor 4 turns the camera by 20°
    h.load(level);
    ASSERT_TRUE(h.untilScheduled());
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentSeqID >= 8; }));
    h.frames(5);

    EXPECT_GT(shownTexts(HitMargin::Perfect), 0) << "each autoplayed press shows Perfect";
    for (HitMargin m : {HitMargin::TooEarly, HitMargin::VeryEarly, HitMargin::VeryLate, HitMargin::TooLate})
        EXPECT_EQ(shownTexts(m), 0) << HitMarginName(m);

    PlayLook::TileColours colours = PlayLook::TileColoursFor(0);
    for (int k = 1; k <= 8; ++k) {
        EXPECT_TRUE(h.floor(k).topglow.visible) << "floor " << k << " passed: its line is lit";
        EXPECT_EQ(h.floor(k).topglow.color, colours.litLine) << "floor " << k;
    }
    EXPECT_FALSE(h.floor(12).topglow.visible) << "the path ahead is not lit";

    scrCamera* cam = scrCamera::instance();
    ASSERT_NE(cam, nullptr);
    engine::Vec2 pivot = h.chosen().gameObject().position();
    EXPECT_NEAR(cam->topos.x, pivot.x, 1e-4f) << "each hit aims the camera's glide at the new pivot";
    EXPECT_NEAR(cam->topos.y, pivot.y, 1e-4f);
    EXPECT_LT((cam->gameObject().position() - pivot).length(), 2.f)
        << "gliding two beats behind presses on every beat, it trails by less than two tiles";
    EXPECT_FLOAT_EQ(cam->torot, 20) << "the floor's camera turn reached the camera";
    EXPECT_GT(cam->gameObject().localRotation, 0);

    auto* red = h.ctrl().redPlanet->gameObject().getComponent<PlanetLook>();
    auto* blue = h.ctrl().bluePlanet->gameObject().getComponent<PlanetLook>();
    ASSERT_TRUE(red && blue);
    EXPECT_NE(red->chosen(), blue->chosen()) << "exactly one planet shows the pivot's ring";
    EXPECT_EQ(red->chosen(), h.ctrl().chosenplanet == h.ctrl().redPlanet);
}

TEST(PlayLookRun, ARejectedPressFillsTheBarAndFlashesRedAndAMissKillsBothPlanetsAndSaysSo) {
    PlayHarness h;
    ASSERT_TRUE(playUntilTheBarIsArmed(h));
    pressHalfABeatEarly(h);
    ASSERT_TRUE(h.runUntil([&] { return !h.ctrl().mistakesManager.hitMargins.empty(); }, 600));
    EXPECT_EQ(h.ctrl().mistakesManager.hitMargins.back(), HitMargin::TooEarly);
    EXPECT_EQ(shownTexts(HitMargin::TooEarly), 1);
    scrFailBar* bar = scrFailBar::instance();
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(bar->value, 0.4f) << "one rejected press fills the bar by half, less the drain";
    EXPECT_GT(scrFlash::CurrentColor().r, 0.3f);
    EXPECT_LT(scrFlash::CurrentColor().g, 0.1f) << "the damage flash is red";

    // No more presses: the late miss fails the run, and once the partner has spiralled
    // in both planets die.
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentState == States::Fail2; }));
    h.frames(2);
    auto* red = h.ctrl().redPlanet->gameObject().getComponent<PlanetLook>();
    auto* blue = h.ctrl().bluePlanet->gameObject().getComponent<PlanetLook>();
    EXPECT_TRUE(red->dead());
    EXPECT_TRUE(blue->dead());
    // And the screen says why: the planets simply vanishing tells a newcomer nothing.
    scrCountdown* countdown = FindCountdown(*h.engine().activeScene());
    ASSERT_TRUE(countdown && countdown->text);
    EXPECT_EQ(countdown->text->text, KrString::Get("status.missed"));
}

TEST(PlayLookRun, WithTheFlashSwitchOffARejectedPressStillDamagesAndMovesTheFadeButShowsNoRed) {
    PlayHarness h;
    ASSERT_TRUE(playUntilTheBarIsArmed(h));
    GCS::d_flash = false;
    // A slow fade towards black, as a floor effect starts one (it acts with the switch off).
    scrFlash::FlashReverse(engine::Color::black(), 40);
    h.frames(1);
    const float timerBefore = scrFlash::colortimer;
    pressHalfABeatEarly(h);
    ASSERT_TRUE(h.runUntil([&] { return !h.ctrl().mistakesManager.hitMargins.empty(); }, 600));
    EXPECT_EQ(h.ctrl().mistakesManager.hitMargins.back(), HitMargin::TooEarly);
    EXPECT_GT(scrFailBar::instance()->value, 0.4f) << "the rejected press damages as always";
    EXPECT_GT(scrFlash::colortimer, timerBefore + scrFlash::colorduration * 0.4f)
        << "the damage jumped the fade in progress half way";
    EXPECT_LT(scrFlash::CurrentColor().r, 1e-6f) << "but no red flash shows";
}
