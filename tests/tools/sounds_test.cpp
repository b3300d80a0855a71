// The game's internal sounds: every recipe meets the mastering rules, the effect list is
// complete, and the committed files are what the recipes make.
#include "common/analysis.h"
#include "common/audio_io.h"
#include "sfx/sounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

using namespace tools;

namespace {

// tests/data/../../content/sounds: the committed sounds.
const std::filesystem::path kSounds = std::filesystem::path(VORLO_TEST_DATA) / ".." / ".." / "content" / "sounds";

// Widens a clip into the form the analysis functions take, with one channel for mono and two for
// stereo. The sample rate is not set from the clip.
Audio toAudio(const sfx::Clip& c) {
    Audio a;
    a.channels.emplace_back(c.left.begin(), c.left.end());
    if (c.stereo()) a.channels.emplace_back(c.right.begin(), c.right.end());
    return a;
}

}  // namespace

TEST(Sounds, EveryRecipeIsCleanLoudEnoughAndStartsOnItsFirstSample) {
    for (const auto& def : sfx::catalogue()) {
        SCOPED_TRACE(def.name);
        Audio a = toAudio(sfx::render(def));
        LevelStats s = measureLevels(a);
        EXPECT_LE(s.peakDb(), -1.0) << "peak must leave 1 dB of headroom";
        EXPECT_NEAR(s.peakDb(), def.peakDb, 0.01) << "finishing scales to the catalogue's peak";
        EXPECT_LT(s.dcOffset, 1e-4) << "no DC offset";
        // The threshold is 1 percent of the clip's own peak, 40 dB below it, so quiet and loud
        // recipes are judged alike.
        auto onset = firstAbove(a, s.peak * 0.01);
        ASSERT_TRUE(onset.has_value());
        // 48 frames are 1 ms at 48 kHz. Together with the zero first sample below, this asks for a
        // very short rise: no click, but no audible delay either.
        EXPECT_LE(*onset, 48u) << "energy arrives within the first millisecond";
        for (const auto& ch : a.channels) {
            EXPECT_EQ(ch.front(), 0.0f) << "starts from silence, no click";
            EXPECT_NEAR(ch.back(), 0.0f, 1e-6) << "fades to silence, no click";
        }
        EXPECT_LT(a.frames(), size_t(4 * 48000)) << "internal sounds are short";
    }
}

TEST(Sounds, EffectListIsContiguousAndLoudOnesSurviveVolumeSix) {
    std::set<int> indexes;
    for (const auto& def : sfx::catalogue())
        if (def.effectIndex >= 0) {
            // insert reports false for an index already present, so a duplicate is caught here and
            // cannot hide in the set.
            EXPECT_TRUE(indexes.insert(def.effectIndex).second) << def.name << " reuses an index";
        }
    ASSERT_FALSE(indexes.empty());
    EXPECT_EQ(*indexes.begin(), 0);
    // With distinct indexes starting at 0, the largest equals the count minus one exactly when
    // none is missing: {0, 1, 3} has three entries but ends at 3, not 2.
    EXPECT_EQ(*indexes.rbegin(), int(indexes.size()) - 1) << "indexes leave no gap";
    // Effects 2 and 3 are always played at volume 6: at that gain they must still not clip.
    for (const auto& def : sfx::catalogue()) {
        if (def.effectIndex != 2 && def.effectIndex != 3) continue;
        LevelStats s = measureLevels(toAudio(sfx::render(def)));
        // Six times the peak must stay under 0.891, so the clip itself may peak at about 0.148, or
        // -16.6 dB.
        EXPECT_LT(s.peak * 6.0, fromDb(-1.0)) << def.name;
    }
    auto named = [](const std::string& n) {
        for (const auto& d : sfx::catalogue())
            if (d.name == n) return d.effectIndex;
        // Differs from the -1 of a sound without an effect index, so a misspelt or removed name
        // cannot pass for one played by name.
        return -2;
    };
    EXPECT_EQ(named("sfxMenuMove"), 2) << "index 2 is the pause menu's sound";
    for (const char* clip : {"sndKick", "sndHat", "sndCymbalCrash"}) EXPECT_EQ(named(clip), -1) << clip << " is played by name";
}

TEST(Sounds, CommittedFilesMatchTheRecipes) {
    for (const auto& def : sfx::catalogue()) {
        SCOPED_TRACE(def.name);
        auto path = kSounds / (def.name + ".wav");
        ASSERT_TRUE(std::filesystem::exists(path)) << "run `make sounds` and commit the result";
        Audio file = readAudio(path.string());
        Audio made = toAudio(sfx::render(def));
        EXPECT_EQ(file.sampleRate, 48000);
        ASSERT_EQ(file.channels.size(), made.channels.size());
        // Equal channel and frame counts must be certain before the loops below index both clips
        // with the same numbers.
        ASSERT_EQ(file.frames(), made.frames()) << "stale file: run `make sounds`";
        double worst = 0.0;
        for (size_t c = 0; c < made.channels.size(); ++c)
            for (size_t i = 0; i < made.frames(); ++i) worst = std::max(worst, double(std::fabs(file.channels[c][i] - made.channels[c][i])));
        // Two steps of a 16-bit scale, about 0.00006, leave room for rounding when the file is
        // stored. The worst difference is checked once, so a stale file gives one failure and not
        // thousands.
        EXPECT_LT(worst, 2.0 / 32768.0) << "stale file: run `make sounds`";
    }
}
