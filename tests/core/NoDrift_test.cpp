// Timing errors never accumulate: on a long level of mixed speeds and twirls, pressed
// with random errors, the planet stands on every floor at its ideal entry time at
// the floor's entry angle, as exactly on floor 1,000 as on floor 10.
#include "play_harness.h"

#include "base/scrMisc.h"

#include <cmath>
#include <random>

using namespace playtest;

namespace {

// A path of `floors` floors turning by quarter turns only (no U-turns), with speed
// changes and twirls sprinkled in.
std::string mixedPath(int floors, uint32_t seed) {
    const char dirs[4] = {'U', 'R', 'D', 'L'};
    std::mt19937 rng(seed);
    std::string path;
    int heading = 1;
    for (int i = 0; i < floors - 1; ++i) {
        int turn = int(rng() % 4);  // 0, 1: straight; 2: left; 3: right
        if (turn == 2) heading = (heading + 3) % 4;
        if (turn == 3) heading = (heading + 1) % 4;
        path += dirs[heading];
        switch (rng() % 8) {
            case 0: path += 'M'; break;  // twice as fast
            case 1: path += 'X'; break;  // half as fast
            case 2: path += '/'; break;  // twirl
            default: break;
        }
    }
    return path;
}

double angleGap(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 2 * M_PI);
    return std::min(d, 2 * M_PI - d);
}

}  // namespace

TEST(NoDrift, ThousandFloorsOfRandomErrorsLandOnTheIdealGrid) {
    PlayHarness h(30);
    const int kFloors = 1001;
    h.load(Level(mixedPath(kFloors, 7), 200));
    ASSERT_TRUE(h.untilScheduled());
    ASSERT_EQ(h.ctrl().floorCount(), kFloors);

    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(-1, 1);
    const double crotchet = h.cond().crotchet;
    // The ideal entry time of each floor, summed in double precision from the arcs.
    std::vector<double> ideal(kFloors, 0);
    for (int k = 0; k + 1 < kFloors; ++k)
        ideal[size_t(k + 1)] = ideal[size_t(k)] + h.floor(k).angleLength / double(scrMisc::PI) * crotchet / h.floor(k).speed;

    double worstAngle = 0, worstAt10 = -1, worstEntryAngle = 0;
    int scheduledFor = -1;
    int landed = 0;
    while (h.ctrl().currentSeqID < kFloors - 1) {
        const int seq = h.ctrl().currentSeqID;
        if (scheduledFor != seq) {
            // Up to 20° off the ideal angle at this floor's speed, early or late.
            const double speed = h.ctrl().speed;
            const double err = unit(rng) * (20.0 / 180.0) * crotchet / speed;
            h.pressAtSongTime(h.chosen().IdealHitTime() + err);
            scheduledFor = seq;
        }
        h.frame();
        ASSERT_NE(h.ctrl().currentState, States::Fail) << "failed on floor " << seq;
        if (h.ctrl().currentSeqID == seq) continue;
        ASSERT_EQ(h.ctrl().currentSeqID, seq + 1) << "one press, one floor";
        const int k = seq + 1;
        scrPlanet& p = h.chosen();
        ASSERT_EQ(p.currfloor, &h.floor(k));
        // At the floor's ideal entry time the orbit stands at its entry angle.
        const double off = std::fabs(p.AngleAtSongTime(ideal[size_t(k)]) - p.snappedLastAngle);
        worstAngle = std::max(worstAngle, off);
        if (k == 10) worstAt10 = worstAngle;
        worstEntryAngle = std::max(worstEntryAngle, angleGap(p.snappedLastAngle, h.floor(k).entryangle));
        ++landed;
    }
    RecordProperty("worstAngleAt10", std::to_string(worstAt10));
    RecordProperty("worstAngle", std::to_string(worstAngle));
    EXPECT_EQ(landed, kFloors - 1);
    EXPECT_LT(worstAt10, 1e-4);
    EXPECT_LT(worstAngle, 1e-4) << "the orbit drifted off the grid by floor 1000";
    EXPECT_LT(worstEntryAngle, 1e-4);
    // Every press counted, and none was judged outside its window.
    const auto& tally = h.ctrl().mistakesManager;
    EXPECT_EQ(int(tally.hitMargins.size()), kFloors - 1);
    EXPECT_EQ(tally.GetHits(HitMargin::TooEarly) + tally.GetHits(HitMargin::TooLate), 0);
}
