// Tap tempo: the tempo from a level maker's taps, steady or a little uneven.
#include "editor/TapTempo.h"

#include <gtest/gtest.h>

using Vorlo::TapTempo;

TEST(TapTempo, FourTapsOnTheBeatGiveTheTempoAndAPauseStartsAgain) {
    std::vector<double> taps;
    for (int k = 0; k < 3; ++k) TapTempo::Add(taps, 10.0 + 0.5 * k);
    EXPECT_FALSE(TapTempo::Estimate(taps)) << "three taps are not enough";
    TapTempo::Add(taps, 11.5);
    auto r = TapTempo::Estimate(taps);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->bpm, 120.f, 1e-3f);
    EXPECT_NEAR(r->phase, 0.0, 1e-9) << "the taps fall on whole half seconds";
    TapTempo::Add(taps, 20.0);
    EXPECT_EQ(taps.size(), 1u) << "a long pause starts a new series";
}

TEST(TapTempo, UnevenTapsAverageToTheirTempo) {
    // 100 bpm tapped 20 ms early and late in turn.
    std::vector<double> taps;
    for (int k = 0; k < 12; ++k) TapTempo::Add(taps, 3.0 + 0.6 * k + (k % 2 ? 0.02 : -0.02));
    auto r = TapTempo::Estimate(taps);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->bpm, 100.f, 0.5f);
    // Only the last taps count.
    for (int k = 0; k < 40; ++k) TapTempo::Add(taps, 11.0 + 0.5 * k);
    EXPECT_EQ(taps.size(), TapTempo::kWindow);
    EXPECT_NEAR(TapTempo::Estimate(taps)->bpm, 120.f, 1e-2f);
}
