/*
 * Checks how tempo and twirl events are folded into the speed, rotation and icon of the floors. A
 * test builds a chain from a path, puts events into a document and applies the fold, which writes
 * to the floors the maker holds; these are then read back. A floor's speed is the event's tempo
 * divided by the document's, 160 unless a test changes it. The fold remembers what it last worked
 * on, so a second call does work only if it notices a change.
 */
#include "EventFixture.h"
#include "LevelFixture.h"
#include "level/EventsToFloors.h"

#include <random>

using namespace Vorlo;

namespace {

// LevelFixture brings the scene and the maker but no event definitions, so this class installs the
// registry itself.
class FoldEvents : public LevelFixture {
protected:
    FoldEvents() {
        auto r = std::make_shared<EventRegistry>();
        EXPECT_TRUE(r->LoadEditorProperties(readTestFile("test_editor_properties.json")));
        registry = r;
        EventRegistry::setShared(r);
        doc.bpm = 160;
    }
    ~FoldEvents() override { EventRegistry::setShared(nullptr); }
    void speed(int floor, float bpm) {
        LevelEvent e(floor, LevelEventType::SetSpeed);
        *e.get("beatsPerMinute") = bpm;
        doc.levelEvents.push_back(e);
    }
    void twirl(int floor) { doc.levelEvents.emplace_back(floor, LevelEventType::Twirl); }

    std::shared_ptr<const EventRegistry> registry;
    LevelData doc;
    EventsToFloors fold;
};

}  // namespace

TEST_F(FoldEvents, SpeedsAreAbsoluteTemposThatCarryOn) {
    build("RRRRRRRRRRRR");
    // The event for floor 9 stands before the one for floor 4, so the list cannot be walked in
    // step with the floors. 320 / 160 gives 2 from floor 4 on, and 80 / 160 gives 0.5 from floor 9
    // on, whatever the speed before it.
    speed(9, 80);
    speed(4, 320);
    ASSERT_TRUE(fold.Apply(doc, *maker));
    for (int k = 0; k <= 12; ++k) {
        float expected = k < 4 ? 1.f : k < 9 ? 2.f : 0.5f;
        EXPECT_EQ(floorAt(size_t(k)).speed, expected) << k;
    }
    EXPECT_EQ(floorAt(4).floorIcon, FloorIcon::Rabbit) << "exactly double is Rabbit";
    EXPECT_EQ(floorAt(9).floorIcon, FloorIcon::DoubleSnail);
    EXPECT_EQ(floorAt(5).floorIcon, FloorIcon::None);
}

TEST_F(FoldEvents, TwirlsFlipTheRotationFromTheirFloorOn) {
    build("RRRRRRRR");
    twirl(3);
    twirl(6);
    twirl(6);  // two on one floor cancel
    fold.Apply(doc, *maker);
    for (int k = 0; k <= 8; ++k) EXPECT_EQ(floorAt(size_t(k)).isCCW, k >= 3) << k;
    EXPECT_EQ(floorAt(3).floorIcon, FloorIcon::Swirl);
    EXPECT_EQ(floorAt(3).iconsprite.sprite, kFloorIconSprites.sprIconSwirlCW) << "counter-clockwise swirl";
}

TEST_F(FoldEvents, IconsCompareWithThePreviousFloor) {
    struct Case {
        float before, after;
        FloorIcon icon;
    };
    const Case cases[] = {
        {160, 160, FloorIcon::SameSpeed}, {160, 320, FloorIcon::Rabbit},      {160, 321, FloorIcon::DoubleRabbit},
        {160, 200, FloorIcon::Rabbit},    {160, 80, FloorIcon::Snail},        {160, 79, FloorIcon::DoubleSnail},
        {160, 100, FloorIcon::Snail},
    };
    build("RRRR");
    // The ratio after / before picks the icon: 320 / 160 is exactly 2 and still Rabbit, 321 goes
    // past it; 80 / 160 is exactly 0.5 and still Snail, 79 falls below.
    for (const Case& c : cases) {
        doc.levelEvents.clear();
        speed(1, c.before);
        speed(2, c.after);
        fold.Apply(doc, *maker);
        EXPECT_EQ(floorAt(2).floorIcon, c.icon) << c.before << " -> " << c.after;
    }
    // The last event on a floor decides.
    doc.levelEvents.clear();
    speed(2, 320);
    twirl(2);
    fold.Apply(doc, *maker);
    EXPECT_EQ(floorAt(2).floorIcon, FloorIcon::Swirl);
}

