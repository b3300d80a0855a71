// The calibration song decodes on the audio worker while the scene shows its
// instructions: the scene opens at once, a press made before the song is ready starts
// the run as soon as it is, and the main thread never decodes it.
#include "audio/AudioFixture.h"

#include "calibration/CalibrationScene.h"
#include "calibration/scrCalibrationPlanet.h"
#include "core/scrConductor.h"
#include "platform/input.h"
#include "text/KrString.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>

namespace {

class CalibrationSongLoad : public audiotest::OfflineRun {
protected:
    CalibrationSongLoad() { KrString::reset(); }
    ~CalibrationSongLoad() override { KrString::reset(); }

    scrCalibrationPlanet* planet() {
        engine::Scene* s = eng.activeScene();
        return s ? s->findComponent<scrCalibrationPlanet>() : nullptr;
    }
    void press() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_SPACE;
        e.key.state = SDL_PRESSED;
        input.handleEvent(e, now());
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        input.handleEvent(e, now());
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            frame();
            input.endFrame();
        }
    }

    engine::Input input;
    audiotest::TempFolder tmp;
};

}  // namespace

TEST_F(CalibrationSongLoad, TheSceneOpensAtOnceAndAnEarlyPressStartsTheRunWhenTheSongIsReady) {
    // Hold the audio worker on a pipe nobody writes yet: the song waits in its queue.
    const std::string pipe = tmp.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::shared_ptr<engine::ClipLoad> blocker = audio.loadClipAsync(pipe);

    CalibrationSceneOptions options;
    options.songsFolder = VORLO_GENERATED_DIR "/songs";
    CalibrationScene::Register(eng, options);
    eng.loadScene(CalibrationScene::kName);
    step();
    scrCalibrationPlanet* p = planet();
    ASSERT_NE(p, nullptr) << "the scene is there in its first frame";
    scrConductor* cond = p->conductor();
    ASSERT_NE(cond, nullptr);
    EXPECT_EQ(cond->song->clip(), nullptr) << "the main thread did not decode the song";
    EXPECT_TRUE(p->songLoading);

    press();
    step(5);
    EXPECT_EQ(p->measure.phase, CalibrationPhase::Instructions) << "the press waits for the song";
    EXPECT_FALSE(cond->song->isPlaying());

    { std::ofstream release(pipe); }  // the worker reads an empty pipe and moves on
    blocker->wait();
    // The decode takes its own time on the worker (long under a loaded machine).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (p->songLoading && std::chrono::steady_clock::now() < deadline) {
        step();
        if (p->songLoading) ::usleep(2000);
    }
    ASSERT_FALSE(p->songLoading);
    ASSERT_NE(cond->song->clip(), nullptr);
    EXPECT_NEAR(cond->song->clip()->length(), CalibrationScene::ReadSong(options.songsFolder).lengthSeconds, 0.05);
    EXPECT_EQ(p->measure.phase, CalibrationPhase::Measuring) << "the waiting press started the run";
    for (int i = 0; i < 120 && !cond->song->isPlaying(); ++i) step();
    EXPECT_TRUE(cond->song->isPlaying()) << "scheduled";
}
