// The pause menu's sound: every move, change and confirmation plays the menu effect at
// six times its volume through the paused listener, and the mix never clips.
#include "pausemenu_fixture.h"

#include "audio/AudioManager.h"
#include "audio/mix_analysis.h"
#include "audio/scrSfx.h"

namespace {

class PauseMenuSound : public PauseMenuTest {
protected:
    engine::ClipPtr menuClip() {
        return AudioManager::Instance()->FindOrLoadAudioClip(std::string(scrSfx::kDefaultEffects[scrConductor::SquelchSound]));
    }
    std::vector<float> mix;
};

}  // namespace

TEST_F(PauseMenuSound, EveryMoveChangeAndConfirmationIsHeardThroughThePause) {
    play("2-3");
    pause();
    harness->capture = &mix;
    const int rate = harness->audio().sampleRate(), channels = harness->audio().channels();
    // Each action a third of a second after the last, so each sound stands alone.
    struct Action {
        SDL_Keycode key;
        const char* what;
    } actions[] = {
        {SDLK_RIGHT, "move right"},    {SDLK_RIGHT, "move right"},        {SDLK_LEFT, "move left"},
        {SDLK_RIGHT, "move right"},    {SDLK_RIGHT, "onto Settings"},     {SDLK_RETURN, "confirm Settings"},
        {SDLK_DOWN, "move down the settings"},
        {SDLK_LEFT, "change a value"}, {SDLK_RIGHT, "change it back"}, {SDLK_ESCAPE, "leave the settings"},
    };
    std::vector<double> pressed;
    for (const Action& a : actions) {
        pressed.push_back(harness->host().now());
        key(a.key, 20);
    }
    ASSERT_TRUE(menu().showing());
    ASSERT_TRUE(harness->ctrl().paused);
    wait(0.3);

    const std::vector<int64_t> starts = mixtest::onsets(mix, channels, 1e-4f, rate / 50);
    ASSERT_EQ(starts.size(), std::size(actions));
    engine::ClipPtr clip = menuClip();
    const int64_t lead = mixtest::onsets(clip->samples(), clip->channels(), 1e-4f / 6, 1).at(0);
    // The mix starts at the mix's frame 0 = the host time of the first capture.
    const double captureStart = pressed.front() - 1.0 / 60;
    for (size_t i = 0; i < starts.size(); ++i) {
        SCOPED_TRACE(actions[i].what);
        const int64_t start = starts[i] - lead;
        EXPECT_GT(mixtest::similarity(mix, channels, start, clip->samples(), clip->channels()), 0.9999);
        const double at = captureStart + double(start) / rate;
        EXPECT_GE(at, pressed[i] - 1e-6);
        EXPECT_LE(at, pressed[i] + 2.0 / 60) << "heard in the frame of the key";
        // Six times the clip's level.
        const float level = mixtest::peak(std::span<const float>(mix).subspan(size_t(start * channels),
                                                                            size_t(clip->frames() * channels)));
        EXPECT_NEAR(level, 6 * mixtest::peak(clip->samples()), 1e-3);
    }
    EXPECT_LE(mixtest::peak(mix), 1.0f);
}

TEST_F(PauseMenuSound, MashingTheArrowsOverTheNewBestSoundNeverPassesFullScale) {
    // One move every frame, the faster the frames the more the sounds pile up, over the
    // other effect played at six times its volume through the pause.
    for (int fps : {60, 480}) {
        SCOPED_TRACE(fps);
        harness = std::make_unique<playtest::PlayHarness>(fps);
        mix.clear();
        play("2-3");
        pause();
        harness->capture = &mix;
        harness->cond().PlaySfx(3, 6, true);
        int moves = 0;
        for (int i = 0; i < fps / 2; ++i) {
            const int before = menu().selectedIndex;
            key(i % 7 < 4 ? SDLK_RIGHT : SDLK_LEFT, 1);
            moves += menu().selectedIndex != before;
        }
        harness->frames(fps);
        EXPECT_GT(moves, fps / 6);
        EXPECT_LE(mixtest::peak(mix), 1.0f);
    }
}
