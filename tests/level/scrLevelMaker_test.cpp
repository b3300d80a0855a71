/*
 * Checks how a path string becomes a chain of floors with places, angles, timing, modifiers and
 * sprites. The first floor is there even for an empty path; a direction character adds one more,
 * and modifiers behind it act on the floor just added. Headings give the entry and exit angles,
 * and the sweep between these, with tempo and speed, gives angle lengths and entry times. Game
 * state that is read while the chain is laid, such as maxlevel or isbigtiles, must be set before
 * the build.
 */
#include "LevelFixture.h"
#include "base/scrMisc.h"

#include <cmath>
#include <set>

namespace {

constexpr double kPi = 3.1415927410125732;  // single-precision π widened
constexpr double kEps = 1e-5;

}  // namespace

using LevelMaker = LevelFixture;

TEST_F(LevelMaker, StraightPathAtOneHundredBpm) {
    const auto& floors = build("RRRR", 100);
    ASSERT_EQ(floors.size(), 5u);
    // At 100 bpm a half turn takes 60 / 100 = 0.6 s. The first floor has a lead-in of 3π before
    // its own sweep of π, so floor 1 is entered after 4 × 0.6 = 2.4 s and each later one 0.6 s
    // after the last. The final floor has no next one to reach, so its length is 0.
    const double entryTimes[] = {0, 2.4, 3.0, 3.6, 4.2};
    const double angleLengths[] = {4 * kPi, kPi, kPi, kPi, 0};
    for (size_t k = 0; k < 5; ++k) {
        const scrFloor& f = *floors[k];
        SCOPED_TRACE("floor " + std::to_string(k));
        EXPECT_EQ(f.seqID, int(k));
        EXPECT_NEAR(f.gameObject().position().x, double(k), kEps);
        EXPECT_NEAR(f.gameObject().position().y, 0, kEps);
        EXPECT_NEAR(f.entryangle, 3 * kPi / 2, kEps);
        EXPECT_NEAR(f.exitangle, k < 4 ? kPi / 2 : 5 * kPi / 2, kEps) << "the last floor points on, unreduced";
        EXPECT_NEAR(f.angleLength, angleLengths[k], kEps);
        EXPECT_NEAR(f.entryTime, entryTimes[k], kEps);
        EXPECT_EQ(f.nextfloor, k < 4 ? floors[k + 1] : nullptr);
        EXPECT_FALSE(f.isCCW);
        EXPECT_EQ(f.speed, 1.f);
    }
    EXPECT_EQ(floors[0]->direction, u'S');
    EXPECT_TRUE(floors[0]->hasLit) << "the first floor starts lit";
    EXPECT_FALSE(floors[1]->hasLit);
    EXPECT_EQ(floors[1]->gameObject().name, "FloorR");
    EXPECT_EQ(floors[4]->entryTimePitchAdj, floors[4]->entryTime);
}

TEST_F(LevelMaker, TwirlMakesTheFloorAndTheRestCounterClockwise) {
    // The slash acts on the floor laid by the U before it, floor 2.
    const auto& floors = build("RU/R", 120);
    ASSERT_EQ(floors.size(), 4u);
    const scrFloor& f2 = *floors[2];
    EXPECT_EQ(f2.gameObject().name, "FloorU");
    EXPECT_NEAR(f2.gameObject().position().x, 1, kEps);
    EXPECT_NEAR(f2.gameObject().position().y, 1, kEps);
    EXPECT_NEAR(f2.entryangle, kPi, kEps);
    EXPECT_NEAR(f2.exitangle, kPi / 2, kEps);
    EXPECT_TRUE(f2.changeDir);
    EXPECT_EQ(f2.floorIcon, FloorIcon::Swirl);
    EXPECT_FALSE(floors[1]->isCCW);
    EXPECT_TRUE(f2.isCCW) << "the flip applies to the floor that carries it";
    EXPECT_TRUE(floors[3]->isCCW);
    EXPECT_NEAR(f2.angleLength, kPi / 2, kEps) << "clockwise it would be 3π/2";
    EXPECT_NEAR(floors[3]->exitangle, 5 * kPi / 2, kEps);
    // At 120 bpm π takes 0.5 s: the first 4π give 2.0, then the quarter turns on floors 1 and 2
    // add 0.25 each. Swept clockwise, floor 2 would add 0.75 and floor 3 would be entered at 3.0.
    const double times[] = {0, 2.0, 2.25, 2.5};
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(floors[k]->entryTime, times[k], kEps) << k;
    // Pitch 2 halves the real-time entries.
    build("RU/R", 120, 2);
    EXPECT_NEAR(floorAt(3).entryTimePitchAdj, 1.25, kEps);
}

