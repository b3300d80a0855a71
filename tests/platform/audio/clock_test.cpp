// The audio clock on a (simulated) device: small buffers, loss and reopen, the
// smoothed reading, and the silent fallback when there is no device at all.
#include "platform/audio/audio_engine.h"
#include "platform/audio/simulated_audio_backend.h"
#include "platform/log.h"

#include "audio_test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace engine {
namespace {

using testing::clickClip;
using testing::loudFrames;

struct SimulatedDevice : ::testing::Test {
    std::shared_ptr<SimulatedAudioBackend> sim = std::make_shared<SimulatedAudioBackend>();
    double now = 100.0;  // the fake wall clock
    AudioEngine audio;

    bool open(int bufferFrames = 480, int rate = 48000) {
        sim->hardware = {rate, 2, bufferFrames};
        AudioDeviceConfig c;
        c.backend = sim;
        c.clock = [this] { return now; };
        return audio.openDevice(c);
    }
};

TEST_F(SimulatedDevice, SmallBuffersKeepScheduledStartsOnTheirSample) {
    ASSERT_TRUE(open(64));
    EXPECT_EQ(audio.mode(), AudioEngine::Mode::Device);
    EXPECT_EQ(audio.bufferFrames(), 64);
    SourcePtr a = audio.createSource(clickClip());
    SourcePtr b = audio.createSource(clickClip());
    a->playAt(100.0 / 48000);
    b->playAt(2047.0 / 48000);
    for (int i = 0; i < 40; ++i) sim->pump();
    EXPECT_EQ(audio.audioFrames(), 40u * 64u);
    EXPECT_EQ(loudFrames(sim->output, 2), (std::vector<int64_t>{100, 2047}));
}

TEST_F(SimulatedDevice, TheDeviceRateIsTakenWhenItDiffersFromTheWish) {
    ASSERT_TRUE(open(480, 44100));
    EXPECT_EQ(audio.sampleRate(), 44100);
    SourcePtr s = audio.createSource(clickClip(44100));
    s->playAt(0.01);
    for (int i = 0; i < 3; ++i) sim->pump();
    EXPECT_EQ(loudFrames(sim->output, 2), std::vector<int64_t>{441});
}

TEST_F(SimulatedDevice, ALostDeviceIsReopenedAndTheClockCarriesOn) {
    ASSERT_TRUE(open(480));
    SourcePtr s = audio.createSource(clickClip());
    s->playAt(0.1);
    for (int i = 0; i < 5; ++i) sim->pump();
    const double before = audio.audioTime();
    const double smoothBefore = audio.smoothedAudioTime();
    EXPECT_DOUBLE_EQ(before, 0.05);

    sim->disconnect();
    sim->hardware.sampleRate = 44100;  // the new device prefers another rate
    sim->pump();                        // a lost device delivers nothing
    EXPECT_DOUBLE_EQ(audio.audioTime(), before);
    log::Capture capture;
    audio.update();
    EXPECT_EQ(sim->opens(), 2);
    EXPECT_EQ(capture.count(LogLevel::Warning, "lost"), 1);
    EXPECT_EQ(sim->format().sampleRate, 48000) << "reopened at the mixer's rate";

    EXPECT_GE(audio.audioTime(), before);
    EXPECT_GE(audio.smoothedAudioTime(), smoothBefore);
    for (int i = 0; i < 10; ++i) {
        const double t = audio.audioTime();
        sim->pump();
        EXPECT_GT(audio.audioTime(), t);
    }
    EXPECT_DOUBLE_EQ(audio.audioTime(), 0.15);
    EXPECT_EQ(loudFrames(sim->output, 2), std::vector<int64_t>{4800}) << "the start kept its sample across the reopen";
}

TEST_F(SimulatedDevice, WhenTheDeviceCannotComeBackTheMixGoesOnSilently) {
    ASSERT_TRUE(open(480));
    for (int i = 0; i < 5; ++i) sim->pump();
    const double before = audio.audioTime();
    sim->disconnect();
    sim->refuseOpens = -1;
    audio.update();
    EXPECT_EQ(audio.mode(), AudioEngine::Mode::Silent);
    // The silent pacer runs on the real wall clock.
    for (int i = 0; i < 200 && audio.audioTime() <= before + 0.02; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(audio.audioTime(), before + 0.02);
}

TEST_F(SimulatedDevice, NoDeviceAtAllStillGivesAnAdvancingClockWithAWarning) {
    sim->refuseOpens = -1;
    log::Capture capture;
    EXPECT_FALSE(open());
    EXPECT_EQ(audio.mode(), AudioEngine::Mode::Silent);
    EXPECT_GE(capture.count(LogLevel::Warning, "silently"), 1);
    SourcePtr s = audio.createSource(clickClip());
    s->playAt(0.02);
    // The pacer thread publishes the source's end and the clock separately: wait for both.
    for (int i = 0; i < 200 && !(s->finished() && audio.audioTime() > 0.02); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(s->finished()) << "scheduled sounds still run their course";
    EXPECT_GT(audio.audioTime(), 0.02);
}

TEST_F(SimulatedDevice, SmoothedTimeInterpolatesBetweenCallbacksAndNeverGoesBack) {
    ASSERT_TRUE(open(480));
    sim->pump();  // at wall time 100.000: 10 ms delivered
    EXPECT_DOUBLE_EQ(audio.smoothedAudioTime(), 0.010);
    now = 100.004;
    EXPECT_NEAR(audio.smoothedAudioTime(), 0.014, 1e-9);
    now = 100.050;  // the callback is late: do not run ahead by more than one buffer
    EXPECT_NEAR(audio.smoothedAudioTime(), 0.020, 1e-9);
    now = 100.051;
    sim->pump();  // raw clock 0.020
    EXPECT_NEAR(audio.smoothedAudioTime(), 0.020, 1e-9);

    // A callback arriving early makes the raw clock lag the estimate: hold, never go back.
    now = 100.060;
    const double ahead = audio.smoothedAudioTime();
    EXPECT_NEAR(ahead, 0.029, 1e-9);
    now = 100.0605;
    sim->pump();  // raw 0.030, stamp 100.0605
    EXPECT_GE(audio.smoothedAudioTime(), ahead);

    // While the listener is paused the reading stands still.
    audio.setPaused(true);
    const double atPause = audio.smoothedAudioTime();
    for (int i = 0; i < 5; ++i) {
        now += 0.01;
        sim->pump();
        EXPECT_DOUBLE_EQ(audio.smoothedAudioTime(), atPause);
    }
}

TEST_F(SimulatedDevice, EveryVoiceInUseGivesAnInertSourceAndAWarning) {
    AudioDeviceConfig c;
    c.backend = sim;
    c.maxSources = 3;
    ASSERT_TRUE(audio.openDevice(c));
    std::vector<SourcePtr> held;
    for (int i = 0; i < 3; ++i) held.push_back(audio.createSource(clickClip()));
    log::Capture capture;
    SourcePtr extra = audio.createSource(clickClip());
    EXPECT_FALSE(extra->valid());
    EXPECT_EQ(capture.count(LogLevel::Warning, "voices are in use"), 1);
    extra->play();
    EXPECT_FALSE(extra->isPlaying());
    // A voice freed by dropping its source can be had again.
    held.pop_back();
    EXPECT_TRUE(audio.createSource(clickClip())->valid());
}

TEST(SdlDevice, TheDummyDriverOpensAndItsClockAdvances) {
    // CTest runs with SDL_AUDIODRIVER=dummy; this machine has no sound card either way.
    AudioEngine audio;
    audio.openDevice();
    ASSERT_NE(audio.mode(), AudioEngine::Mode::Closed);
    SourcePtr s = audio.createSource(clickClip(audio.sampleRate()));
    s->playAt(0.05);
    double last = 0;
    for (int i = 0; i < 400 && audio.audioTime() < 0.2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const double t = audio.smoothedAudioTime();
        EXPECT_GE(t, last);
        last = t;
        audio.update();
    }
    EXPECT_GE(audio.audioTime(), 0.2) << audio.outputName();
    EXPECT_TRUE(s->finished());
}

}  // namespace
}  // namespace engine

TEST(CurrentEngine, IsNeverOneThatWasDestroyed) {
    // A new engine made before the old one goes, then both destroyed out of order.
    engine::AudioEngine* before = engine::AudioEngine::current();
    auto first = std::make_unique<engine::AudioEngine>();
    auto second = std::make_unique<engine::AudioEngine>();
    first.reset();
    EXPECT_EQ(engine::AudioEngine::current(), second.get());
    second.reset();
    EXPECT_EQ(engine::AudioEngine::current(), before);
}
