// The orbit follows the song position; a press moves the orbit to the next floor and
// advances lastHit by the ideal time, whatever the press's own error.
#include "play_harness.h"

#include "core/HitWindow.h"
#include "base/scrMisc.h"
#include "platform/physics2d.h"

#include <cmath>

using namespace playtest;

namespace {
constexpr double kPi = double(scrMisc::PI);
}

TEST(PlanetOrbit, AngleFollowsTheSongPositionAtTheTempo) {
    PlayHarness h;
    h.load(Level("RRRRRRRR", 120));
    scrPlanet& p = h.chosen();
    // At 120 bpm a beat is 0.5 s and the partner turns half a turn per beat.
    p.snappedLastAngle = kPi / 2;
    h.cond().lastHit = 0;
    EXPECT_NEAR(p.AngleAtSongTime(0.25), kPi, 1e-9);
    EXPECT_NEAR(p.AngleAtSongTime(0.5), 3 * kPi / 2, 1e-9);
    h.ctrl().isCW = false;
    EXPECT_NEAR(p.AngleAtSongTime(0.5), -kPi / 2, 1e-9);
    h.ctrl().speed = 2;
    EXPECT_NEAR(p.AngleAtSongTime(0.25), -kPi / 2, 1e-9);
}

TEST(PlanetOrbit, ThePartnerIsPlacedOnTheOrbitEveryFrame) {
    PlayHarness h;
    h.load(Level("RRRRRRRR", 100));
    ASSERT_TRUE(h.untilScheduled());
    h.frames(30);
    scrPlanet& p = h.chosen();
    engine::Vec2 d = p.other->gameObject().position() - p.gameObject().position();
    EXPECT_NEAR(d.x, std::sin(p.angle) * p.cosmeticRadius, 1e-4);
    EXPECT_NEAR(d.y, std::cos(p.angle) * p.cosmeticRadius, 1e-4);
    EXPECT_NEAR(p.angle, p.AngleAtSongTime(h.songPos()), 1e-9);
}

TEST(PlanetOrbit, APressOnTheIdealAngleLandsExactly) {
    PlayHarness h;
    h.load(Level("RRRRRRRR", 100));
    ASSERT_TRUE(h.untilScheduled());
    scrPlanet& first = h.chosen();
    scrFloor& floor0 = h.floor(0);
    const double target = first.targetExitAngle;
    EXPECT_NEAR(target, kPi / 2 + floor0.angleLength, 1e-12);
    const double ideal = first.IdealHitTime();
    h.pressAtSongTime(ideal);
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentSeqID == 1; }, 600));

    scrPlanet& next = h.chosen();
    EXPECT_NE(&next, &first);
    EXPECT_EQ(next.currfloor, &h.floor(1));
    EXPECT_NEAR(next.snappedLastAngle, scrMisc::mod(float(target) + scrMisc::PI, scrMisc::TWO_PI), 1e-6);
    EXPECT_NEAR(h.cond().lastHit, floor0.angleLength / kPi * h.cond().crotchet, 1e-6);
    EXPECT_EQ(first.lastHitMargin, HitMargin::Perfect);
    EXPECT_NEAR(first.lastErrorDegrees, 0, 1e-3);
    // The partner stands one tile step from the old pivot, in the exit direction.
    engine::Vec2 step = next.gameObject().position() - first.gameObject().position();
    EXPECT_NEAR(step.x, std::sin(float(target)), 1e-5);
    EXPECT_NEAR(step.y, std::cos(float(target)), 1e-5);
}

TEST(PlanetOrbit, AnEarlyPressLeavesLastHitOnTheIdealTime) {
    PlayHarness h;
    h.load(Level("RRRRRRRR", 100));
    ASSERT_TRUE(h.untilScheduled());
    const double ideal = h.chosen().IdealHitTime();
    h.pressAtSongTime(ideal - 0.005);
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentSeqID == 1; }, 600));
    scrPlanet& next = h.chosen();
    EXPECT_NEAR(h.cond().lastHit, ideal, 1e-6);
    // Right at the press the new partner stands 5 ms of orbit behind its start.
    const double behind = 0.005 * kPi * h.ctrl().speed / h.cond().crotchet;
    EXPECT_NEAR(next.AngleAtSongTime(ideal - 0.005), next.snappedLastAngle - behind, 1e-6);
}

TEST(PlanetOrbit, LandingOnAFastTwirlFloorTurnsTheOtherWayTwiceAsFast) {
    PlayHarness h;
    // Floor 2 doubles the speed and twirls.
    h.load(Level("RRM/RRRRR", 100));
    ASSERT_TRUE(h.untilScheduled());
    ASSERT_EQ(h.floor(2).speed, 2.f);
    ASSERT_TRUE(h.floor(2).isCCW);
    for (int k = 0; k < 2; ++k) {
        double t = h.chosen().IdealHitTime();
        h.pressAtSongTime(t);
        ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentSeqID == k + 1; }, 600));
    }
    EXPECT_FALSE(h.ctrl().isCW);
    EXPECT_EQ(h.ctrl().speed, 2.0);
    scrPlanet& p = h.chosen();
    const double t0 = h.cond().lastHit;
    // Counter-clockwise at twice the rate: a quarter beat turns half a turn back.
    EXPECT_NEAR(p.AngleAtSongTime(t0 + h.cond().crotchet / 4) - p.snappedLastAngle, -kPi / 2, 1e-9);
    // The next lastHit step uses speed 2.
    const double before = h.cond().lastHit;
    const double arc = h.floor(2).angleLength;
    h.pressAtSongTime(p.IdealHitTime());
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentSeqID == 3; }, 600));
    EXPECT_NEAR(h.cond().lastHit - before, arc / kPi * h.cond().crotchet / 2, 1e-6);
}

