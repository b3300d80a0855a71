// What a source does to its clip: pitch (without audible aliasing), loop, position,
// stop/pause, the end of the clip, and bad values.
#include "platform/audio/audio_engine.h"
#include "platform/log.h"

#include "audio_test_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

using testing::sineClip;

// Each test runs an engine opened offline at 48000 Hz: it changes a source, calls render to move
// the virtual clock t forward, then checks the returned samples or the state the source reports.
// Output is interleaved stereo, so frame f of channel 0 is out[2 * f]. gtest builds a new fixture
// for each test, so the clock and the engine start afresh, and within a test t carries over from
// one render to the next. The closed-engine test at the end makes its own engine, because it needs
// one that has not been opened.
struct Offline : ::testing::Test {
    AudioEngine audio;
    double t = 0;
    void SetUp() override { audio.openOffline(48000); }
    std::vector<float> render(double seconds) {
        std::vector<float> out;
        // renderOffline takes the time to reach, not a length, so t is advanced first:
        // render(0.45) followed by render(0.1) asks for 0.45 and then 0.55.
        audio.renderOffline(t += seconds, &out);
        return out;
    }
};

// RMS difference between channel 0 of `out` and a sine, over frames [from, to).
double errorAgainstSine(const std::vector<float>& out, double freq, float amp, size_t from, size_t to) {
    double sum = 0;
    for (size_t f = from; f < to; ++f) {
        // Phase counts as well as pitch: frame f is compared with the sine at f / 48000 s, so the
        // source must have started on the first frame of `out`.
        const double want = amp * std::sin(2 * M_PI * freq * double(f) / 48000);
        sum += (out[2 * f] - want) * (out[2 * f] - want);
    }
    return std::sqrt(sum / double(to - from));
}

