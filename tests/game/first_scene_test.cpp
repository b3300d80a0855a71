// The run's first scene named on the command line: a level loads through the loading
// scene, its song decoding on the audio worker while frames keep coming, and its play
// starts only once the song is there.
#include "core/play_harness.h"

#include "audio/AudioManager.h"
#include "audio/SongPreload.h"
#include "game/GameScenes.h"

#include <cmath>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Twenty seconds of a stereo 44.1 kHz tone: decoding and converting it to the output
// rate takes the worker many (headless, quick) frames' time.
void writeLongSong(const fs::path& path) {
    constexpr uint32_t kFrames = 44100 * 20;
    std::vector<int16_t> pcm(size_t(kFrames) * 2);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(3000 * std::sin(double(i / 2) * 0.03));
    std::ofstream w(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { w.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { w.write(reinterpret_cast<const char*>(&v), 2); };
    w.write("RIFF", 4), u32(36 + kFrames * 4), w.write("WAVEfmt ", 8), u32(16), u16(1), u16(2);
    u32(44100), u32(44100 * 4), u16(4), u16(16), w.write("data", 4), u32(kFrames * 4);
    w.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(pcm.size() * 2));
}

struct NoHeadlessWait {
    NoHeadlessWait() { SongPreload::waitWhenHeadless = false; }
    ~NoHeadlessWait() { SongPreload::waitWhenHeadless = true; }
};

}  // namespace

TEST(FirstScene, ALevelLoadsBesideRunningFramesAndPlaysOnlyOnceItsSongIsThere) {
    const NoHeadlessWait asInAWindow;  // the headless host would wait for the song in one frame
    playtest::PlayHarness h;
    const fs::path dir = fs::temp_directory_path() / ("vorlo_first_scene_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string song = (dir / "long.wav").string();
    writeLongSong(song);

    PlaySource src;
    src.scene = playtest::Level("RRRRRRRRRRRR", 120, "1-1");
    src.songPath = song;
    h.engine().registerSteppedScene("1-1", PlaySceneFactory(src, h.options));
    LoadFirstScene(h.engine(), "1-1", true);

    int framesWhileLoading = 0;
    bool playedEarly = false;
    const bool arrived = h.runUntil(
        [&] {
            const bool songThere = AudioManager::Instance()->FindExternalClip(song) != nullptr;
            engine::Scene* active = h.engine().activeScene();
            if (!songThere) {
                ++framesWhileLoading;
                EXPECT_EQ(active ? active->name() : "", std::string(GCNS::sceneLoading)) << "the loading scene draws";
            }
            scrController* c = scrController::instance();
            if (c && c->currentState != States::Start && !songThere) playedEarly = true;
            return active && active->name() == "1-1" && c && c->currentState != States::Start;
        },
        1000000);  // headless frames without drawing take well under a millisecond
    ASSERT_TRUE(arrived);
    EXPECT_GE(framesWhileLoading, 2) << "the frames went on while the song decoded";
    EXPECT_FALSE(playedEarly);
    ASSERT_NE(h.cond().song, nullptr);
    EXPECT_EQ(h.cond().song->clip(), AudioManager::Instance()->FindExternalClip(song)) << "it plays the song it waited for";

    std::error_code ec;
    fs::remove_all(dir, ec);
}
