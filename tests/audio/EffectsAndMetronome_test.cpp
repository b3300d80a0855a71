// The effect player (one-shots by index that overlap, the pause rule of menu sounds)
// and the metronome synthesised in the mix.
#include "AudioFixture.h"

#include "audio/scrMetronome.h"
#include "audio/scrSfx.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using audiotest::OfflineRun;

class Effects : public OfflineRun {
protected:
    Effects() {
        engine::GameObject& o = scene->createObject("sfx");
        o.addComponent<KrAudioSource>().setVolume(0.5f);  // the scene's configured volume
        sfx = &o.addComponent<scrSfx>();
        // Constant-level clips make the mix easy to read: effect i has level 0.1 × (i + 1).
        for (int i = 0; i < 4; ++i)
            sfx->arrSfx.push_back(engine::AudioEngine::clipFromSamples(std::vector<float>(size_t(kRate) / 2, 0.1f * float(i + 1)), 1, kRate));
        capturing = true;
        runFrames(1);
    }
    float levelAt(double seconds) const { return capture.at(size_t(std::llround(seconds * kRate)) * 2); }
    scrSfx* sfx = nullptr;
};

TEST_F(Effects, EffectsPlayByIndexAtTheBaseVolumeAndOverlap) {
    EXPECT_EQ(scrSfx::instance, sfx);
    EXPECT_FLOAT_EQ(sfx->baseVolume, 0.5f);
    sfx->Play(0);  // 0.1 × 0.5
    runUntil(0.1);
    sfx->Play(1, false, 2.0f);  // 0.2 × 0.5 × 2, on top of the first
    runUntil(0.7);
    EXPECT_NEAR(levelAt(0.05), 0.05f, 1e-6);
    EXPECT_NEAR(levelAt(0.3), 0.05f + 0.2f, 1e-6) << "the second effect does not cut the first";
    EXPECT_NEAR(levelAt(0.55), 0.2f, 1e-6);
}

TEST_F(Effects, AnIndexOutsideTheListIsLoggedAndPlaysNothing) {
    for (int bad : {-1, 4, 99}) {
        engine::log::Capture log;
        sfx->Play(bad);
        EXPECT_EQ(log.count(engine::LogLevel::Info, "Index is out of the sfx array bounds: " + std::to_string(bad)), 1);
    }
    runUntil(0.2);
    for (float x : capture) ASSERT_EQ(x, 0.f);
}

TEST_F(Effects, TheMenuSoundIsHeardThroughThePauseAtSixTimesItsVolume) {
    scrConductor& conductor = scene->createObject("conductor").addComponent<scrConductor>();
    audio.setPaused(true);
    conductor.PlaySfx(scrConductor::SquelchSound, 1.0f, false);  // effect 2, level 0.3
    conductor.PlaySfx(1, 1.0f, false);                            // paused with the listener
    runUntil(0.2);
    EXPECT_NEAR(levelAt(0.1), 0.3f * 0.5f * 6, 1e-5);
    audio.setPaused(false);
    runUntil(0.3);
    EXPECT_NEAR(levelAt(0.25), 0.1f + 0.3f * 0.5f * 6, 1e-5) << "the paused effect goes on once the pause ends";
}

TEST_F(Effects, TheGamesEffectListLoadsFromTheContent) {
    sfx->LoadDefaultEffects();
    ASSERT_EQ(sfx->arrSfx.size(), scrSfx::kDefaultEffects.size());
    for (size_t i = 0; i < sfx->arrSfx.size(); ++i) EXPECT_NE(sfx->arrSfx[i], nullptr) << scrSfx::kDefaultEffects[i];
}

// --- Metronome

