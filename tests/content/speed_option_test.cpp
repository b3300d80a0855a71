// --speed: a headless run plays the level as a speed trial at that multiplier. The
// song clock runs that much faster while press times stay song times.
#include "content_fixture.h"

#include "common/audio_io.h"

#include <gtest/gtest.h>

using namespace content_test;

namespace {

// A silent level file: five floors at 150 bpm, the last one reached 3.2 s into the level.
fs::path WriteShortLevel(const Workspace& ws) {
    fs::path level = ws.path / "short.vorlo";
    std::ofstream(level) << R"({"pathData": "RRRRR", "settings": {"version": 0, "songFilename": "", )"
                            R"("artist": "", "song": "Short", "author": "", "bpm": 150, "volume": 100, )"
                            R"("offset": 0, "pitch": 100}, "actions": []})";
    return level;
}

struct SpeedRun {
    Json summary;
    double recordedSeconds = 0;
};

SpeedRun PlayAt(const Workspace& ws, const std::string& speed) {
    fs::path level = WriteShortLevel(ws), wav = ws.path / ("run" + speed + ".wav");
    ProgramRun r = runVorlo(ws, {"--headless", "--autoplay", "--level", level.string(), "--speed", speed,
                                 "--record-audio", wav.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    SpeedRun out;
    auto parsed = engine::parseLenientJson(r.out);
    EXPECT_TRUE(parsed) << r.out << r.err;
    if (parsed) out.summary = *parsed.value;
    tools::Audio a = tools::readAudio(wav.string());
    out.recordedSeconds = double(a.frames()) / a.sampleRate;
    return out;
}

}  // namespace

TEST(SpeedOption, TheLevelPlaysFasterOrSlowerByTheMultiplier) {
    Workspace ws;
    // The recording runs from the start to the win; the level's own 3.2 s of song take
    // 3.2 / speed seconds of it, the rest (the start-up lead) is the same at any speed.
    SpeedRun normal = PlayAt(ws, "1"), fast = PlayAt(ws, "2"), slow = PlayAt(ws, "0.5");
    for (const SpeedRun* r : {&normal, &fast, &slow}) {
        EXPECT_EQ(r->summary["result"], "won") << r->summary.dump();
        EXPECT_EQ(r->summary["floorsReached"].get<int>(), 6);
        // The song position of the win is song time whatever the speed.
        EXPECT_NEAR(r->summary["songSeconds"].get<double>(), normal.summary["songSeconds"].get<double>(), 0.05);
    }
    EXPECT_NEAR(normal.summary["speed"].get<double>(), 1, 1e-6);
    EXPECT_NEAR(fast.summary["speed"].get<double>(), 2, 1e-6);
    EXPECT_NEAR(normal.recordedSeconds - fast.recordedSeconds, 3.2 / 2, 0.05);
    EXPECT_NEAR(slow.recordedSeconds - normal.recordedSeconds, 3.2, 0.05);
}

TEST(SpeedOption, AMultiplierOutOfRangeIsRefused) {
    Workspace ws;
    for (const char* bad : {"0", "-1", "9", "fast", "1.5x"}) {
        ProgramRun r = runVorlo(ws, {"--headless", "--autoplay", "--level", "1-1", "--speed", bad});
        EXPECT_EQ(r.code, 2) << bad;
        EXPECT_NE(r.err.find("--speed"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    ProgramRun missing = runVorlo(ws, {"--headless", "--level", "1-1", "--speed"});
    EXPECT_EQ(missing.code, 2);
}
