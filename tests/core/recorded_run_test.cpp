// Recorded headless runs, as `vorlo --headless --level FILE --record-audio OUT.wav`
// makes them: what is heard where, and that the recording holds the end of the run.
#include "game/GameMain.h"
#include "core/RecordingTail.h"
#include "game/LevelCommands.h"
#include "platform/input_script.h"
#include "play_harness.h"
#include "platform/audio/audio_test_util.h"
#include "platform/json_lenient.h"

#include "audio/mix_analysis.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 48000;

// Every test gets its own folder with the song and level it plays. The usual path is floors() for
// the expected times, record() for the sound, then songStart() to line up the two clocks.
class RecordedRun : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setQuiet(true);
        // Process id and test name together keep test processes that run side by side out of each
        // other's folders.
        dir_ = fs::temp_directory_path() / fs::path("vorlo_rec_" + std::to_string(::getpid()) + "_" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        writeSong();
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement, before a test reads it.
        std::ofstream(dir_ / "speed.vorlo")
            << R"({"pathData": "RRR>RRRR<RRLLR>RR<RRR", "settings": {"version": 0, "songFilename": "song.wav", )"
               R"("artist": "", "song": "Speed floors", "author": "", "bpm": 110, "volume": 100, "offset": 0, )"
               R"("pitch": 100}, "actions": []})";
    }
    void TearDown() override {
        playtest::resetProcessState();
        fs::remove_all(dir_);
    }

    // A silent song, but for one sample on the right channel at its start: it shows
    // where the song's time 0 lies in the recording.
    void writeSong() {
        std::vector<int16_t> pcm(size_t(kRate) * 12 * 2, 0);
        // Index 1 is the right sample of frame 0. 16000 of 32768 is about 0.49, well over the 0.1
        // that songStart() looks for.
        pcm[1] = 16000;
        std::ofstream w(dir_ / "song.wav", std::ios::binary);
        auto u32 = [&](uint32_t v) { w.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { w.write(reinterpret_cast<const char*>(&v), 2); };
        // The sizes in the header must agree with the samples: 12 s of 16-bit stereo are 48000 *
        // 12 * 4 = 2304000 data bytes, and the RIFF size is 36 more. The integers go out in the
        // host's byte order, so this relies on a little-endian machine.
        w.write("RIFF", 4), u32(36 + uint32_t(pcm.size() * 2)), w.write("WAVEfmt ", 8), u32(16), u16(1), u16(2);
        u32(kRate), u32(kRate * 4), u16(4), u16(16), w.write("data", 4), u32(uint32_t(pcm.size() * 2));
        w.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(pcm.size() * 2));
    }

    // A floor as the floors command prints it: entryTime in seconds of song time, and sfxnum as an
    // index into the effect files, or -1 for a floor without an effect.
    struct Floor {
        double entryTime;
        int sfxnum;
    };
    std::vector<Floor> floors() {
        std::ostringstream out, err;
        EXPECT_EQ(runFloorsCommand({(dir_ / "speed.vorlo").string()}, out, err), 0) << err.str();
        std::vector<Floor> list;
        std::istringstream lines(out.str());
        // The command prints one JSON object per line; a line that does not parse is skipped, so
        // the callers check the counts they depend on.
        for (std::string line; std::getline(lines, line);) {
            auto f = engine::parseLenientJson(line);
            if (f) list.push_back({(*f.value)["entryTime"].get<double>(), (*f.value)["sfxnum"].get<int>()});
        }
        return list;
    }

    /// Plays `level` by autoplay, recorded; returns the recording (stereo).
    std::vector<float> record(bool hitsounds, const std::string& level = "speed.vorlo", const std::string& script = "") {
        // The game runs inside the test process, so state left by an earlier run is cleared first.
        playtest::resetProcessState();
        GameOptions o;
        o.headless = true;
        o.autoplay = true;
        o.level = (dir_ / level).string();
        if (!script.empty()) {
            engine::InputScript parsed = engine::parseInputScript(script, "menu.txt");
            // The checks here are EXPECT, since gtest's ASSERT macros cannot be used in a function
            // that returns a value.
            EXPECT_TRUE(parsed.ok) << parsed.error;
            o.inputScript = parsed.events;
        }
        o.recordAudio = (dir_ / "take.wav").string();
        o.hitsounds = hitsounds;
        std::ostringstream summary;
        o.summaryOut = &summary;
        EXPECT_EQ(runGame(o), 0);
        // The tests compare against the floor times of a finished run, so a run that ends in any
        // other way must show up here.
        EXPECT_NE(summary.str().find("\"result\":\"won\""), std::string::npos) << summary.str();
        int channels = 0, rate = 0;
        std::vector<float> mix = engine::testing::readSoundFile(o.recordAudio, &channels, &rate);
        EXPECT_EQ(channels, 2);
        EXPECT_EQ(rate, kRate);
        return mix;
    }

    /// The recording's frame of the song's time 0: the first where the channels differ.
    static int64_t songStart(const std::vector<float>& mix) {
        // This works as long as the other sounds are equal on both channels, since any difference
        // above 0.1 is taken for the mark. The result counts frames, not samples, and is -1 when
        // no mark is found.
        for (size_t f = 0; f * 2 < mix.size(); ++f)
            if (std::fabs(mix[f * 2 + 1] - mix[f * 2]) > 0.1f) return int64_t(f);
        return -1;
    }

    fs::path dir_;
};

}  // namespace

