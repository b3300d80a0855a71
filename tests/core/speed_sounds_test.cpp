// Effect sounds of a whole run: a planet landing on a rabbit or snail floor plays that
// floor's effect on the landing, through the scene's effect player, and nothing else
// sounds in a level without song or hit sounds.
#include "play_harness.h"

#include "audio/AudioManager.h"
#include "audio/mix_analysis.h"
#include "audio/scrSfx.h"

#include <cmath>

using namespace playtest;

TEST(SpeedSounds, RabbitAndSnailFloorsSoundTheirEffectOnLandingAndNothingElseSounds) {
    for (int fps : {30, 60, 144}) {
        SCOPED_TRACE(testing::Message() << fps << " fps");
        PlayHarness h(fps);
        std::vector<float> mix;
        h.capture = &mix;
        scrController::autoplayFromCommandLine = true;
        h.load(Level("RRR>RRRR<RRLLR>RR<RRR", 110));
        ASSERT_NE(scrSfx::instance, nullptr) << "the play scene has an effect player";
        ASSERT_TRUE(h.untilScheduled());

        struct Expected {
            double audioTime;
            int sfx;
        };
        std::vector<Expected> expected;
        for (scrFloor* f : h.maker().listFloors)
            if (f->sfxnum != -1) expected.push_back({h.cond().AudioTimeOfSongTime(f->entryTime), f->sfxnum});
        ASSERT_EQ(expected.size(), 4u);
        ASSERT_TRUE(h.runUntil([&] { return h.ctrl().runEnded(); }));
        ASSERT_EQ(h.ctrl().currentState, States::Won);
        h.frames(fps);  // the last effect plays out

        const int rate = h.audio().sampleRate(), channels = h.audio().channels();
        const std::vector<int64_t> starts = mixtest::onsets(mix, channels, 1e-4f, rate / 20);
        ASSERT_EQ(starts.size(), expected.size()) << "one sound per speed floor, and no other";
        AudioManager& am = *AudioManager::Instance();
        auto effect = [&](int k) { return am.FindOrLoadAudioClip(std::string(scrSfx::kDefaultEffects[size_t(k)])); };
        for (size_t i = 0; i < starts.size(); ++i) {
            SCOPED_TRACE(i);
            // The mix is the floor's own effect, from its first sample.
            engine::ClipPtr own = effect(expected[i].sfx), other = effect(1 - expected[i].sfx);
            const int64_t start = starts[i] - mixtest::onsets(own->samples(), own->channels(), 1e-4f, 1).at(0);
            EXPECT_GT(mixtest::similarity(mix, channels, start, own->samples(), own->channels()), 0.9999);
            EXPECT_LT(mixtest::similarity(mix, channels, start, other->samples(), other->channels()), 0.9);
            // Within the frame of the landing: the press is judged in the first frame
            // that starts at or after the floor's time, and the effect starts there.
            const double at = double(start) / rate;
            EXPECT_GE(at, expected[i].audioTime - 0.5 / rate);
            EXPECT_LE(at, expected[i].audioTime + 1.0 / fps + 0.5 / rate);
        }
        EXPECT_LE(mixtest::peak(mix), 1.0f);
        scrController::autoplayFromCommandLine = false;
    }
}
