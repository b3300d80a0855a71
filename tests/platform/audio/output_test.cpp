// What leaves the mixer besides sources: generators, the spectrum and the recording.
#include "platform/audio/audio_engine.h"
#include "platform/audio/simulated_audio_backend.h"
#include "platform/log.h"

#include "audio_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace engine {
namespace {

using testing::loudFrames;

// Clicks on every frame whose audio-clock index is a multiple of `period`, as a
// metronome would, and remembers what it was told.
struct Ticker : AudioGenerator {
    uint64_t period;
    // Frame the next block should start at. Beginning at 0, it suits a ticker added before the
    // clock has moved.
    uint64_t nextExpected = 0;
    // Drops to false at the first gap or repeat and stays there. A frozen clock clears it too, as
    // the same audioFrame then comes twice.
    bool contiguous = true;
    int calls = 0;
    explicit Ticker(uint64_t p) : period(p) {}
    // Places clicks by ctx.audioFrame alone, so they do not depend on where blocks are cut: with a
    // period of 5000, a 200-frame block starting at 4900 clicks at f = 100. Samples are added to
    // out, not assigned, which keeps what the buffer already holds.
    void generate(float* out, int frames, const GeneratorContext& ctx) override {
        ++calls;
        if (ctx.audioFrame != nextExpected) contiguous = false;
        nextExpected = ctx.audioFrame + uint64_t(frames);
        for (int f = 0; f < frames; ++f)
            if ((ctx.audioFrame + uint64_t(f)) % period == 0)
                for (int c = 0; c < ctx.channels; ++c) out[f * ctx.channels + c] += 1.0f;
    }
};

TEST(Generators, RunPerBlockOnTheAudioClockAndStopWhenRemoved) {
    AudioEngine audio;
    audio.openOffline(48000);
    auto ticker = std::make_shared<Ticker>(20571);  // 140 bpm at 48 kHz
    const int id = audio.addGenerator(ticker);
    ASSERT_GE(id, 0);
    std::vector<float> out;
    audio.renderOffline(1.0, &out);
    // A fourth click would fall on 3 x 20571 = 61713, past the 48000 frames rendered.
    EXPECT_EQ(loudFrames(out, 2), (std::vector<int64_t>{0, 20571, 41142}));
    EXPECT_TRUE(ticker->contiguous) << "each block follows the last on the audio clock";

    // While paused the clock stands still and the generator is not run.
    audio.setPaused(true);
    const int calls = ticker->calls;
    audio.renderOffline(1.5, &out);
    EXPECT_EQ(ticker->calls, calls);
    audio.setPaused(false);

    // The count is read only after update(). A use count of 1 means the engine's shared_ptr is
    // gone and the test's own is the last.
    audio.removeGenerator(id);
    audio.update();
    EXPECT_EQ(ticker.use_count(), 1) << "the engine let go once the mixer had";
    std::vector<float> after;
    // The clock goes on from frame 48000, so a ticker still attached would click at 61713. The
    // fresh vector keeps the earlier clicks out of the check.
    audio.renderOffline(3.0, &after);
    EXPECT_TRUE(loudFrames(after, 2).empty());
}

TEST(Generators, OneThatIgnoresThePauseKeepsRunning) {
    AudioEngine audio;
    audio.openOffline(48000);
    auto ticker = std::make_shared<Ticker>(5000);  // longer than a block: one tick per block
    audio.addGenerator(ticker, true);
    audio.setPaused(true);
    std::vector<float> out;
    audio.renderOffline(0.1, &out);
    // Without this, a generator that was never run would pass the comparison below as 0 == 0.
    EXPECT_GT(ticker->calls, 0);
    // The clock is frozen at frame 0, so every block starts with a tick: it is heard.
    EXPECT_EQ(loudFrames(out, 2).size(), size_t(ticker->calls));
}

TEST(Spectrum, TheAnalyzerMatchesADirectFourierSumForEveryWindow) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(-1, 1);
    std::vector<float> in(128);
    for (float& x : in) x = d(rng);
    SpectrumAnalyzer a;
    for (SpectrumWindow w : {SpectrumWindow::Rectangular, SpectrumWindow::Hann, SpectrumWindow::BlackmanHarris}) {
        std::vector<float> out(64);
        ASSERT_TRUE(a.analyze(in, out, w));
        // The same window, applied by hand, then a plain DFT.
        std::vector<float> ref(128);
        std::vector<float> ones(128, 1.0f), wout(64);
        double wsum = 0;
        for (size_t i = 0; i < 128; ++i) {
            // Dividing by 127, not 128, makes the window symmetric: its last weight equals its
            // first.
            const double x = 2 * M_PI * double(i) / 127;
            const double wi = w == SpectrumWindow::Rectangular ? 1
                              : w == SpectrumWindow::Hann
                                  ? 0.5 - 0.5 * std::cos(x)
                                  : 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
            ref[i] = float(in[i] * wi);
            // The sum of the weights undoes the level the window takes away: 128 for the
            // rectangular window, 63.5 for Hann. Scaled by 2 / wsum, a sine on a bin centre reads
            // its amplitude.
            wsum += wi;
        }
        // Bin 0 is left out. The factor 2 makes up for the half of a sine that lands on the
        // negative frequency, and a constant offset has no such twin.
        for (size_t k = 1; k < 64; ++k) {
            double re = 0, im = 0;
            for (size_t n = 0; n < 128; ++n) {
                re += ref[n] * std::cos(2 * M_PI * double(k * n) / 128);
                im -= ref[n] * std::sin(2 * M_PI * double(k * n) / 128);
            }
            EXPECT_NEAR(out[k], 2 * std::hypot(re, im) / wsum, 1e-4) << "bin " << k;
        }
    }
    // 200 samples fit 100 bins two to one, so the bin count alone is the reason for the refusal.
    std::vector<float> odd(100);
    EXPECT_FALSE(a.analyze(std::vector<float>(200), odd, SpectrumWindow::Hann)) << "100 bins is not a power of two";
}

