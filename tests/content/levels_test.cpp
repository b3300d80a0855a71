// Every level scene of content/levels, as a player and the build would meet it: it
// passes `vorlo check`; played headless with presses at the times `vorlo floors` prints
// it is won with every press Perfect at speed 1 (and at 0.5 and 1.5 in
// `make test-content-full`); its floors fall on its song's grid (exactly against the
// composer's beats, within 2.5 ms of the kicks in the rendered audio); no two floors
// overlap; the music goes on past the last floor; and its song is about as loud as the
// others.
// A new level file is covered without touching this file.
#include "content_fixture.h"

#include "core/LevelScene.h"
#include "platform/log.h"

#include "common/analysis.h"
#include "common/audio_io.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>

using namespace content_test;

namespace {

std::vector<std::string> LevelNames() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(VORLO_CONTENT_DIR "/levels"))
        if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A level with its scene file, its song's manifest entry and the composer's plan.
struct LevelWithSong {
    LevelSceneData scene;
    Json song;  ///< manifest entry; null when the level is silent
    Json plan;  ///< the composer's plan (beat 0 as written, the kicks)
    double crotchet = 0, firstBeat = 0;
    /// Song time (seconds into the song file) of a level time.
    double songTime(double levelTime) const { return levelTime + double(scene.addoffset); }
    /// Beats from the song's beat 0 of a level time.
    double beat(double levelTime) const { return (songTime(levelTime) - firstBeat) / crotchet; }
};

// Reads what a level's song checks need; false (with the reason in `skip`) when the
// songs of this build are not rendered.
bool LoadLevel(const std::string& name, LevelWithSong& out, std::string& skip) {
    engine::log::setQuiet(true);
    auto r = ReadLevelSceneFile(VORLO_CONTENT_DIR "/levels/" + name + ".json", out.scene);
    EXPECT_TRUE(r.ok) << r.summary;
    if (out.scene.song.empty()) return true;
    Json manifest = readJsonFile(VORLO_GENERATED_DIR "/songs/songs.json");
    if (!manifest.contains("songs")) {
        skip = "the songs are not rendered in this build (target songs)";
        return false;
    }
    EXPECT_TRUE(manifest["songs"].contains(out.scene.song)) << "no rendered song " << out.scene.song;
    out.song = manifest["songs"][out.scene.song];
    out.plan = readJsonFile(fs::path(VORLO_SONGS_WORK_DIR) / (out.scene.song + ".plan.json"));
    out.crotchet = 60.0 / out.song["bpm"].get<double>();
    out.firstBeat = out.song["firstBeatSeconds"].get<double>();
    return true;
}

class Level : public ::testing::TestWithParam<std::string> {
protected:
    Workspace ws;
};

std::string LevelTestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string n = info.param;
    std::replace(n.begin(), n.end(), '-', '_');
    return n;
}

}  // namespace

TEST_P(Level, PassesTheCheck) {
    const std::string file = VORLO_CONTENT_DIR "/levels/" + GetParam() + ".json";
    ProgramRun r = runVorlo(ws, {"check", file});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(": ok"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("warning"), std::string::npos) << r.out;
}

TEST_P(Level, NoTwoFloorsOverlap) {
    LevelWithSong level;
    std::string skip;
    LoadLevel(GetParam(), level, skip);
    const double tile = level.scene.controller.isbigtiles ? 1.5 : 1.0;
    std::vector<FloorLine> floors = FloorsOf(ws, GetParam());
    ASSERT_GE(floors.size(), 2u);
    int overlaps = 0;
    for (size_t i = 0; i < floors.size(); ++i)
        for (size_t j = i + 2; j < floors.size(); ++j) {
            double d = std::hypot(floors[i].x - floors[j].x, floors[i].y - floors[j].y);
            if (d < tile - 1e-3 && ++overlaps <= 5)
                ADD_FAILURE() << "floors " << i << " and " << j << " are " << d << " apart (a tile is " << tile << ")";
        }
    EXPECT_EQ(overlaps, 0);
}