// Onsets (first loud frame after a quiet stretch) on channel 0.
std::vector<int64_t> clickOnsets(const std::vector<float>& mix, int channels, float threshold) {
    std::vector<int64_t> out;
    int64_t quiet = 1 << 30;
    for (size_t f = 0; f * channels < mix.size(); ++f) {
        if (std::fabs(mix[f * channels]) >= threshold) {
            if (quiet > 2000) out.push_back(int64_t(f));
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return out;
}

TEST(Metronome, ClicksFallOnTheirSamplesAndEachBarStartsTwiceAsLoud) {
    scrMetronome::Generator g;
    g.begin(48000, 1000.0, 4);
    const int block = 480;
    std::vector<float> mix(size_t(48000) * 4 * 2, 0.f);
    for (int start = 0; start < 48000 * 4; start += block) {
        engine::GeneratorContext ctx{48000, 2, uint64_t(start), start / 48000.0, false};
        g.generate(mix.data() + size_t(start) * 2, block, ctx);
    }
    const double samplesPerTick = 48000 * 60.0 / 140;  // 20 571.43 at 140 bpm in 4/4
    const std::vector<int64_t> onsets = clickOnsets(mix, 2, 0.02f);
    ASSERT_EQ(onsets.size(), 10u);
    EXPECT_EQ(g.ticks.load(), 10u);
    for (size_t k = 0; k < onsets.size(); ++k) {
        const auto due = int64_t(std::ceil(1000.0 + double(k) * samplesPerTick));
        EXPECT_GE(onsets[k], due + 1) << "click " << k;
        EXPECT_LE(onsets[k], due + 4) << "click " << k;
        float peak = 0;
        for (int64_t f = onsets[k]; f < onsets[k] + 400; ++f) peak = std::max(peak, std::fabs(mix[size_t(f) * 2]));
        const float loud = k % 4 == 0 ? 1.0f : 0.5f;  // gain 0.5 × amplitude 2 or 1
        EXPECT_NEAR(peak, loud, loud * 0.1f) << "click " << k;
        EXPECT_EQ(mix[size_t(onsets[k]) * 2], mix[size_t(onsets[k]) * 2 + 1]) << "the same on both channels";
    }

    // A buffer of no channels or no frames is left alone.
    std::vector<float> untouched(16, 0.25f);
    g.generate(untouched.data(), 0, engine::GeneratorContext{48000, 2, 0, 0, false});
    g.generate(untouched.data(), 8, engine::GeneratorContext{48000, 0, 0, 0, false});
    for (float x : untouched) EXPECT_EQ(x, 0.25f);
}

class MetronomeInScene : public OfflineRun {};

TEST_F(MetronomeInScene, TheMetronomeMixesIntoTheRunAndLogsEachClick) {
    capturing = true;
    runFrames(1);
    engine::log::Capture log;
    scrMetronome& m = scene->createObject("metronome").addComponent<scrMetronome>();
    m.bpm = 120;
    runUntil(2.05);  // clicks at 1/60 s (its first frame) and every half second after
    EXPECT_TRUE(m.running());
    EXPECT_EQ(m.ticks(), 5u);
    EXPECT_EQ(clickOnsets(capture, 2, 0.02f).size(), 5u);
    EXPECT_EQ(log.count(engine::LogLevel::Info, "Tick: 1/4"), 2);
    EXPECT_EQ(log.count(engine::LogLevel::Info, "Tick: 4/4"), 1);
    scene->destroy(m.gameObject());
    runUntil(3.0);
    EXPECT_EQ(clickOnsets(capture, 2, 0.02f).size(), 5u) << "no clicks once it is gone";
}

// Started late on a beat grid given by the song (a playtest from a later floor), the
// clicks keep to that grid: the first on its next beat, not at once.
TEST_F(MetronomeInScene, ClicksStartedLateFallOnTheGivenBeatGrid) {
    capturing = true;
    runUntil(1.0);
    engine::log::Capture log;
    scrMetronome& m = scene->createObject("metronome").addComponent<scrMetronome>();
    m.bpm = 120;
    m.firstTickTime = 0.1;  // beats at 0.1, 0.6, 1.1, 1.6, …
    runUntil(2.35);
    // The log names each click's beat in the bar: beats 3 and 4, then a new bar.
    EXPECT_EQ(log.count(engine::LogLevel::Info, "Tick: 3/4"), 1);
    EXPECT_EQ(log.count(engine::LogLevel::Info, "Tick: 4/4"), 1);
    EXPECT_EQ(log.count(engine::LogLevel::Info, "Tick: 1/4"), 1);
    const std::vector<int64_t> onsets = clickOnsets(capture, 2, 0.02f);
    ASSERT_EQ(onsets.size(), 3u);
    for (size_t i = 0; i < onsets.size(); ++i)
        EXPECT_NEAR(double(onsets[i]) / kRate, 1.1 + 0.5 * double(i), 0.002) << "click " << i;
    // Beat 4 of the grid (2.1 s) begins a bar: it is the loud one.
    auto peak = [&](int64_t from) {
        float p = 0;
        for (int64_t f = from; f < from + 400; ++f) p = std::max(p, std::fabs(capture[size_t(f) * 2]));
        return p;
    };
    EXPECT_GT(peak(onsets[2]), 1.5f * peak(onsets[1]));
}

}  // namespace