TEST(Spectrum, APlayingToneShowsItsBinInTheMixAndInItsSource) {
    AudioEngine audio;
    audio.openOffline(48000);
    // 1031.25 Hz is exactly bin 44 of a 2048-point transform at 48 kHz.
    SourcePtr tone = audio.createSource(testing::sineClip(1031.25, 2.0, 48000, 1, 0.5f));
    SourcePtr other = audio.createSource(testing::sineClip(3000, 2.0, 48000, 1, 0.5f));
    std::vector<float> bins(1024);
    EXPECT_FALSE(audio.spectrum(bins, tone.get())) << "a source that is not playing has no spectrum";
    tone->play();
    other->play();
    audio.renderOffline(0.5);

    ASSERT_TRUE(audio.spectrum(bins));
    // Bins are 48000 / 2048 = 23.4375 Hz apart, which puts 3000 Hz on bin 128. Both tones are
    // equally loud, so the search stops before bin 60 to keep the other one out.
    EXPECT_EQ(std::max_element(bins.begin(), bins.begin() + 60) - bins.begin(), 44);
    EXPECT_NEAR(bins[44], 0.5, 0.01) << "a sine on a bin centre reads its amplitude";
    EXPECT_GT(bins[128], 0.3) << "the mix holds the 3 kHz tone as well";

    ASSERT_TRUE(audio.spectrum(bins, tone.get()));
    EXPECT_NEAR(bins[44], 0.5, 0.01);
    EXPECT_LT(bins[128], 0.001) << "a source's spectrum is its own output only";

    tone->setVolume(0.5f);
    // The further 0.1 s is 4800 frames, more than the 2048 the transform looks at, so no sample
    // from before the volume change is left in it.
    audio.renderOffline(0.6);
    ASSERT_TRUE(audio.spectrum(bins, tone.get()));
    EXPECT_NEAR(bins[44], 0.25, 0.01) << "the source's volume counts, the master volume does not";
}

