// Measurements the song check relies on: onset finding and alignment.
#include "common/analysis.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tools;

namespace {

// A decaying 60 Hz "kick" starting at `at`, optionally after a slow pre-roll like the drum
// samples of a soundfont.
void addKick(std::vector<float>& x, size_t at, float level) {
    // Stops at the end of the buffer or after half a second at 48 kHz, whichever comes first. By
    // then the decay has brought the level down to about 0.2 percent.
    for (size_t i = 0; at + i < x.size() && i < 24000; ++i) {
        double t = double(i) / 48000.0;
        // Added to what is there, so a second kick can lie over the tail of the first. The phase
        // of 0.3 makes the very first sample non-zero, about 0.15 at level 0.5, which puts a clear
        // edge exactly at `at`.
        x[at + i] += float(level * std::sin(2 * M_PI * 60.0 * t + 0.3) * std::exp(-t / 0.08));
    }
}

}  // namespace

TEST(Analysis, TransientOnsetFindsAttacksOnSilenceAndOverATail) {
    std::vector<float> x(48000 * 2, 0.0f);
    // After 200 ms the first kick has decayed to about 8 percent, so the second attack does not
    // start from silence.
    const size_t first = 12000, second = first + 9600;  // 200 ms apart: the tail is still there
    addKick(x, first, 0.5f);
    addKick(x, second, 0.5f);
    struct Case {
        size_t truth;
        long guessOffset;
    };
    for (Case c : {Case{first, 0}, Case{first, 300}, Case{first, -300}, Case{second, 0}, Case{second, 200}}) {
        // The sum is done in signed long because the offset may be negative: 12000 - 300 = 11700.
        // The largest error in a guess, 300, stays below the 480 passed along.
        auto at = transientOnset(x, size_t(long(c.truth) + c.guessOffset), 480);
        ASSERT_TRUE(at.has_value()) << c.truth << " " << c.guessOffset;
        EXPECT_NEAR(double(*at), double(c.truth), 3.0) << "within 3 samples (0.06 ms)";
    }
}

TEST(Analysis, TransientOnsetReportsNothingWithoutAnAttack) {
    std::vector<float> silence(48000, 0.0f);
    EXPECT_FALSE(transientOnset(silence, 24000, 480).has_value());
    std::vector<float> steady(48000);
    for (size_t i = 0; i < steady.size(); ++i) steady[i] = float(0.3 * std::sin(2 * M_PI * 220.0 * double(i) / 48000.0));
    EXPECT_FALSE(transientOnset(steady, 24000, 480).has_value()) << "a held note is no attack";
    // This position and the one below are each 10 samples from an end, far fewer than 480.
    EXPECT_FALSE(transientOnset(steady, 10, 480).has_value()) << "too close to the start to judge";
    EXPECT_FALSE(transientOnset(steady, 47990, 480).has_value()) << "too close to the end to judge";
}

TEST(Analysis, LevelsFirstSoundAndLag) {
    Audio a;
    a.channels = {std::vector<float>(1000, 0.0f), std::vector<float>(1000, 0.0f)};
    a.channels[1][700] = 0.5f;
    a.channels[0][800] = -1.0f;
    // Sample 700 is on the second channel and 800 on the first, so the earliest over all channels
    // must win.
    EXPECT_EQ(firstAbove(a, 0.1), std::optional<size_t>(700)) << "any channel counts";
    EXPECT_FALSE(firstAbove(a, 1.5).has_value());
    LevelStats s = measureLevels(a);
    // The peak comes from the sample at -1.0, so the sign is ignored. That sample alone counts as
    // clipped, and full scale is 0 dB.
    EXPECT_DOUBLE_EQ(s.peak, 1.0);
    EXPECT_EQ(s.clipped, 1u);
    EXPECT_NEAR(s.peakDb(), 0.0, 1e-9);

    std::vector<float> x(20000, 0.0f), y(20000, 0.0f);
    addKick(x, 5000, 0.5f);
    addKick(y, 5017, 0.5f);
    // The lag is positive when the second signal is the later one: 5017 - 5000 = 17.
    EXPECT_EQ(bestLag(x, y, 5200, 64), 17);
    EXPECT_EQ(bestLag(x, x, 5200, 64), 0);
}
