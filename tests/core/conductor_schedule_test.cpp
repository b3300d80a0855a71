// Whole levels rendered offline and read back sample by sample: every floor kick
// starts on the sample at which the planet reaches its floor, whatever the tempo,
// the pitch and the offset; the song starts on its scheduled sample; and over a
// ten-minute song the position stays within a sample of the audio actually played.
#include "audio/ConductorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

using audiotest::ConductorRun;

// A winding path of `floors` steps: each step turns by at most 90°, never doubling back.
std::string windingPath(int floors, uint32_t seed) {
    const std::string dirs = "RUDLECQZ";
    std::string path = "R";
    uint32_t lcg = seed;
    while (int(path.size()) < floors) {
        lcg = lcg * 1664525u + 1013904223u;
        const char c = dirs[(lcg >> 16) % dirs.size()];
        const float turn = std::fabs(scrLevelMaker::GetAngleFromFloorCharDirection(c) -
                                     scrLevelMaker::GetAngleFromFloorCharDirection(path.back()));
        if (std::min(turn, 360.f - turn) <= 90.f) path += c;
    }
    return path;
}

struct Tempo {
    float bpm;
    double pitch;
};

class FloorKicks : public ConductorRun, public ::testing::WithParamInterface<Tempo> {};

TEST_P(FloorKicks, EveryKickStartsOnTheSampleWhereThePlanetReachesItsFloor) {
    const Tempo tempo = GetParam();
    const auto& floors = build(windingPath(200, uint32_t(tempo.bpm)), tempo.bpm, float(tempo.pitch));
    ASSERT_EQ(floors.size(), 201u);
    conductor->addoffset = 0.37f;
    conductor->calibration_i = 0.05f;  // when presses count, not when the music plays

    // The song: silent on the left; on the right a click at its first sample and one
    // at the song time of every floor. Kicks and count-in play on both channels.
    const double last = floors.back()->entryTime + conductor->addoffset;
    std::vector<float> samples(size_t((last + 1.0) * kRate) * 2, 0.f);
    samples[1] = kSongClickLevel;
    for (size_t i = 1; i < floors.size(); ++i)
        samples[size_t(std::llround((floors[i]->entryTime + conductor->addoffset) * kRate)) * 2 + 1] = kSongClickLevel;
    song->setClip(engine::AudioEngine::clipFromSamples(std::move(samples), 2, kRate, "click song"));

    capturing = true;
    runFrames(2);
    conductor->StartMusic();
    struct Reading {
        double audioTime, position;
    };
    std::vector<Reading> readings;
    const double end = 1.2 + last / tempo.pitch + 0.3;
    while (now() < end) {
        frame();
        readings.push_back({audio.audioTime(), conductor->songposition_minusv()});
    }

    auto left = [&](int64_t f) { return capture[size_t(f) * 2]; };
    auto songAt = [&](int64_t f) { return capture[size_t(f) * 2 + 1] - capture[size_t(f) * 2]; };
    const int64_t frames = int64_t(capture.size() / 2);

    // The song's first sample lands on its scheduled sample.
    const int64_t songStart = std::llround(conductor->dspTimeSong * kRate);
    int64_t firstSong = -1;
    for (int64_t f = 0; f < frames && firstSong < 0; ++f)
        if (std::fabs(songAt(f)) > 0.01f) firstSong = f;
    EXPECT_EQ(firstSong, songStart);
    if (tempo.pitch == 1.0) {
        EXPECT_EQ(songAt(songStart), kSongClickLevel) << "played as it is";
    }

    std::vector<int64_t> kicks, hats, crashes;
    for (int64_t f = 0; f < frames; ++f) {
        const float x = left(f);
        if (x == 0.f) continue;
        // The crash comes with the last kick.
        const bool kick = x == kKickLevel || x == kKickLevel + kCrashLevel;
        const bool crash = x == kCrashLevel || x == kKickLevel + kCrashLevel;
        ASSERT_TRUE(kick || crash || x == kHatLevel) << "only whole sounds on the left; " << x << " at frame " << f;
        if (kick) kicks.push_back(f);
        if (crash) crashes.push_back(f);
        if (x == kHatLevel) hats.push_back(f);
    }
    ASSERT_EQ(kicks.size(), floors.size() - 1);
    for (size_t i = 1; i < floors.size(); ++i) {
        const double entry = floors[i]->entryTime;
        // Where the planet reaches the floor, from the conductor's own readings: the
        // last reading before it, carried forward at the song's pace.
        size_t r = 0;
        while (r + 1 < readings.size() && readings[r + 1].position <= entry) ++r;
        ASSERT_LE(readings[r].position, entry);
        const double reached = readings[r].audioTime + (entry - readings[r].position) / tempo.pitch;
        EXPECT_LE(std::fabs(double(kicks[i - 1]) - reached * kRate), 1.0) << "floor " << i;
        // And the song's own click for that floor sounds with it (the click sits on a
        // whole frame of the song, so resampling may move its peak by a sample).
        int64_t peak = kicks[i - 1];
        for (int64_t f = kicks[i - 1] - 20; f <= kicks[i - 1] + 20; ++f)
            if (std::fabs(songAt(f)) > std::fabs(songAt(peak))) peak = f;
        EXPECT_LE(std::abs(peak - kicks[i - 1]), 2) << "floor " << i;
    }

    // The count-in: four hats a beat apart from the song's time 0, and a crash on the last floor.
    ASSERT_EQ(hats.size(), 4u);
    const double crotchet = 60.0 / tempo.bpm;
    for (int k = 0; k < 4; ++k) {
        const double at = conductor->dspTimeSong + (crotchet * k + conductor->addoffset) / tempo.pitch;
        EXPECT_LE(std::fabs(double(hats[size_t(k)]) - at * kRate), 1.0) << "hat " << k;
    }
    ASSERT_EQ(crashes.size(), 1u);
    EXPECT_EQ(crashes[0], kicks.back());
}