TEST_F(FoldEvents, SameSpeedShowsNoIcon) {
    build("RRRR");
    speed(2, 160);
    fold.Apply(doc, *maker);
    EXPECT_EQ(floorAt(2).floorIcon, FloorIcon::SameSpeed);
    EXPECT_TRUE(floorAt(2).iconsprite.sprite.empty());
}

TEST_F(FoldEvents, WorkIsSkippedUntilSomethingChanges) {
    build("RRRRRRRR");
    speed(2, 320);
    EXPECT_TRUE(fold.Apply(doc, *maker));
    EXPECT_FALSE(fold.Apply(doc, *maker)) << "nothing changed";
    floorAt(5).speed = 7;  // even a stray write stays until something changes
    EXPECT_FALSE(fold.Apply(doc, *maker));

    *doc.levelEvents[0].get("beatsPerMinute") = 480.f;
    EXPECT_TRUE(fold.Apply(doc, *maker)) << "an event value changed";
    // 480 / 160 is 3; the stray 7 is gone because a fold that runs writes the speed again.
    EXPECT_EQ(floorAt(5).speed, 3.f);
    doc.levelEvents[0].floor = 3;
    EXPECT_TRUE(fold.Apply(doc, *maker)) << "an event moved";
    doc.bpm = 240;
    EXPECT_TRUE(fold.Apply(doc, *maker)) << "the tempo changed";
    EXPECT_EQ(floorAt(5).speed, 2.f);
    // MakeLevel lays new floors that carry no event yet, so the fold must run although the
    // document is the same.
    maker->MakeLevel();
    EXPECT_TRUE(fold.Apply(doc, *maker)) << "the chain was rebuilt";
    EXPECT_EQ(floorAt(5).speed, 2.f);
    fold.Invalidate();
    EXPECT_TRUE(fold.Apply(doc, *maker));
}

TEST_F(FoldEvents, MatchesTheFloorByFloorFoldOnRandomLevels) {
    std::mt19937 rng(3);
    build(std::string(300, 'R'));
    for (int round = 0; round < 5; ++round) {
        doc.levelEvents.clear();
        for (int k = 0; k < 120; ++k) {
            // The numbers run from -10 to 309 while the chain has floors 0 to 300.
            int floor = int(rng() % 320) - 10;  // some outside the chain
            if (rng() % 3) speed(floor, float(20 + rng() % 400));
            else twirl(floor);
        }
        fold.Invalidate();
        fold.Apply(doc, *maker);
        // Reference: for each floor, scan every event in list order.
        float s = 1;
        bool ccw = false;
        for (size_t k = 0; k < maker->listFloors.size(); ++k) {
            for (const LevelEvent& e : doc.levelEvents) {
                if (e.floor != int(k)) continue;
                if (e.eventType == LevelEventType::SetSpeed) s = std::get<float>(*e.get("beatsPerMinute")) / doc.bpm;
                else ccw = !ccw;
            }
            // Exact equality needs the same single float division as here, and events on one floor
            // taken in list order.
            ASSERT_EQ(floorAt(k).speed, s) << "round " << round << " floor " << k;
            ASSERT_EQ(floorAt(k).isCCW, ccw) << "round " << round << " floor " << k;
        }
    }
}

TEST_F(FoldEvents, ATempoThatIsNotAboveZeroNeverReachesTheFloors) {
    build("RRRR");
    speed(1, 320);
    speed(2, 0);  // set by hand; the reader refuses such files
    fold.Apply(doc, *maker);
    EXPECT_EQ(floorAt(2).speed, 2.f) << "the previous speed carries on";
    // Without a usable document tempo there is nothing to divide by, so floor 3 falls from 2 back
    // to 1.
    doc.bpm = 0;
    fold.Apply(doc, *maker);
    EXPECT_EQ(floorAt(3).speed, 1.f);
}
