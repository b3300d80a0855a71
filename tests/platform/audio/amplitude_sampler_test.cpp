// The amplitude sampler: a tone lights its own band, levels fall back at the same
// pace at any frame rate, and out-of-range bands and bad input are held safely.
#include "platform/audio/amplitude_sampler.h"
#include "platform/audio/spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace engine;

namespace {

constexpr float kRate = 48000;

// The 1024-bin spectrum of a sine at `hz` with amplitude `amp`.
std::vector<float> toneSpectrum(float hz, float amp) {
    std::vector<float> samples(2048), bins(1024);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = amp * std::sin(2 * 3.14159265f * hz * float(i) / kRate);
    SpectrumAnalyzer a;
    EXPECT_TRUE(a.analyze(samples, bins, SpectrumWindow::BlackmanHarris));
    return bins;
}

}  // namespace

TEST(AmplitudeSampler, ToneLightsOnlyTheBandThatHoldsIt) {
    for (float hz : {150.f, 440.f, 2500.f, 9000.f}) {
        AmplitudeSampler s;
        s.update(toneSpectrum(hz, 0.5f), kRate, 1.0 / 60);
        const int band = s.bandOf(hz);
        EXPECT_GE(hz, s.bandLowHz(band));
        EXPECT_LT(hz, s.bandLowHz(band + 1));
        float own = std::max({s.at(band), s.at(band - 1), s.at(band + 1)});
        EXPECT_NEAR(own, 0.5f, 0.12f) << hz << " Hz reads its amplitude near its band";
        // The window spreads a tone over a few bins; beyond six bins there is none of it.
        const float spread = 6 * kRate / 2048;
        for (int b = 0; b < s.bands(); ++b)
            if (s.bandLowHz(b) > hz + spread || s.bandLowHz(b + 1) < hz - spread) {
                EXPECT_LT(s.sample()[size_t(b)], 0.02f) << hz << " Hz leaks into band " << b;
            }
    }
}

TEST(AmplitudeSampler, LevelsFallBackAtTheSamePaceAtAnyFrameRate) {
    const std::vector<float> loud = toneSpectrum(440, 0.8f), quiet(1024, 0.f);
    float after[2];
    const int rates[] = {30, 240};
    for (int i = 0; i < 2; ++i) {
        AmplitudeSampler s;
        s.update(loud, kRate, 1.0 / rates[i]);
        for (int f = 0; f < rates[i] / 2; ++f) s.update(quiet, kRate, 1.0 / rates[i]);  // half a second
        after[i] = s.at(s.bandOf(440));
    }
    EXPECT_GT(after[0], 0.005f) << "not gone at once";
    EXPECT_LT(after[0], 0.1f) << "but falling";
    EXPECT_NEAR(after[0], after[1], 1e-3f) << "30 and 240 fps fall alike";
}

TEST(AmplitudeSampler, OutOfRangeBandsAndBadInputAreHeld) {
    AmplitudeSampler s({.bands = 8});
    s.update(toneSpectrum(20000, 1), kRate, 0.1);
    EXPECT_EQ(s.bands(), 8);
    EXPECT_EQ(s.at(-5), s.at(0));
    EXPECT_EQ(s.at(1 << 20), s.at(7)) << "an index past the end reads the last band";
    std::vector<float> bad(1024, NAN);
    s.clear();
    s.update(bad, kRate, 0.1);
    for (float v : s.sample()) EXPECT_EQ(v, 0.f) << "bins that are not numbers count as silence";
    s.update(std::vector<float>(16, 1.f), kRate, 0.1);  // a tiny spectrum still fills every band
    for (float v : s.sample()) EXPECT_TRUE(std::isfinite(v));
    s.update({}, kRate, 0.1);
    EXPECT_EQ(s.at(3), 0.f) << "no spectrum is silence";
    EXPECT_EQ(AmplitudeSampler({.bands = 0}).bands(), 1);
}