TEST_F(RecordedRun, EffectsSoundOnTheSpeedFloorsAndNowhereElse) {
    const std::vector<Floor> level = floors();
    const std::vector<float> mix = record(false);
    const int64_t start = songStart(mix);
    ASSERT_GE(start, 0);
    // The left channel has only the effects.
    std::vector<float> left(mix.size() / 2);
    for (size_t f = 0; f < left.size(); ++f) left[f] = mix[f * 2];
    const std::vector<int64_t> onsets = mixtest::onsets(left, 1, 1e-4f, kRate / 20);
    // These point into level, which must stay unchanged while they are in use.
    std::vector<const Floor*> speedFloors;
    for (const Floor& f : level)
        if (f.sfxnum != -1) speedFloors.push_back(&f);
    // The path has two '>' and two '<', hence four. Both size checks stop the test on failure,
    // because the loop below indexes speedFloors by onset.
    ASSERT_EQ(speedFloors.size(), 4u);
    ASSERT_EQ(onsets.size(), speedFloors.size()) << "one effect on each speed floor, no other sound";
    // The order matters: sfxnum is used as the index, 0 for speeding up and 1 for slowing down.
    const char* files[] = {"sfxSpeedUp.wav", "sfxSpeedDown.wav"};
    for (size_t i = 0; i < onsets.size(); ++i) {
        SCOPED_TRACE(i);
        int clipChannels = 0;
        const std::vector<float> clip =
            engine::testing::readSoundFile(VORLO_CONTENT_DIR "/sounds/" + std::string(files[speedFloors[i]->sfxnum]), &clipChannels);
        // An onset is the first audible sample, not the clip's first one, so the clip's own silent
        // lead is taken off. With a lead of 100 frames, an onset at 5100 puts the clip's start at
        // 5000.
        const int64_t at = onsets[i] - mixtest::onsets(clip, clipChannels, 1e-4f, 1).at(0);
        EXPECT_GT(mixtest::similarity(mix, 2, at, clip, clipChannels), 0.9999) << "the floor's own effect";
        // Subtracting start turns a recording frame into song time. The bounds below allow half a
        // sample for rounding, and one 60 Hz frame, 800 samples, for the landing to be noticed.
        const double afterEntry = double(at - start) / kRate - speedFloors[i]->entryTime;
        EXPECT_GE(afterEntry, -0.5 / kRate);
        EXPECT_LE(afterEntry, 1.0 / 60 + 0.5 / kRate) << "within the frame of the landing";
    }
    EXPECT_LE(mixtest::peak(mix), 1.0f);
}

TEST_F(RecordedRun, TheRecordingGoesOnUntilTheLastSoundsHaveDiedAway) {
    // With a kick on every floor and the crash on the last one.
    const std::vector<Floor> level = floors();
    const std::vector<float> mix = record(true);
    const int64_t start = songStart(mix);
    ASSERT_GE(start, 0);
    // The win in seconds of the recording: the song's start within it plus the last floor's entry
    // time.
    const double won = double(start) / kRate + level.back().entryTime;
    int64_t lastLoud = -1;
    // Samples of both channels are scanned, so i / 2 is the frame. The comparison includes
    // equality because the tail rule also counts a peak exactly at kQuietLevel as sound.
    for (size_t i = 0; i < mix.size(); ++i)
        if (std::fabs(mix[i]) >= RecordingTail::kQuietLevel) lastLoud = int64_t(i / 2);
    const double length = double(mix.size() / 2) / kRate, lastSound = double(lastLoud) / kRate;
    EXPECT_GT(lastSound, won + 0.5) << "the last kick and the crash ring on after the win";
    EXPECT_GE(length - lastSound, RecordingTail::kQuietSeconds);
    // The extra 1/60 s is there because the recording ends on a frame boundary, up to one frame
    // after the quiet has lasted long enough.
    EXPECT_LE(length - lastSound, RecordingTail::kQuietSeconds + 1.0 / 60 + 1e-6) << "and it stops once quiet";
    EXPECT_LE(mixtest::peak(mix), 1.0f);
}