TEST_P(Level, EveryFloorIsOnItsSongsGrid) {
    LevelWithSong level;
    std::string skip;
    if (!LoadLevel(GetParam(), level, skip)) GTEST_SKIP() << skip;
    if (level.song.is_null()) GTEST_SKIP() << "a silent level";
    std::vector<FloorLine> floors = FloorsOf(ws, GetParam());
    ASSERT_GE(floors.size(), 2u);
    EXPECT_DOUBLE_EQ(double(level.scene.bpm), level.song["bpm"].get<double>()) << "the song is composed to another tempo";

    // The composer writes beat n at n × (its tempo, in whole microseconds per beat) after
    // the first downbeat.
    const double usPerBeat = std::round(60e6 / level.song["bpm"].get<double>());
    const double endBeat = level.song["endBeat"].get<double>();
    // Where the render puts the first downbeat is measured, and FluidSynth's start moves
    // by a few samples from one render to the next; the grid itself is checked exactly
    // against the MIDI, from floor 1 on.
    const double floor1 = level.songTime(floors[1].entryTime);
    EXPECT_NEAR(floor1, level.firstBeat, 1e-3) << "floor 1 is the song's first downbeat";
    for (size_t k = 1; k < floors.size(); ++k) {
        const double b = level.beat(floors[k].entryTime);
        double onGrid = NAN;
        for (int d : {1, 2, 3, 4})
            if (std::fabs(b * d - std::round(b * d)) < 1e-3 * d) {
                onGrid = std::round(b * d) / d;
                break;
            }
        if (std::isnan(onGrid)) {
            ADD_FAILURE() << "floor " << k << " is at beat " << b << ", off the grid of 1/2, 1/3 and 1/4 beats";
            continue;
        }
        EXPECT_GE(onGrid, 0) << "floor " << k << " comes before the music";
        EXPECT_LE(onGrid, endBeat) << "floor " << k << " comes after the song's final downbeat";
        const double midiFromFirst = onGrid * usPerBeat * 1e-6;
        EXPECT_NEAR(level.songTime(floors[k].entryTime) - floor1, midiFromFirst, 2.5e-4) << "floor " << k << " against the MIDI";
    }

    // In the audio: the kick-only render of the same MIDI timing. Every floor on a beat
    // that has a kick finds that kick's attack within 2.5 ms of its song time.
    tools::Audio kicks = tools::readAudio(fs::path(VORLO_SONGS_WORK_DIR) / (level.scene.song + ".kicks.wav"));
    const std::vector<float> mono = tools::mixToMono(kicks);
    const double rate = kicks.sampleRate;
    std::vector<double> kickBeats = level.plan["kicks"].get<std::vector<double>>();
    ASSERT_FALSE(kickBeats.empty());
    // The kick sample opens with a moment of near-silence; measured on the first kick.
    const double firstKick = level.firstBeat + kickBeats[0] * level.crotchet;
    auto at = tools::transientOnset(mono, size_t(std::lround((firstKick + 0.005) * rate)), size_t(rate * 0.01));
    ASSERT_TRUE(at);
    const double attackDelay = double(*at) / rate - firstKick;
    size_t checked = 0;
    for (size_t k = 1; k < floors.size(); ++k) {
        const double b = level.beat(floors[k].entryTime);
        if (!std::binary_search(kickBeats.begin(), kickBeats.end(), std::round(b)) || std::fabs(b - std::round(b)) > 1e-3)
            continue;
        const double expected = level.songTime(floors[k].entryTime) + attackDelay;
        auto onset = tools::transientOnset(mono, size_t(std::lround(expected * rate)), size_t(rate * 0.005));
        ++checked;
        if (!onset) {
            ADD_FAILURE() << "no kick heard near floor " << k << " at " << expected << " s";
            continue;
        }
        EXPECT_LE(std::fabs(double(*onset) / rate - expected), 0.0025) << "floor " << k << " in the render";
    }
    EXPECT_GE(checked * 4, floors.size() - 1) << "fewer than a quarter of the floors fall on a kick";
}