TEST(Limiter, AMixWithinFullScalePassesUntouchedAndALouderOneIsHeldAtIt) {
    AudioEngine audio;
    audio.openOffline(48000);
    const std::vector<float> tone = testing::sineSamples(440, 1.0, 48000, 1, 0.6f);
    SourcePtr a = audio.createSource(AudioClip::fromSamples(tone, 1, 48000));
    a->play();
    // The same tone on top from 0.3 to 0.5 s: 1.2 at its crests.
    SourcePtr b = audio.createSource(testing::sineClip(440, 0.2, 48000, 1, 0.6f));
    // 0.3 s is exactly 132 periods of 440 Hz, so the second tone starts in phase with the first
    // and their crests add up. Another start time could make them partly cancel.
    b->playAt(0.3);
    std::vector<float> out;
    audio.renderOffline(0.25, &out);
    EXPECT_NEAR(audio.takeOutputPeak(), 0.6f, 1e-3);
    audio.renderOffline(1.0, &out);
    EXPECT_FLOAT_EQ(audio.takeOutputPeak(), 1.0f) << "the meter reads after the limiter";
    EXPECT_EQ(audio.takeOutputPeak(), 0.0f) << "each reading starts again";

    auto peakOf = [&](double from, double to) {
        float p = 0;
        for (size_t f = size_t(from * 48000); f < size_t(to * 48000); ++f) p = std::max(p, std::fabs(out[f * 2]));
        return p;
    };
    // Compares for exact equality up to where the second tone enters. ASSERT stops at the first
    // difference instead of reporting thousands.
    for (size_t f = 0; f < size_t(0.3 * 48000); ++f) ASSERT_EQ(out[f * 2], tone[f]) << "untouched below full scale, frame " << f;
    EXPECT_LE(peakOf(0, 1.0), 1.0f);
    EXPECT_GT(peakOf(0.3, 0.5), 0.97f) << "held at full scale, not squashed";
    // The second tone ends at 0.5 s, which leaves the limiter 0.3 s to recover before this range
    // begins.
    EXPECT_NEAR(peakOf(0.8, 1.0), 0.6f, 0.002f) << "back to the tone's own level soon after";
}

TEST(Recording, OfflineRecordingHoldsExactlyTheMixedSamples) {
    testing::TempDir dir;
    AudioEngine audio;
    audio.openOffline(48000);
    // Moves the clock on before recording starts, without collecting the output, so the file and
    // mixed both begin at 0.1 s.
    audio.renderOffline(0.1);
    ASSERT_TRUE(audio.startRecording(dir.file("take.wav")));
    SourcePtr s = audio.createSource(testing::sineClip(440, 0.3));
    s->playAt(0.15);
    std::vector<float> mixed;
    // Thirty steps of a sixtieth of a second reach 0.6 s, each appending to mixed. The sine, from
    // 0.15 to 0.45 s, lies wholly inside the take.
    for (int frame = 1; frame <= 30; ++frame) audio.renderOffline(0.1 + frame / 60.0, &mixed);
    ASSERT_TRUE(audio.stopRecording());

    int channels = 0, rate = 0;
    const std::vector<float> file = testing::readSoundFile(dir.file("take.wav"), &channels, &rate);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(file, mixed) << "bit for bit";
    EXPECT_FALSE(audio.stopRecording()) << "nothing left to stop";
}

TEST(Recording, ADeviceRecordingGoesThroughTheWriterThread) {
    testing::TempDir dir;
    auto sim = std::make_shared<SimulatedAudioBackend>();
    AudioEngine audio;
    AudioDeviceConfig c;
    c.backend = sim;
    ASSERT_TRUE(audio.openDevice(c));
    ASSERT_TRUE(audio.startRecording(dir.file("live.wav")));
    SourcePtr s = audio.createSource(testing::clickClip());
    // 0.02 s is frame 960, the first frame of the third 480-frame callback.
    s->playAt(0.02);
    for (int i = 0; i < 10; ++i) sim->pump();
    // Nobody pumps the simulated device while stopRecording waits, so the file is
    // finished once the device has let go of the recorder (the next callback).
    EXPECT_TRUE(audio.stopRecording());
    sim->pump();
    sim->output.resize(sim->output.size() - 480 * 2);  // the last callback is not recorded
    audio.update();
    const std::vector<float> file = testing::readSoundFile(dir.file("live.wav"));
    EXPECT_EQ(file, sim->output);
    EXPECT_EQ(loudFrames(file, 2), std::vector<int64_t>{960});
}

TEST(Recording, AFileThatCannotBeCreatedIsReported) {
    AudioEngine audio;
    audio.openOffline();
    // Must exist before startRecording() is called, to catch the error it logs.
    log::Capture capture;
    EXPECT_FALSE(audio.startRecording("/nonexistent-folder/take.wav"));
    EXPECT_EQ(capture.count(LogLevel::Error, "/nonexistent-folder/take.wav"), 1);
    EXPECT_FALSE(audio.recording());
}

}  // namespace
}  // namespace engine