TEST_F(LevelMaker, AbsoluteHeadingsPlaceTheNextFloorWhereTheLetterPoints) {
    // Where the new floor appears, one tile from the first (x right, y up).
    const double h = 0.5, s2 = std::sqrt(0.5), s3 = std::sqrt(0.75);
    struct Case {
        char c;
        double x, y;
        const char* name;
    };
    const Case cases[] = {
        {'U', 0, 1, "FloorU"},      {'T', h, s3, "Floor"},     {'E', s2, s2, "Floor"},   {'R', 1, 0, "FloorR"},
        {'C', s2, -s2, "Floor"},    {'B', h, -s3, "Floor"},    {'D', 0, -1, "FloorD"},   {'F', -h, -s3, "Floor"},
        {'Z', -s2, -s2, "Floor"},   {'L', -1, 0, "FloorL"},    {'Q', -s2, s2, "Floor"},  {'G', -h, s3, "Floor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.c));
        build(std::string(1, c.c));
        const engine::Vec2 p = floorAt(1).gameObject().position();
        EXPECT_NEAR(p.x, c.x, kEps);
        EXPECT_NEAR(p.y, c.y, kEps);
        // The planet leaves the first floor towards the new one (angles run clockwise
        // from up) and comes in on the new one from the first.
        EXPECT_NEAR(std::sin(floorAt(0).exitangle), c.x, kEps);
        EXPECT_NEAR(std::cos(floorAt(0).exitangle), c.y, kEps);
        EXPECT_NEAR(std::sin(floorAt(1).entryangle), -c.x, kEps);
        EXPECT_NEAR(std::cos(floorAt(1).entryangle), -c.y, kEps);
        // The entry angle is the heading plus half a turn, brought back below 2π: L heads 270° and
        // enters at 450 - 360 = 90°.
        EXPECT_GE(floorAt(1).entryangle, 0);
        EXPECT_LT(floorAt(1).entryangle, 2 * kPi);
        // The editor's compass (counter-clockwise from right) points where the floor is.
        const double compass = scrLevelMaker::GetAngleFromFloorCharDirection(char16_t(c.c)) * kPi / 180;
        EXPECT_NEAR(std::cos(compass), c.x, kEps);
        EXPECT_NEAR(std::sin(compass), c.y, kEps);
        EXPECT_EQ(floorAt(1).gameObject().name, c.name);
        EXPECT_EQ(floorAt(1).direction, char16_t(c.c));
    }
    // 0 is also the true answer for R, so the result alone cannot tell R from a character without
    // a fixed direction.
    for (char16_t c : {u'h', u'j', u't', u'y', u'S', u'5'}) EXPECT_EQ(scrLevelMaker::GetAngleFromFloorCharDirection(c), 0.f);
}

TEST_F(LevelMaker, RelativeHeadingsFollowThePreviousEntryAndTheRotation) {
    // After "R" the previous floor's entry angle is 270°.
    struct Case {
        const char* path;
        int degrees;  // heading of the last step
    };
    // h adds 120° to the previous entry angle, j 240°, t 60° and y 300°: Rh is 270 + 120 = 390, or
    // 30. After a twirl t and y are subtracted, so R/t is 270 - 60 = 210 and R/y is 270 - 300 =
    // -30, or 330.
    const Case cases[] = {
        {"Rh", 30}, {"Rj", 150}, {"Rt", 330}, {"Ry", 210},
        {"R/t", 210}, {"R/y", 330},      // counter-clockwise turns t and y the other way
        {"R/h", 30}, {"R/j", 150},       // h and j ignore the rotation
        {"Rhh", 330},                    // entry after h is 210°, + 120°
        {"M", 0},                        // a first character that is no direction: heading up
    };
    for (const Case& c : cases) {
        build(c.path);
        const scrFloor& last = floorAt(maker->listFloors.size() - 1);
        const scrFloor& before = floorAt(maker->listFloors.size() - 2);
        // The heading of a step is the exit angle of the floor it leaves, hence the last floor but
        // one.
        EXPECT_NEAR(before.exitangle, c.degrees * kPi / 180, kEps) << c.path;
        EXPECT_EQ(last.gameObject().name, "Floor") << c.path;
    }
}

TEST_F(LevelMaker, EveryUTurnSweepsNothing) {
    const char pairs[][3] = {"UD", "DU", "LR", "RL", "TF", "FT", "EZ", "ZE", "CQ", "QC", "BG", "GB"};
    for (const char* pair : pairs) {
        for (const char* twirl : {"", "/"}) {
            // The slash lands on floor 1, where the path turns back, so each pair is tried in both
            // rotations.
            std::string path = std::string(1, pair[0]) + twirl + pair[1];
            SCOPED_TRACE(path);
            build(path, 100);
            ASSERT_EQ(maker->listFloors.size(), 3u);
            // Entry and exit point the same way, but rounding could leave them a hair apart, and a
            // hair below zero would wrap to almost a full turn, 1.2 s at 100 bpm. These checks are
            // therefore exact and not within kEps.
            EXPECT_EQ(scrLevelMaker::Sweep(floorAt(1)), 0.f);
            EXPECT_EQ(floorAt(1).angleLength, 0.0);
            EXPECT_EQ(floorAt(2).entryTime, floorAt(1).entryTime) << "no extra turn";
        }
    }
    // A U-turn on the first floor leaves only the lead-in.
    build("L", 100);
    EXPECT_NEAR(floorAt(0).angleLength, 3 * kPi, kEps);
    EXPECT_NEAR(floorAt(1).entryTime, 1.8, kEps);
}

TEST_F(LevelMaker, SpeedIconAndTwirlModifiers) {
    // Floor 1 carries S and X, floor 2 M, floor 3 N and >, floor 4 < and floor 5 two slashes. M
    // gives speed 2 although the floor before runs at 0.5, so it sets the speed and does not
    // multiply it.
    build("RSXRMRN>R<R//R");
    EXPECT_EQ(floorAt(1).speed, 0.5f) << "the last speed modifier wins";
    EXPECT_EQ(floorAt(2).speed, 2.f);
    EXPECT_EQ(floorAt(3).speed, 4.f);
    EXPECT_EQ(floorAt(3).floorIcon, FloorIcon::Rabbit);
    EXPECT_EQ(floorAt(3).sfxnum, 0);
    EXPECT_TRUE(floorAt(3).isspecial);
    EXPECT_EQ(floorAt(3).iconsprite.sprite, kFloorIconSprites.sprIconRabbit) << "shown at once";
    EXPECT_EQ(floorAt(4).floorIcon, FloorIcon::Snail);
    EXPECT_EQ(floorAt(4).sfxnum, 1);
    // changeDir records that a twirl is there, while isCCW holds the rotation after both.
    EXPECT_EQ(floorAt(5).changeDir, true);
    EXPECT_FALSE(floorAt(5).isCCW) << "two twirls cancel";
    EXPECT_EQ(floorAt(1).sfxnum, -1);
    // A floor's own speed scales the arc that starts on it.
    build("RRMR", 100);
    EXPECT_NEAR(floorAt(3).entryTime - floorAt(2).entryTime, 0.3, kEps);
}

TEST_F(LevelMaker, PortalDigits) {
    GCS::maxlevel = 40;
    // With gameworld on, the last floor would become the end portal with number -1 and hide what
    // the digit did.
    LevelHost::current().gameworld = false;
    struct Case {
        const char* path;
        size_t floor;
        bool portal;
        int level;
    };
    // The character after H is not read as a portal digit, so RRH5 gets none and RRH55 takes its
    // second 5. Digits are not level numbers: 1 leads to 0, 5 to 24 and 7 to 34, all within
    // maxlevel 40, so SetToPortal does not refuse them.
    const Case cases[] = {
        {"RR5", 2, true, 24},   {"RR1", 2, true, 0},   {"RR7", 2, true, 34},
        {"R5R", 1, false, 999},  // the string's second character is never a portal
        {"RRH5", 2, false, 999}, {"RRH55", 2, true, 24},
        {"RR9", 2, true, -2},   {"RR*", 2, false, 999},  // bonus not unlocked
        {"RR8", 2, false, 999}, {"RR0", 2, false, 999},   // no such world
    };
    for (const Case& c : cases) {
        build(c.path);
        EXPECT_EQ(floorAt(c.floor).isportal, c.portal) << c.path;
        EXPECT_EQ(floorAt(c.floor).levelnumber, c.level) << c.path;
    }
    // The capture starts after the loop, whose own warnings for 8 and 0 would otherwise be counted
    // too.
    engine::log::Capture capture;
    build("RR8R0");
    EXPECT_EQ(capture.count(engine::LogLevel::Warning, "names no world"), 2);

    // The digit 5 asks for level 24, which is now above maxlevel.
    GCS::maxlevel = 10;
    build("RR5");
    EXPECT_FALSE(floorAt(2).isportal) << "world 5 not reached yet";
    LevelHost::current().prefInt = [](std::string_view key, int) { return key == "isBonusUnlocked" ? 1 : 0; };
    build("RR*");
    EXPECT_EQ(floorAt(2).levelnumber, -3);
}

TEST_F(LevelMaker, TheLastFloorOfALevelIsTheEndPortal) {
    build("RRR");
    EXPECT_TRUE(floorAt(3).isportal);
    EXPECT_EQ(floorAt(3).levelnumber, -1);
    EXPECT_FALSE(floorAt(2).isportal);
    LevelHost::current().gameworld = false;
    build("RRR");
    EXPECT_FALSE(floorAt(3).isportal);
}

TEST_F(LevelMaker, EmptyPathLeavesTheFirstFloorAlone) {
    build("");
    ASSERT_EQ(maker->listFloors.size(), 1u);
    EXPECT_EQ(floorAt(0).entryTime, 0.f);
    EXPECT_NEAR(floorAt(0).entryangle, 3 * kPi / 2, kEps);
    EXPECT_NEAR(floorAt(0).exitangle, 5 * kPi / 2, kEps);
    // A lone floor counts as the first and not as the last: it keeps the lead-in of 3π plus a
    // sweep of π, where the end of a longer chain has length 0.
    EXPECT_NEAR(floorAt(0).angleLength, 4 * kPi, kEps);
}

TEST_F(LevelMaker, BigTilesStepOneAndAHalf) {
    LevelHost::current().isbigtiles = true;
    build("RU>");
    EXPECT_NEAR(floorAt(2).gameObject().position().x, 1.5, kEps);
    EXPECT_NEAR(floorAt(2).gameObject().position().y, 1.5, kEps);
    EXPECT_EQ(floorAt(2).iconsprite.rotation, 180.f);
}

TEST_F(LevelMaker, BendSpritesAlternateAndFewSpritesDoNotHang) {
    scrMisc::SetRandomSeed(7);
    auto& set = maker->gameObject().addComponent<scrLevelMaker2>();
    build("RRRRRRRRRRRRRRRRRRRR");
    EXPECT_TRUE(floorAt(5).sprBend.empty()) << "no sprites: nothing to pick";
    set.arrBend = {"bend0"};
    set.arrStraight = {"straight0"};
    // Drawing until the index differs from the previous floor's would never end with a single
    // sprite, so a list of one must escape that rule.
    build("RRRR");
    EXPECT_EQ(floorAt(3).sprBend, "bend0") << "one sprite is reused";
    set.arrBend = {"b0", "b1", "b2"};
    set.arrStraight = {"s0", "s1", "s2"};
    set.tilecolor = engine::Color(0.5f, 0.25f, 1, 1);
    build("RRRRRRRRRRRRRRRRRRRRRRRRRRRRRR");
    const auto& floors = maker->listFloors;
    // The draw starts as if index 0 had come just before, so floor 0 gets b1 or b2.
    EXPECT_NE(floors[0]->sprBend, "b0") << "the first floor never takes index 0";
    for (size_t k = 1; k < floors.size(); ++k) {
        EXPECT_NE(floors[k]->sprBend, floors[k - 1]->sprBend) << k;
        EXPECT_EQ(floors[k]->sprStraight.back(), floors[k]->sprBend.back()) << "same index in both lists";
    }
    EXPECT_EQ(floors[4]->floorsprite.color, set.tilecolor);
    size_t n = floors.size();
    // The base order counts down from n on the first floor to 1 on the last. The tile adds 100 and
    // the top glow 102, so with 31 floors these two checks expect 131 and 103.
    EXPECT_EQ(floors[0]->floorsprite.sortingOrder, int(n) + 100) << "earlier floors drawn over later ones";
    EXPECT_EQ(floors[n - 1]->topglow.sortingOrder, 1 + 102);
}

TEST_F(LevelMaker, RebuildReplacesTheChainAtOnce) {
    build("RRRR");
    engine::GameObject* container = scene.find("Floor Container");
    ASSERT_NE(container, nullptr);
    engine::GameObject& keepsake = scene.createObject("Decoration", container);
    build("UU");
    // This runs before flushDestroyed, so destroyed floors must be missing from searches even
    // while their removal is pending. The three left are the first floor and the two laid by UU.
    EXPECT_EQ(scene.findComponents<scrFloor>().size(), 3u) << "old floors are gone from the scene at once";
    EXPECT_EQ(keepsake.parent(), scene.find("Floor Container")) << "other children stay in the container";
    EXPECT_FALSE(keepsake.destroyed());
    scene.flushDestroyed();
    EXPECT_EQ(scene.findAllWithTag("none").size(), 0u);
    size_t containers = 0;
    for (auto& o : scene.objects()) containers += o->name == "Floor Container";
    // A rebuild uses the container again; a second one of that name would make scene.find
    // ambiguous.
    EXPECT_EQ(containers, 1u);
    EXPECT_EQ(floorAt(2).gameObject().parent(), scene.find("Floor Container"));
}

TEST_F(LevelMaker, FixListFloorsSortsTheSceneFloorsBySeqId) {
    for (int id : {3, 0, 2, 1}) scene.createObject("Floor").addComponent<scrFloor>().seqID = id;
    maker->FixListFloors();
    ASSERT_EQ(maker->listFloors.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(maker->listFloors[size_t(k)]->seqID, k);
    // lm2 is followed without a check although this test adds no scrLevelMaker2, so the maker must
    // have one by now. Its clone must hold the same floors in the same order.
    EXPECT_EQ(maker->lm2->listFloorClone, maker->listFloors);
}

TEST_F(LevelMaker, CopyPropertiesHandsTheSceneSettingsOn) {
    maker->sceneBpm = 150;
    maker->scenePitch = 1.25f;
    maker->sceneVolume = 0.5f;
    maker->addoffset = 0.1f;
    maker->caption = "Level";
    // The big-tile flag sits on another component of the same object, so CopyProperties has to
    // gather from both.
    maker->gameObject().addComponent<scrLevelMaker2>().BigTiles = true;
    maker->CopyProperties();
    const LevelHost& h = LevelHost::current();
    EXPECT_EQ(h.conductorBpm, 150.f);
    EXPECT_EQ(h.songPitch, 1.25f);
    EXPECT_EQ(h.songVolume, 0.5f);
    EXPECT_EQ(h.conductorAddOffset, 0.1f);
    EXPECT_TRUE(h.isbigtiles);
    EXPECT_EQ(h.caption, "Level");
}

// A chain laid again in place after an edit is the chain a fresh build makes: every
// floor's place, angles, rotation, speed, icon, portal and link, whatever the edit
// (insertions, deletions, at the start, in the middle, at the end, past modifiers).
TEST_F(LevelMaker, AChainLaidAgainFromTheFirstChangedFloorIsTheFreshChain) {
    GCS::maxlevel = 10;  // portal digits need a world the player may reach
    LevelHost::current().gameworld = true;  // the last floor is a portal
    // firstChanged is a floor number, and the nth direction lays floor n: RRRU differs from RRRR
    // at its fourth letter, so 4. A floor before the first difference will do as well, as in the
    // last row, where floor 3 is an R on both sides.
    struct Edit {
        const char* before;
        const char* after;
        size_t firstChanged;
    } edits[] = {
        {"RRRRRRRR", "RRRURRRRR", 4},     // a floor inserted in the middle
        {"RRRURRRRR", "RRRRRRRR", 4},     // ... and taken out again
        {"RRRR", "RRRRU", 5},             // grown at the end: the old end is a portal no more
        {"RRRRU", "RRRR", 5},             // shortened: the new end becomes the portal
        {"RRRR", "URRRR", 1},             // a floor before all the others
        {"RU/RRX>RRD", "RU/RERX>RRD", 4},   // past a twirl, a speed and an icon
        {"RU/RRX>RRD", "RU/RRRD", 4},       // a floor with its modifiers goes
        {"RRQ/RR", "RRQRR", 3},            // a twirl taken off its floor
        {"RRRRRRRR", "RR", 3},             // most of the path gone at once
        {"RhRjRtRy", "RhRRjRtRy", 3},       // relative directions depend on the floor before
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(std::string(e.before) + " -> " + e.after);
        // The reference chain gets a scene of its own, so its floors and container do not mix with
        // the maker's. GCS and LevelHost are shared, so portals are decided under the same
        // conditions in both.
        engine::Scene freshScene("fresh");
        scrLevelMaker& fresh = freshScene.createObject("LevelMaker").addComponent<scrLevelMaker>();
        fresh.leveldata = e.after;
        fresh.MakeLevel();

        build(e.before);
        std::vector<scrFloor*> old = maker->listFloors;
        maker->leveldata = e.after;
        maker->RemakeFrom(e.firstChanged);
        // The replaced floors are flushed before the comparison, so the new chain has to stand
        // without them.
        scene.flushDestroyed();
        const auto& got = maker->listFloors;
        ASSERT_EQ(got.size(), fresh.listFloors.size());
        // The floor right before the change is left out, because its exit angle depends on the one
        // that follows. With firstChanged 4, floors 0 to 2 must be the same objects. The old
        // pointers are only compared, never followed, since some of those floors are gone.
        for (size_t k = 0; k + 1 < std::min(e.firstChanged, old.size()); ++k)
            EXPECT_EQ(got[k], old[k]) << "floor " << k << " before the change keeps its object";
        for (size_t k = 0; k < got.size(); ++k) {
            SCOPED_TRACE("floor " + std::to_string(k));
            const scrFloor& a = *got[k];
            const scrFloor& b = *fresh.listFloors[k];
            EXPECT_EQ(a.seqID, b.seqID);
            EXPECT_EQ(a.direction, b.direction);
            EXPECT_NEAR(a.gameObject().position().x, b.gameObject().position().x, kEps);
            EXPECT_NEAR(a.gameObject().position().y, b.gameObject().position().y, kEps);
            EXPECT_NEAR(a.entryangle, b.entryangle, kEps);
            EXPECT_NEAR(a.exitangle, b.exitangle, kEps);
            EXPECT_EQ(a.isCCW, b.isCCW);
            EXPECT_EQ(a.changeDir, b.changeDir);
            EXPECT_EQ(a.speed, b.speed);
            EXPECT_EQ(a.floorIcon, b.floorIcon);
            EXPECT_EQ(a.iconsprite.sprite, b.iconsprite.sprite);
            EXPECT_EQ(a.isportal, b.isportal);
            EXPECT_EQ(a.levelnumber, b.levelnumber);
            // The order depends on the chain's length, so kept floors need a new one too: from
            // RRRR to RRRRU floor 0 goes from 105 to 106.
            EXPECT_EQ(a.floorsprite.sortingOrder, b.floorsprite.sortingOrder);
            EXPECT_EQ(a.gameObject().name, b.gameObject().name);
            // The chains hold different objects, so between them only the presence of a link can
            // be compared; where it leads is checked within got.
            EXPECT_EQ(a.nextfloor == nullptr, b.nextfloor == nullptr);
            if (k + 1 < got.size()) {
                EXPECT_EQ(a.nextfloor, got[k + 1]);
            }
        }
    }
}