TEST_P(Level, TheMusicGoesOnPastTheLastFloor) {
    LevelWithSong level;
    std::string skip;
    if (!LoadLevel(GetParam(), level, skip)) GTEST_SKIP() << skip;
    if (level.song.is_null()) GTEST_SKIP() << "a silent level";
    std::vector<FloorLine> floors = FloorsOf(ws, GetParam());
    ASSERT_GE(floors.size(), 2u);
    const double last = level.songTime(floors.back().entryTime);
    tools::Audio song = tools::readAudio(VORLO_GENERATED_DIR "/songs/" + level.scene.song + ".ogg");
    ASSERT_GT(double(song.frames()) / song.sampleRate, last + 1.5) << "the song stops with the last floor";
    // The second after the last floor still sounds (the closing chord ringing on).
    tools::Audio after;
    after.sampleRate = song.sampleRate;
    const size_t from = size_t((last + 0.5) * song.sampleRate), to = size_t((last + 1.5) * song.sampleRate);
    for (const auto& ch : song.channels) after.channels.emplace_back(ch.begin() + long(from), ch.begin() + long(to));
    EXPECT_GT(tools::measureLevels(after).rmsDb(), -40) << "silence after the last floor";
}

// The songs play one after another: each as loud as the first level's within 2 dB (RMS of
// the levelled render), its peaks under -1 dBFS.
TEST_P(Level, ItsSongIsAsLoudAsTheFirstLevels) {
    LevelWithSong level;
    std::string skip;
    if (!LoadLevel(GetParam(), level, skip)) GTEST_SKIP() << skip;
    if (level.song.is_null()) GTEST_SKIP() << "a silent level";
    auto levels = [](const std::string& song) {
        return tools::measureLevels(tools::readAudio(fs::path(VORLO_SONGS_WORK_DIR) / (song + ".wav")));
    };
    const tools::LevelStats first = levels("1-1"), mine = levels(level.scene.song);
    EXPECT_NEAR(mine.rmsDb(), first.rmsDb(), 2.0) << "RMS against the song of 1-1";
    EXPECT_LT(mine.peakDb(), -1.0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, Level, ::testing::ValuesIn(LevelNames()), LevelTestName);

// ---------------------------------------------------------------- played headless

namespace {

struct PlayCase {
    std::string level;
    double speed;
};

void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.level << " at speed " << c.speed; }

std::vector<PlayCase> PlayCases(std::initializer_list<double> speeds) {
    std::vector<PlayCase> cases;
    for (const auto& name : LevelNames())
        for (double speed : speeds) cases.push_back({name, speed});
    return cases;
}

std::string PlayCaseName(const ::testing::TestParamInfo<PlayCase>& info) {
    std::string n = info.param.level + "_at_" + std::to_string(int(std::lround(info.param.speed * 10)));
    std::replace(n.begin(), n.end(), '-', '_');
    return n;
}

class LevelPlay : public ::testing::TestWithParam<PlayCase> {
protected:
    Workspace ws;
};

}  // namespace

TEST_P(LevelPlay, PressesOnTheFloorsTimesWinWithEveryPressPerfect) {
    const PlayCase& c = GetParam();
    std::vector<FloorLine> floors = FloorsOf(ws, c.level);
    ASSERT_GE(floors.size(), 2u);
    const fs::path presses = ws.path / "presses.txt";
    {
        std::ofstream p(presses);
        p.precision(17);
        for (size_t k = 1; k < floors.size(); ++k) p << floors[k].entryTime << "\n";
    }
    std::ostringstream speed;
    speed << c.speed;
    ProgramRun r = runVorlo(ws, {"--headless", "--level", c.level, "--press-times", presses.string(), "--speed", speed.str()});
    ASSERT_EQ(r.code, 0) << r.err;
    auto parsed = engine::parseLenientJson(r.out);
    ASSERT_TRUE(parsed) << r.out << r.err;
    const Json& s = *parsed.value;
    EXPECT_EQ(s["result"], "won") << r.out;
    EXPECT_EQ(s["floorsReached"].get<int>(), int(floors.size()));
    EXPECT_EQ(s["judgments"]["Perfect"].get<int>(), int(floors.size()) - 1) << r.out;
    EXPECT_NEAR(s["speed"].get<double>(), c.speed, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Scenes, LevelPlay, ::testing::ValuesIn(PlayCases({1.0})), PlayCaseName);
// Slower and faster: most of the suite's time, so `make test` (and CI) leaves them to
// `make test-content-full`.
INSTANTIATE_TEST_SUITE_P(Speeds, LevelPlay, ::testing::ValuesIn(PlayCases({0.5, 1.5})), PlayCaseName);