TEST_F(Offline, APitchedSineComesOutAtTheScaledFrequencyWithLowDistortion) {
    for (double pitch : {0.75, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(pitch);
        SourcePtr s = audio.createSource(sineClip(1000, 2.0));
        s->setPitch(pitch);
        // Starting at t, where the last render ended, puts the clip's first sample on frame 0 of
        // the next buffer in every pass of the loop.
        s->playAt(t);
        // Even at pitch 2 this uses only 1 s of the 2 s clip, so the end of the clip never enters
        // the comparison.
        const std::vector<float> out = render(0.5);
        // Away from the start (where the kernel sees silence before the clip), the output
        // is the ideal sine at pitch × 1000 Hz to within -70 dB of its level.
        EXPECT_LT(errorAgainstSine(out, 1000 * pitch, 0.5f, 1000, 20000), 0.0001);
        s->stop();
    }
}

TEST_F(Offline, PitchingUpAToneAboveTheNewNyquistLeavesAlmostNothing) {
    // 20 kHz at pitch 1.5 would be 30 kHz, above the 24 kHz Nyquist: without the widened
    // kernel it would fold back to 18 kHz at full level.
    SourcePtr s = audio.createSource(sineClip(20000, 1.0));
    s->setPitch(1.5);
    s->play();
    const std::vector<float> out = render(0.5);
    const double level = testing::rms(out, 2, 2000, 20000);
    // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354. The factor 0.0003 is about
    // -70.5 dB, so the limit is roughly 0.0001.
    EXPECT_LT(level, 0.5 / std::sqrt(2) * 0.0003) << "more than -70 dB of alias";
}

TEST_F(Offline, PitchChangesTheDurationAndTheEndIsReported) {
    SourcePtr s = audio.createSource(sineClip(440, 1.0));
    s->setPitch(2.0);
    s->play();
    render(0.45);
    EXPECT_TRUE(s->isPlaying());
    // 0.45 s of output at pitch 2 uses 0.9 s of the clip. At that pitch the 1 s clip lasts 0.5 s,
    // so the next render, up to 0.55 s, passes its end.
    EXPECT_NEAR(s->time(), 0.9, 0.03);
    render(0.1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->finished());
    EXPECT_EQ(s->state(), VoiceState::Stopped);
    EXPECT_DOUBLE_EQ(s->time(), 1.0) << "a finished source reports the clip's end";
    s->play();
    EXPECT_TRUE(s->isPlaying()) << "reported at once, before the mixer has seen the call";
    EXPECT_FALSE(s->finished());
    EXPECT_DOUBLE_EQ(s->time(), 0.0) << "playing a finished source starts it over";
}

TEST_F(Offline, ALoopingClipRepeatsWithoutAGap) {
    std::vector<float> ramp(100);
    for (int i = 0; i < 100; ++i) ramp[size_t(i)] = float(i) / 100;
    SourcePtr s = audio.createSource(AudioClip::fromSamples(ramp, 1, 48000));
    s->setLoop(true);
    s->play();
    const std::vector<float> out = render(1000.0 / 48000);
    // Frame 250, for example, must equal ramp[50], which is 0.5. The 1000 frames cover ten passes,
    // so a sample lost or added at a seam would shift all that follow.
    for (size_t f = 0; f < 1000; ++f) ASSERT_FLOAT_EQ(out[2 * f], ramp[f % 100]) << f;
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(Offline, PositionCanBeSetReadPausedAndRewound) {
    std::vector<float> ramp(48000);
    // Each sample's value is its own time in seconds, so a rendered sample tells the clip position
    // it came from: 0.5 means 0.5 s in.
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / 48000;
    SourcePtr s = audio.createSource(AudioClip::fromSamples(ramp, 1, 48000));
    s->setTime(0.5);
    EXPECT_DOUBLE_EQ(s->time(), 0.5);
    s->play();
    std::vector<float> out = render(0.1);
    EXPECT_FLOAT_EQ(out[0], 0.5f) << "starts from the position set";
    EXPECT_DOUBLE_EQ(s->time(), 0.6);

    s->pause();
    EXPECT_EQ(s->state(), VoiceState::Paused);
    out = render(0.1);
    // Only the last sample has to be silent, which leaves room for a short fade at the start of
    // the pause.
    EXPECT_FLOAT_EQ(out.back(), 0.0f);
    EXPECT_DOUBLE_EQ(s->time(), 0.6);
    s->unpause();
    out = render(0.1);
    EXPECT_FLOAT_EQ(out[0], 0.6f) << "resumes where it was paused";

    s->stop();
    EXPECT_DOUBLE_EQ(s->time(), 0.0);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(render(0.01).back(), 0.0f);
}

TEST_F(Offline, AVolumeChangeRampsInsteadOfJumping) {
    SourcePtr s = audio.createSource(AudioClip::fromSamples(std::vector<float>(48000, 1.0f), 1, 48000));
    s->play();
    // Rendered first so that the source is already sounding at full level when the volume changes.
    render(0.05);
    s->setVolume(0.0f);
    const std::vector<float> out = render(0.05);
    EXPECT_GT(out[0], 0.9f);
    // Frame 100 is about 2 ms after the change: the level must already be falling there, and be
    // zero by the end of the 50 ms.
    EXPECT_LT(out[2 * 100], out[0]);
    EXPECT_FLOAT_EQ(out.back(), 0.0f);
}

TEST_F(Offline, SourcesWithoutAClipOrVoiceAreHarmless) {
    SourcePtr empty = audio.createSource();
    empty->play();
    EXPECT_FALSE(empty->isPlaying());
    EXPECT_TRUE(empty->finished()) << "nothing to play counts as played out";
    SourcePtr s = audio.createSource(sineClip(440, 1.0));
    s->play();
    render(0.1);
    s.reset();  // dropping the last handle silences the sound
    EXPECT_FLOAT_EQ(render(0.1).back(), 0.0f);
    audio.update();
}

TEST_F(Offline, BadValuesAreRefusedAndLeaveTheSourceAsItWas) {
    SourcePtr s = audio.createSource(sineClip(440, 1.0));
    s->setVolume(0.5f);
    s->setPitch(1.25);
    // Capturing starts after the two valid calls, so the eight warnings are one for each refused
    // call below: two volumes, three pitches, a start time, a position and the master volume.
    log::Capture capture;
    s->setVolume(NAN);
    s->setVolume(-1);
    s->setPitch(-2);
    s->setPitch(100);
    s->setPitch(INFINITY);
    s->playAt(NAN);
    s->setTime(INFINITY);
    audio.setMasterVolume(NAN);
    EXPECT_EQ(capture.count(LogLevel::Warning), 8);
    EXPECT_FLOAT_EQ(s->volume(), 0.5f);
    EXPECT_DOUBLE_EQ(s->pitch(), 1.25);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(audio.masterVolume(), 1.0f);
    s->setTimeSamples(-5);
    EXPECT_EQ(s->timeSamples(), 0) << "positions are clamped to the clip";
    // Far past the 48000 samples of a one-second clip, so the position ends up at the clip's
    // length.
    s->setTimeSamples(1 << 30);
    EXPECT_EQ(s->timeSamples(), 48000);
}

TEST(ClosedEngine, SourcesMadeWithoutAnOutputAreInert) {
    AudioEngine audio;
    log::Capture capture;
    SourcePtr s = audio.createSource(sineClip(440, 1.0));
    EXPECT_FALSE(s->valid());
    s->play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(audio.audioTime(), 0.0);
    EXPECT_GE(capture.count(LogLevel::Warning, "no audio output"), 1);
    // Closing the engine under a live source leaves the source inert, not dangling.
    audio.openOffline();
    SourcePtr live = audio.createSource(sineClip(440, 1.0));
    live->play();
    audio.close();
    live->stop();
    live->play();
    live.reset();
}

}  // namespace
}  // namespace engine
