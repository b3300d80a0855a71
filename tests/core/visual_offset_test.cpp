// The visual offset moves only what is drawn: the orbiting planet, the camera's glide
// and the judgment texts lag the sound by it, and the presses are judged the same.
#include "play_harness.h"

#include "core/scrPlanet.h"

#include <vector>

using namespace playtest;

namespace {

constexpr int kFps = 100;

struct Watched {
    std::vector<engine::Vec2> drawn;  ///< the orbiting planet, frame by frame
    std::vector<HitMargin> margins;
    float visualOffset = 0;
};

Watched play(float visualOffset) {
    PlayHarness h(kFps);
    h.prefs().setFloat("offset_v", visualOffset);
    h.load(Level("RRRRRRRR", 100));
    Watched r;
    r.visualOffset = h.cond().calibration_v;
    EXPECT_TRUE(h.untilScheduled());
    const double errors[] = {0.03, -0.05, 0.0, 0.08, -0.02, 0.01};
    for (int k = 1; k <= 6; ++k) h.pressAtSongTime(h.floor(k).entryTime + errors[k - 1]);
    for (int f = 0; f < 1500 && h.ctrl().currentSeqID < 6; ++f) {
        h.frame();
        scrPlanet* pivot = h.ctrl().chosenplanet;
        r.drawn.push_back(pivot && pivot->other ? pivot->other->gameObject().position() : engine::Vec2{});
    }
    r.margins = h.ctrl().mistakesManager.hitMargins;
    return r;
}

TEST(VisualOffset, TheDrawnPlanetLagsByItAndThePressesAreJudgedTheSame) {
    const Watched now = play(0), later = play(0.05f), sooner = play(-0.03f);
    EXPECT_FLOAT_EQ(later.visualOffset, 0.05f) << "the stored offset_v is the level's";
    ASSERT_EQ(now.margins.size(), 6u);
    EXPECT_EQ(later.margins, now.margins) << "judgment does not move";
    EXPECT_EQ(sooner.margins, now.margins);
    // In the long first orbit (the count-in, no press), frame k with the offset shows
    // what frame k − 5 (k + 3) showed without it.
    int compared = 0;
    for (size_t k = 60; k < 150 && k < now.drawn.size(); ++k, ++compared) {
        EXPECT_NEAR(later.drawn[k].x, now.drawn[k - 5].x, 1e-4f) << k;
        EXPECT_NEAR(later.drawn[k].y, now.drawn[k - 5].y, 1e-4f) << k;
        EXPECT_NEAR(sooner.drawn[k].x, now.drawn[k + 3].x, 1e-4f) << k;
        EXPECT_NEAR(sooner.drawn[k].y, now.drawn[k + 3].y, 1e-4f) << k;
    }
    EXPECT_EQ(compared, 90);
    EXPECT_GT(std::abs(later.drawn[100].x - now.drawn[100].x) + std::abs(later.drawn[100].y - now.drawn[100].y), 0.01f)
        << "the planet does move in those frames";
}

}  // namespace