INSTANTIATE_TEST_SUITE_P(ThreeTemposTwoPitches, FloorKicks,
                         ::testing::Values(Tempo{97, 1.0}, Tempo{97, 1.25}, Tempo{150, 1.0}, Tempo{150, 1.25},
                                           Tempo{211.7f, 1.0}, Tempo{211.7f, 1.25}),
                         [](const auto& info) {
                             return "bpm" + std::to_string(int(info.param.bpm)) + "_pitch" +
                                    std::to_string(int(std::lround(info.param.pitch * 100)));
                         });

class LongSong : public ConductorRun, public ::testing::WithParamInterface<double> {};

TEST_P(LongSong, ThePositionStaysWithinASampleOfThePlayedAudioForTenMinutes) {
    const double pitch = GetParam();
    constexpr int kSongRate = 8000;  // ten minutes, kept small
    std::vector<float> samples(size_t(600 * kSongRate));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.1f * float(std::sin(double(i) * 0.05));
    song->setClip(engine::AudioEngine::clipFromSamples(std::move(samples), 1, kSongRate, "long song"));
    song->setPitch(pitch);
    conductor->bpm = 120;
    runFrames(2);
    conductor->StartMusic();
    runUntil(1.2);
    ASSERT_TRUE(song->isPlaying());

    const double oneSample = 1.0 / kRate;
    double previous = -1e9, worstClock = 0, worstPlayed = 0;
    int64_t checked = 0;
    while (song->isPlaying()) {
        frame();
        const double position = conductor->songposition_minusi();
        const double delivered = double(audio.audioFrames()) / kRate;
        const double fromClock = pitch * (delivered - conductor->dspTimeSong);
        if (fromClock < 0) continue;
        ASSERT_GE(position, previous) << "the position went back at frame " << frames;
        previous = position;
        worstClock = std::max(worstClock, std::fabs(position - fromClock));
        if (song->isPlaying()) worstPlayed = std::max(worstPlayed, std::fabs(position - song->time()));
        ++checked;
    }
    EXPECT_GT(checked, int64_t(600 / pitch * kFps) - 10) << "read at every frame of the song";
    EXPECT_LT(worstClock, oneSample) << "position against the samples delivered";
    EXPECT_LT(worstPlayed, oneSample) << "position against the song's own playback position";
    EXPECT_NEAR(previous, 600.0, pitch / kFps + oneSample) << "it reached the end without drifting";
}

INSTANTIATE_TEST_SUITE_P(Pitches, LongSong, ::testing::Values(1.0, 1.25), [](const auto& info) {
    return "pitch" + std::to_string(int(std::lround(info.param * 100)));
});

}  // namespace
