// The shipped level scenes against their songs: every floor on the song's grid (a beat,
// or a half, third or quarter of one: a faster floor or a sharper corner lands between beats), the level over by the song's last beat, the tempo the song was composed to.
#include "core/LevelScene.h"
#include "level/LevelHost.h"
#include "level/scrFloor.h"
#include "level/scrLevelMaker.h"
#include "platform/json_lenient.h"
#include "platform/log.h"
#include "platform/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

nlohmann::ordered_json readManifest() {
    std::ifstream in(VORLO_GENERATED_DIR "/songs/songs.json");
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = engine::parseLenientJson(text.str());
    return parsed ? *parsed.value : nlohmann::ordered_json();
}

}  // namespace

TEST(LevelContent, FloorsFallOnTheBeatsOfTheirSongs) {
    engine::log::setQuiet(true);
    nlohmann::ordered_json manifest = readManifest();
    if (!manifest.contains("songs")) GTEST_SKIP() << "the songs are not rendered in this build (target songs)";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VORLO_CONTENT_DIR "/levels")) {
        if (entry.path().extension() != ".json") continue;
        LevelSceneData d;
        ASSERT_TRUE(ReadLevelSceneFile(entry.path().string(), d).ok) << entry.path();
        if (d.song.empty()) continue;
        SCOPED_TRACE(d.name);
        ASSERT_TRUE(manifest["songs"].contains(d.song)) << "no rendered song " << d.song;
        const auto& song = manifest["songs"][d.song];
        const double bpm = song["bpm"].get<double>();
        const double crotchet = 60.0 / bpm;
        const double firstBeat = song["firstBeatSeconds"].get<double>();
        const double endBeat = song["endBeat"].get<double>();
        EXPECT_DOUBLE_EQ(double(d.bpm), bpm);

        LevelHost::reset();
        LevelHost::current().isbigtiles = d.controller.isbigtiles;
        engine::Scene scene("content");
        auto& maker = scene.createObject("LevelMaker").addComponent<scrLevelMaker>();
        maker.leveldata = d.leveldata;
        maker.MakeLevel();
        maker.CalculateFloorEntryTimes(d.bpm, d.pitch);
        ASSERT_GE(maker.listFloors.size(), 2u);
        for (size_t k = 1; k < maker.listFloors.size(); ++k) {
            const double songTime = double(maker.listFloors[k]->entryTime) + double(d.addoffset);
            const double beat = (songTime - firstBeat) / crotchet;
            bool onGrid = false;
            for (int d : {1, 2, 3, 4}) onGrid |= std::fabs(beat * d - std::round(beat * d)) < 2e-3 * d;
            EXPECT_TRUE(onGrid) << "floor " << k << " at beat " << beat << ", off the grid of 1/2, 1/3 and 1/4 beats";
            EXPECT_GE(beat, -1e-3) << "floor " << k << " comes before the music";
            EXPECT_LE(beat, endBeat + 1e-3) << "floor " << k << " comes after the song's last beat";
        }
        // The first floor is reached on the song's first downbeat.
        const double first = (double(maker.listFloors[1]->entryTime) + d.addoffset - firstBeat) / crotchet;
        EXPECT_NEAR(first, 0, 2e-3);
        ++checked;
    }
    LevelHost::reset();
    EXPECT_GT(checked, 0) << "no level scene has a song";
}
