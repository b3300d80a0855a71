// A headless play session for tests: host with its virtual clock, offline audio on
// that clock, an in-memory preference store, and a level built from a path string.
// Presses are scripted key events at exact song times, delivered through the host
// and the input layer as a player's would be.
#pragma once

#include "base/GameConstants.h"
#include "base/KrConstants.h"
#include "core/LevelScene.h"
#include "game/PlayScene.h"
#include "core/scrConductor.h"
#include "core/scrController.h"
#include "core/scrPlanet.h"
#include "input/KrInput.h"
#include "level/LevelHost.h"
#include "menus/MenuScenes.h"
#include "level/scrFloor.h"
#include "level/scrLevelMaker.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/time.h"
#include "progress/Persistence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace playtest {

/// Puts every process-wide switch of the play loop back to its start value.
inline void resetProcessState() {
    GCS::reset();
    GCNS::reset();
    KrC::reset();
    LevelHost::reset();
    KrInput::reset();
    Persistence::ResetProgressLock();
    scrController::autoplayFromCommandLine = false;
    scrController::previousRunAutoplayed = false;
    scrConductor::forceHitSoundsForRun = false;
    engine::Time::reset();
}

/// A level of `path` at `bpm` with no song (it plays on the audio clock alone).
inline LevelSceneData Level(const std::string& path, float bpm = 100, const std::string& name = "test") {
    LevelSceneData d;
    d.name = name;
    d.leveldata = path;
    d.bpm = bpm;
    d.controller.isbigtiles = false;
    return d;
}

class PlayHarness {
public:
    /// A headless host of `window` (its size and pixel scale; always headless).
    explicit PlayHarness(int fps = 60, engine::HostConfig hc = {}) {
        resetProcessState();
        engine::log::setQuiet(true);
        hc.headless = true;
        hc.fps = fps;
        std::string error;
        host_ = engine::Host::create(hc, error);
        if (!host_) ADD_FAILURE() << "no headless host: " << error;
        audio_.openOffline();
        host_->beforeFrame = [this](double now) { audio_.renderOffline(now, capture); };
        // The splash and loading scene, and an empty scene in place of the level select
        // (a play scene of the content), for runs that travel.
        MenuScenes::Register(engine_);
        engine_.registerScene(std::string(GCNS::sceneLevelSelectMobile), [](engine::Scene&) {});
        options.inputOffset = 0;
        // Headless, audio time is host time less the time the audio spent paused.
        engine::AudioEngine* a = &audio_;
        options.hostToAudioTime = [a](double t) { return t - (a->outputTime() - a->audioTime()); };
    }
    ~PlayHarness() { resetProcessState(); }

    PlayRunOptions options;
    /// When set, every frame's mix is appended here (interleaved, audio().channels()).
    std::vector<float>* capture = nullptr;

    /// Builds the level as the scene `data.name` and runs its first frame.
    scrController& load(const LevelSceneData& data) {
        PlaySource src;
        src.scene = data;
        PlayRunOptions o = options;
        engine_.registerScene(data.name, [src, o](engine::Scene& s) { BuildPlayScene(s, src, o); });
        engine_.loadScene(data.name);
        frame();
        return ctrl();
    }

    void frame() { host_->runFrame(engine_, input_); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    /// Runs frames until `done` holds (checked after each); false when it never did.
    bool runUntil(const std::function<bool()>& done, int maxFrames = 100000) {
        for (int i = 0; i < maxFrames; ++i) {
            frame();
            if (done()) return true;
        }
        return false;
    }
    /// Runs until the song is scheduled (the countdown has begun).
    bool untilScheduled() {
        return runUntil([this] { return ctrl().currentState != States::Start; }, 600);
    }

    /// A key going down (and up 5 ms later) at host time `stamp`.
    void keyAt(double stamp, SDL_Keycode key = SDLK_SPACE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.state = SDL_PRESSED;
        host_->pushScriptedEvent(e, stamp);
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        host_->pushScriptedEvent(e, stamp + 0.005);
    }
    /// A left click (down, and up 5 ms later) at window point (x, y), host time `stamp`.
    void clickAt(double stamp, float x, float y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = int(x);
        e.motion.y = int(y);
        host_->pushScriptedEvent(e, stamp);
        e = {};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.x = int(x);
        e.button.y = int(y);
        host_->pushScriptedEvent(e, stamp);
        e.type = SDL_MOUSEBUTTONUP;
        e.button.state = SDL_RELEASED;
        host_->pushScriptedEvent(e, stamp + 0.005);
    }
    /// A finger down (and up 5 ms later) at window point (x, y), host time `stamp`.
    void tapAt(double stamp, float x, float y) {
        const SDL_Point size = host_->windowSize();
        SDL_Event e{};
        e.type = SDL_FINGERDOWN;
        e.tfinger.fingerId = 7;
        e.tfinger.x = x / float(size.x);
        e.tfinger.y = y / float(size.y);
        host_->pushScriptedEvent(e, stamp);
        e.type = SDL_FINGERUP;
        host_->pushScriptedEvent(e, stamp + 0.005);
    }
    /// A press at song time `t` on the floors' axis (the song must be scheduled). The
    /// host clock runs ahead of the audio clock by the time the audio was paused.
    void pressAtSongTime(double t, SDL_Keycode key = SDLK_SPACE) {
        keyAt(cond().AudioTimeOfSongTime(t) + (audio_.outputTime() - audio_.audioTime()), key);
    }

    scrController& ctrl() { return *scrController::instance(); }
    scrConductor& cond() { return *scrConductor::instance(); }
    scrPlanet& chosen() { return *ctrl().chosenplanet; }
    scrLevelMaker& maker() { return *scrLevelMaker::instance(*engine_.activeScene()); }
    scrFloor& floor(int i) { return *maker().listFloors.at(size_t(i)); }
    double songPos() { return cond().songposition_minusi(); }
    engine::Host& host() { return *host_; }
    engine::Engine& engine() { return engine_; }
    engine::Input& input() { return input_; }
    engine::Preferences& prefs() { return prefs_; }
    engine::AudioEngine& audio() { return audio_; }

private:
    std::unique_ptr<engine::Host> host_;
    engine::Preferences prefs_;  // in memory
    engine::AudioEngine audio_;
    engine::Engine engine_;
    engine::Input input_;
};


/// A whole-game test with a data folder of its own (temporary, named after the test),
/// the process's game state reset before and after.
class DataFolderTest : public ::testing::Test {
protected:
    explicit DataFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        resetProcessState();
        engine::log::setQuiet(true);
        dir_ = std::filesystem::temp_directory_path() /
               (prefix_ + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    }
    void TearDown() override {
        resetProcessState();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;

private:
    std::string prefix_;
};

}  // namespace playtest
