// Tap tempo: the tempo and the beat's phase from a level maker's taps, steady,
// uneven, with a tap missed, on both sides of a beat, or too few.
#include "editor/TapTempo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Vorlo::TapTempo;

namespace {

// How far apart two places in a beat are, going round the beat the short way.
double beatDistance(double a, double b, double beat) {
    const double d = std::fmod(std::fabs(a - b), beat);
    return std::min(d, beat - d);
}

}  // namespace

TEST(TapTempo, TheTempoAndPhaseOfTaps) {
    struct Case {
        const char* name;
        double bpm, phase;         // the song's
        int first, count;          // beats tapped: first, first + 1, …
        int missed;                // a beat not tapped (−1: none)
        double jitter;             // each tap this much early or late, in a fixed pattern
        bool found;
    } cases[] = {
        {"steady", 120, 0.2, 10, 8, -1, 0, true},
        {"jittered", 97, 0.13, 3, 12, -1, 0.015, true},
        {"a missed tap", 128, 0.31, 0, 10, 5, 0.004, true},
        {"around the wrap", 100, 0.0, 4, 10, -1, 0.02, true},
        {"just before the wrap", 140, 60.0 / 140 - 0.003, 2, 9, -1, 0.01, true},
        {"three taps", 120, 0.1, 0, 3, -1, 0, false},
        {"four taps", 90, 0.25, 1, 4, -1, 0, true},
    };
    // Early, late, on time, late, early…: signs that average to about nothing.
    const double pattern[] = {-1, 1, 0.3, 0.8, -0.6, -1, 0.5, 1, -0.2, -0.7, 0.9, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double beat = 60.0 / c.bpm;
        std::vector<double> taps;
        for (int k = 0, j = 0; k < c.count + (c.missed >= 0); ++k) {
            if (k == c.missed) continue;
            TapTempo::Add(taps, c.phase + double(c.first + k) * beat + c.jitter * pattern[j++ % 12]);
        }
        const auto r = TapTempo::Estimate(taps);
        ASSERT_EQ(r.has_value(), c.found);
        if (!r) continue;
        EXPECT_NEAR(r->bpm, c.bpm, c.jitter > 0 ? 0.6 : 1e-3);
        EXPECT_NEAR(r->beat, beat, 0.004);
        EXPECT_GE(r->phase, 0);
        EXPECT_LT(r->phase, r->beat);
        EXPECT_LT(beatDistance(r->phase, c.phase, beat), c.jitter + 1e-6) << "phase " << r->phase;
    }
}

TEST(TapTempo, APauseOrATimeGoingBackStartsAgainAndOnlyTheLastTapsCount) {
    std::vector<double> taps;
    for (int k = 0; k < 6; ++k) TapTempo::Add(taps, 10.0 + 0.5 * k);
    TapTempo::Add(taps, 20.0);
    EXPECT_EQ(taps.size(), 1u) << "a long pause starts a new series";
    TapTempo::Add(taps, 19.0);
    EXPECT_EQ(taps.size(), 1u) << "the song started again";
    // A drifting start is forgotten: the window holds the last taps, at 120 bpm.
    for (int k = 0; k < 10; ++k) TapTempo::Add(taps, 20.0 + 0.6 * k);
    for (int k = 0; k < 40; ++k) TapTempo::Add(taps, 26.0 + 0.5 * k);
    EXPECT_EQ(taps.size(), TapTempo::kWindow);
    EXPECT_NEAR(TapTempo::Estimate(taps)->bpm, 120.f, 1e-2f);
}

TEST(TapTempo, TheOffsetIsTheBeatOfThePhaseNearestTheLevelsOffset) {
    TapTempo::Result r;
    r.beat = 0.46875;
    r.phase = 0.31;
    EXPECT_EQ(TapTempo::OffsetNear(r, 0), 310);
    EXPECT_EQ(TapTempo::OffsetNear(r, 2000), 2185) << "the beat at 2.185 s, not 1.716 s";
    EXPECT_EQ(TapTempo::OffsetNear(r, -500), 310) << "never before the song's start";
    r.beat = 0.5;
    r.phase = 0.499;
    EXPECT_EQ(TapTempo::OffsetNear(r, 1000), 999);
}
