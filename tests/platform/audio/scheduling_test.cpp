// Scheduled starts land on their exact sample in the offline mix; the listener pause
// halts the audio clock and every source that does not ignore it.
#include "platform/audio/audio_engine.h"

#include "audio_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace engine {
namespace {

using testing::clickClip;
using testing::loudFrames;

// Renders like the headless host: one call per 60 Hz frame of the virtual clock.
std::vector<float> renderFrames(AudioEngine& audio, double from, double until) {
    std::vector<float> out;
    for (double t = from + 1.0 / 60; t < until + 1e-9; t += 1.0 / 60) audio.renderOffline(t, &out);
    audio.renderOffline(until, &out);
    return out;
}

struct ClickCase {
    int rate;
    double time;
};

class ScheduledClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ScheduledClick, StartsOnTheSampleRoundedFromItsTime) {
    const ClickCase c = GetParam();
    AudioEngine audio;
    audio.openOffline(c.rate);
    SourcePtr s = audio.createSource(clickClip(c.rate));
    s->playAt(c.time);
    const std::vector<float> out = renderFrames(audio, 0, 1.0);
    const std::vector<int64_t> expected{std::llround(c.time * c.rate)};
    EXPECT_EQ(loudFrames(out, 2, 0.5f, 0), expected);
    EXPECT_EQ(loudFrames(out, 2, 0.5f, 1), expected) << "a mono clip plays on both channels";
}

INSTANTIATE_TEST_SUITE_P(MidBuffer, ScheduledClick,
                         ::testing::Values(ClickCase{48000, 0.0}, ClickCase{48000, 7.0 / 48000},
                                           ClickCase{48000, 0.5 + 0.3 / 48000},      // rounds down
                                           ClickCase{48000, 0.25 + 0.5 / 48000},     // rounds half away
                                           ClickCase{48000, 1023.0 / 48000},         // last frame of a block
                                           ClickCase{48000, 1025.0 / 48000},         // second block
                                           ClickCase{48000, 799.0 / 48000},          // last frame of a host frame
                                           ClickCase{44100, 0.123456}, ClickCase{44100, 0.987654}));

TEST(Scheduling, TwoHundredClicksScheduledAtOnceEachLandOnItsSample) {
    AudioEngine audio;
    audio.openOffline(48000);
    ClipPtr click = clickClip();
    std::vector<double> times;
    uint32_t lcg = 12345;
    double t = 0.01;
    for (int i = 0; i < 200; ++i) {
        lcg = lcg * 1664525u + 1013904223u;
        t += 0.005 + double(lcg % 1000) / 100000.0;  // 5..15 ms apart, never overlapping
        times.push_back(t);
    }
    // Scheduled out of order (37 and 200 are coprime, so every click is scheduled once).
    std::vector<SourcePtr> sources;
    std::set<int64_t> expected;
    for (int i = 0; i < 200; ++i) {
        const double at = times[size_t(i * 37 % 200)];
        SourcePtr s = audio.createSource(click);
        s->playAt(at);
        expected.insert(std::llround(at * 48000));
        sources.push_back(s);
    }
    const std::vector<float> out = renderFrames(audio, 0, t + 0.1);
    const std::vector<int64_t> got = loudFrames(out, 2);
    EXPECT_EQ(std::vector<int64_t>(expected.begin(), expected.end()), got);
    for (auto& s : sources) EXPECT_TRUE(s->finished());
}

TEST(Scheduling, MovingAScheduledStartPlaysItOnlyAtTheNewTime) {
    AudioEngine audio;
    audio.openOffline(48000);
    SourcePtr early = audio.createSource(clickClip());
    SourcePtr later = audio.createSource(clickClip());
    SourcePtr idle = audio.createSource(clickClip());
    early->playAt(0.5);
    early->setScheduledStartTime(0.25 + 3.0 / 48000);  // moved earlier before any mixing
    later->playAt(0.3);
    idle->setScheduledStartTime(0.4);  // a stopped source has no start to move

    std::vector<float> out = renderFrames(audio, 0, 0.2);
    later->setScheduledStartTime(0.7);  // moved later while the clock runs
    EXPECT_NEAR(later->scheduledStartTime(), 0.7, 1e-9);
    const std::vector<float> rest = renderFrames(audio, 0.2, 1.0);
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_EQ(loudFrames(out, 2), (std::vector<int64_t>{12003, 33600}));
    EXPECT_FALSE(idle->isPlaying());
}