TEST(PlanetOrbit, WithoutAFirstFloorPressesAndAutoplayDoNothing) {
    PlayHarness h;
    engine::log::Capture log;
    h.load(Level("RRRR", 100));
    // The first floor moves away from the origin: the set-up finds nothing there.
    h.floor(0).gameObject().setPosition({50, 50});
    scrPlanet& p = h.chosen();
    p.currfloor = nullptr;
    p.FirstFloorAngleSetup();
    EXPECT_EQ(p.currfloor, nullptr);
    EXPECT_GE(log.count(engine::LogLevel::Warning, "No first floor"), 1);
    EXPECT_FALSE(p.AutoShouldHitNow());
    EXPECT_EQ(p.SwitchChosen(), &p);
    EXPECT_TRUE(h.ctrl().mistakesManager.hitMargins.empty());
    KrC::setAutoPlay(true);
    h.frames(300);  // autoplay must not read through the missing floor
    EXPECT_EQ(h.ctrl().currentSeqID, 0);
}

// Roaming: a press lands on the landable floor nearest the orbiting planet within one
// tile of it, in any direction, on big and small tiles; the partner stands on that floor.
TEST(PlanetOrbit, FreeRoamLandsOnTheNearestLandableFloorInEveryDirection) {
    for (const bool big : {true, false}) {
        PlayHarness h;
        LevelSceneData d = Level("RRRR", 100);
        d.controller.gameworld = false;
        d.controller.isbigtiles = big;
        h.load(d);
        h.frames(2);
        scrPlanet& p = h.chosen();
        const float tile = big ? 1.5f : 1.f;
        engine::Scene& s = *h.engine().activeScene();
        // The path's own floors would compete: move them far away.
        for (scrFloor* f : h.maker().listFloors)
            if (f != p.currfloor) f->gameObject().setPosition({500, 500});
        const engine::Vec2 pivot{40, 40};
        p.gameObject().setPosition(pivot);
        auto make = [&](engine::Vec2 at, bool landable) -> scrFloor& {
            engine::GameObject& o = s.createObject("Roam floor");
            o.setPosition(at);
            auto& f = o.addComponent<scrFloor>();
            f.isLandable = landable;
            return f;
        };
        // Eight neighbours on the grid (the diagonals √2 tiles away) and two at 30° and 60°.
        struct Spot { double degrees; float distance; };
        const Spot spots[] = {{0, 1}, {45, 1.41421356f}, {90, 1}, {135, 1.41421356f}, {180, 1},
                              {225, 1.41421356f}, {270, 1}, {315, 1.41421356f}};
        std::vector<std::pair<double, scrFloor*>> floors;
        for (const Spot& sp : spots) {
            const double a = sp.degrees * kPi / 180;
            floors.push_back({a, &make(pivot + engine::Vec2{float(std::sin(a)), float(std::cos(a))} * sp.distance * tile, true)});
        }
        for (const auto& [a, f] : floors) {
            p.angle = a + 0.15;  // the orbiting planet a little past the floor
            EXPECT_EQ(p.FreeRoamTarget(), f) << (big ? "big " : "small ") << a * 180 / kPi << "°";
        }
        // Off the grid: floors at 30° and 60° on a second pivot.
        const engine::Vec2 pivot2{80, 80};
        p.gameObject().setPosition(pivot2);
        scrFloor& at30 = make(pivot2 + engine::Vec2{std::sin(0.5236f), std::cos(0.5236f)} * tile, true);
        scrFloor& at60 = make(pivot2 + engine::Vec2{std::sin(1.0472f), std::cos(1.0472f)} * tile, true);
        p.angle = 0.5236 - 0.05;
        EXPECT_EQ(p.FreeRoamTarget(), &at30);
        p.angle = 1.0472 + 0.05;
        EXPECT_EQ(p.FreeRoamTarget(), &at60);
        // Nothing within a tile of the orbiting planet: no target, and a press does not move.
        p.angle = kPi;
        EXPECT_EQ(p.FreeRoamTarget(), nullptr);
        EXPECT_EQ(p.SwitchChosen(), &p);
        // A floor that is not landable is passed over for the landable one beside it.
        p.gameObject().setPosition(pivot);
        floors[0].second->isLandable = false;
        p.angle = 0.2;
        EXPECT_EQ(p.FreeRoamTarget(), floors[1].second);
        floors[0].second->isLandable = true;
        // The press lands on the target: the partner stands on it and is chosen.
        p.angle = kPi / 4;
        scrPlanet* after = p.SwitchChosen();
        ASSERT_EQ(after, p.other);
        EXPECT_EQ(after->currfloor, floors[1].second);
        EXPECT_NEAR((after->gameObject().position() - floors[1].second->gameObject().position()).length(), 0, 1e-4);
        EXPECT_TRUE(h.ctrl().mistakesManager.hitMargins.empty()) << "outside a game world nothing is tallied";
    }
}