TEST_F(RecordedRun, ThePauseMenusMovesAreHeardThroughThePause) {
    std::ofstream(dir_ / "plain.vorlo")
        << R"({"pathData": "RRRRRRRRRRRRRRRR", "settings": {"version": 0, "songFilename": "song.wav", "artist": "", )"
           R"("song": "Plain", "author": "", "bpm": 110, "volume": 100, "offset": 0, "pitch": 100}, "actions": []})";
    // Pause mid-run, move right and back (Continue, Settings, Quit), confirm Continue.
    const int pauseAt = 300;
    // Two moves right and two left end on Continue again, so Return resumes the run and it can
    // still be won, as record() demands. Return makes the same sound, which gives five onsets.
    const std::vector<int> moves{330, 350, 370, 390, 420};
    const std::string script = "# pause and move through the menu\n" + std::to_string(pauseAt) + " key Escape\n" +
                               std::to_string(moves[0]) + " key Right\n" + std::to_string(moves[1]) + " key Right\n" +
                               std::to_string(moves[2]) + " key Left\n" + std::to_string(moves[3]) + " key Left\n" +
                               std::to_string(moves[4]) + " key Return\n";
    const std::vector<float> mix = record(false, "plain.vorlo", script);
    // The run has no other sound (the song's mark is on the right only): one menu sound
    // per move, each from the start of its key's frame: frame k starts at (k - 1) / 60 s
    // of the recording, and the frame's mix is rendered after the frame has run.
    std::vector<float> left(mix.size() / 2);
    for (size_t f = 0; f < left.size(); ++f) left[f] = mix[f * 2];
    const std::vector<int64_t> onsets = mixtest::onsets(left, 1, 1e-4f, kRate / 50);
    ASSERT_EQ(onsets.size(), moves.size());
    int clipChannels = 0;
    const std::vector<float> clip = engine::testing::readSoundFile(VORLO_CONTENT_DIR "/sounds/sfxMenuMove.wav", &clipChannels);
    // The mix holds the clip at six times its level, so the sample that crosses 1e-4 there crosses
    // a sixth of that in the clip. With the plain threshold the lead could come out too long.
    const int64_t lead = mixtest::onsets(clip, clipChannels, 1e-4f / 6, 1).at(0);
    for (size_t i = 0; i < moves.size(); ++i) {
        SCOPED_TRACE(moves[i]);
        // Exact equality is possible because 48000 / 60 is a whole 800: the key at frame 330 must
        // sound from sample frame 329 * 800 = 263200.
        EXPECT_EQ(onsets[i] - lead, int64_t(moves[i] - 1) * kRate / 60);
        EXPECT_GT(mixtest::similarity(mix, 2, onsets[i] - lead, clip, clipChannels), 0.9999);
        // The window is as long as the clip, counted in stereo samples: a mono clip of 1000
        // samples gives 2000. It must lie inside the mix, as subspan does not check its bounds.
        const float level = mixtest::peak(std::span<const float>(mix).subspan(size_t(onsets[i] * 2), clip.size() * 2 / size_t(clipChannels)));
        EXPECT_NEAR(level, 6 * mixtest::peak(clip), 2e-3) << "at six times the clip's level";
    }
    EXPECT_LE(mixtest::peak(mix), 1.0f);
}

TEST(RecordingTailRule, StopsAfterHalfASecondOfQuietOrFiveSecondsAtMost) {
    // Peaks per 60 Hz frame after the end of the run, as a function of the time.
    struct Case {
        const char* what;
        std::function<float(double)> peakAt;
        double stopsAt;
    } cases[] = {
        {"quiet from the end", [](double) { return 0.f; }, 0.5},
        {"a sound ringing for a second", [](double t) { return t <= 1.0 ? 0.3f : 0.f; }, 1.5},
        {"a blip at 0.4 s", [](double t) { return std::fabs(t - 0.4) < 1e-6 ? 0.5f : 0.f; }, 0.9},
        {"just at -60 dBFS counts as sound", [](double t) { return t <= 1.0 ? RecordingTail::kQuietLevel : 0.f; }, 1.5},
        {"just below it is quiet", [](double) { return RecordingTail::kQuietLevel * 0.99f; }, 0.5},
        {"never quiet", [](double) { return 0.2f; }, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingTail tail;
        // An end far from zero shows that the tail measures from the time given to start(), not
        // from 0.
        const double end = 100.0;
        EXPECT_FALSE(tail.done(end, 0.f)) << "not started";
        tail.start(end);
        double stopped = -1;
        // 600 frames are 10 s, twice the longest tail expected. If done() never returns true,
        // stopped stays -1 and the check below fails.
        for (int k = 1; k <= 600 && stopped < 0; ++k) {
            const double t = k / 60.0;
            // The tail is fed one peak per frame in order of time. For the blip, frame 24 (0.4 s)
            // is loud, so the half second of quiet runs out at frame 54, 0.9 s.
            if (tail.done(end + t, c.peakAt(t))) stopped = t;
        }
        EXPECT_NEAR(stopped, c.stopsAt, 1e-6);
    }
}