TEST(Scheduling, AStartAlreadyInThePastPlaysAtOnce) {
    AudioEngine audio;
    audio.openOffline(48000);
    renderFrames(audio, 0, 0.5);
    SourcePtr s = audio.createSource(clickClip());
    s->playAt(0.1);
    const std::vector<float> out = renderFrames(audio, 0.5, 0.6);
    EXPECT_EQ(loudFrames(out, 2), std::vector<int64_t>{0}) << "the first frame after the call";
}

TEST(Scheduling, ListenerPauseHaltsTheClockAndDelaysAScheduledStartToItsSample) {
    AudioEngine audio;
    audio.openOffline(48000);
    SourcePtr s = audio.createSource(clickClip());
    s->playAt(0.5);
    std::vector<float> out = renderFrames(audio, 0, 0.3);
    EXPECT_DOUBLE_EQ(audio.audioTime(), 0.3);

    audio.setPaused(true);
    const std::vector<float> paused = renderFrames(audio, 0.3, 0.8);  // host time runs on
    EXPECT_DOUBLE_EQ(audio.audioTime(), 0.3) << "the audio clock stands still while paused";
    EXPECT_DOUBLE_EQ(audio.outputTime(), 0.8);
    EXPECT_TRUE(loudFrames(paused, 2).empty());
    EXPECT_EQ(s->state(), VoiceState::Scheduled);

    audio.setPaused(false);
    const std::vector<float> after = renderFrames(audio, 0.8, 1.5);
    EXPECT_DOUBLE_EQ(audio.audioTime(), 1.0) << "the clock resumes where it stopped";
    // On the clock the click is at 0.5 s: 0.2 s after the pause ended.
    EXPECT_EQ(loudFrames(after, 2), std::vector<int64_t>{9600});
}

// A constant clip shows who is sounding: the sum of the playing levels.
ClipPtr level(float value) {
    return AudioClip::fromSamples(std::vector<float>(4800, value), 1, 48000, "level");
}

TEST(Scheduling, PauseIgnoringSourcesPlayThroughThePauseAndOthersHoldTheirPlace) {
    AudioEngine audio;
    audio.openOffline(48000);
    SourcePtr game = audio.createSource(level(0.25f));
    SourcePtr menu = audio.createSource(level(0.5f));
    game->setLoop(true);
    menu->setLoop(true);
    menu->setIgnoreListenerPause(true);
    game->play();
    menu->play();
    std::vector<float> before = renderFrames(audio, 0, 0.1);
    EXPECT_FLOAT_EQ(before.back(), 0.75f);

    audio.setPaused(true);
    const int64_t held = game->timeSamples();
    std::vector<float> during = renderFrames(audio, 0.1, 0.2);
    EXPECT_FLOAT_EQ(during.front(), 0.5f) << "only the menu source sounds";
    EXPECT_FLOAT_EQ(during.back(), 0.5f);
    EXPECT_EQ(game->timeSamples(), held) << "a paused game source keeps its position";
    EXPECT_TRUE(game->isPlaying());

    // A menu sound started during the pause plays at once. (Clicks at 0.2, so every
    // sum stays within full scale, where the output limiter leaves the mix alone.)
    SourcePtr blip = audio.createSource(clickClip());
    blip->setVolume(0.2f);
    blip->setIgnoreListenerPause(true);
    blip->play();
    SourcePtr gameBlip = audio.createSource(clickClip());
    gameBlip->setVolume(0.2f);
    gameBlip->play();
    during = renderFrames(audio, 0.2, 0.3);
    EXPECT_FLOAT_EQ(during[0], 0.7f);
    EXPECT_FLOAT_EQ(during[2], 0.5f);

    audio.setPaused(false);
    const std::vector<float> resumed = renderFrames(audio, 0.3, 0.4);
    EXPECT_FLOAT_EQ(resumed[0], 0.95f) << "the game's own sound waited for the pause to end";
    EXPECT_FLOAT_EQ(resumed.back(), 0.75f);
}

TEST(Scheduling, SourceAndMasterVolumesMultiply) {
    AudioEngine audio;
    audio.openOffline(48000);
    audio.setMasterVolume(0.5f);
    renderFrames(audio, 0, 0.1);  // let the master ramp settle
    SourcePtr s = audio.createSource(clickClip());
    s->setVolume(0.5f);
    s->playAt(0.15);
    const std::vector<float> out = renderFrames(audio, 0.1, 0.2);
    EXPECT_FLOAT_EQ(out[size_t(2400 * 2)], 0.25f);
    EXPECT_EQ(loudFrames(out, 2, 0.1f), std::vector<int64_t>{2400});
}

}  // namespace
}  // namespace engine
