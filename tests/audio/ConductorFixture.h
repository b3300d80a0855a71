// A play scene for the conductor: a level maker with a floor chain, the conductor
// with its song source, and impulse clips standing in for the metronome sounds so
// that each sound's first sample can be found exactly in the offline mix.
#pragma once

#include "AudioFixture.h"

#include "core/PlayContext.h"
#include "level/scrFloor.h"
#include "level/scrLevelMaker.h"
#include "platform/scene.h"
#include "progress/StoredProgress.h"

#include <string>
#include <vector>

namespace audiotest {

/// A click of one sample at `level`: each sound's start reads off the mix exactly.
inline engine::ClipPtr impulse(float level, const std::string& name) {
    return engine::AudioEngine::clipFromSamples({level, 0.f, 0.f, 0.f}, 1, 48000, name);
}

/// A play controller's pause as the conductor sees it, and a pause view that counts
/// the offset changes it is told of.
struct FakePause final : PauseControl, PauseView {
    bool paused = false;
    int offsetChanges = 0;
    bool isPaused() const override { return paused; }
    bool TogglePause(bool) override { return paused = !paused; }
    bool Present(engine::Scene&) const override { return true; }
    void ShowPaused(engine::Scene&, bool) override {}
    void HidePaused(engine::Scene&) override {}
    void InputOffsetChanged(engine::Scene&) override { ++offsetChanges; }
};

class ConductorRun : public OfflineRun {
protected:
    // Levels that read apart in any sum, and whose loudest sum with a song click of
    // kSongClickLevel stays within full scale (where the output limiter leaves the mix alone).
    static constexpr float kKickLevel = 0.5f, kHatLevel = 0.25f, kCrashLevel = 0.125f, kSongClickLevel = 0.25f;

    ConductorRun() {
        // The scene's ports, as a play scene's builder gives them: the offset is stored.
        context = &scene->createObject("PlayContext").addComponent<PlayContext>();
        context->progress = &StoredProgress();
        maker = &scene->createObject("LevelMaker").addComponent<scrLevelMaker>();
        engine::GameObject& o = scene->createObject("Conductor");
        song = &o.addComponent<KrAudioSource>();
        conductor = &o.addComponent<scrConductor>();
        AudioManager& m = *AudioManager::Instance();
        m.audioLib["sndKick"] = impulse(kKickLevel, "sndKick");
        m.audioLib["sndHat"] = impulse(kHatLevel, "sndHat");
        m.audioLib["sndCymbalCrash"] = impulse(kCrashLevel, "sndCymbalCrash");
    }

    /// Builds the floors of `path` with entry times for `bpm` and `pitch`.
    const std::vector<scrFloor*>& build(const std::string& path, float bpm, float pitch) {
        maker->leveldata = path;
        maker->MakeLevel();
        maker->CalculateFloorEntryTimes(bpm, pitch);
        maker->CalculateFloorAngleLengths();
        conductor->bpm = bpm;
        song->setPitch(pitch);
        return maker->listFloors;
    }

    /// Live sources of the manager playing the clip named `name`.
    int scheduled(const std::string& name) {
        int n = 0;
        for (auto& r : AudioManager::Instance()->liveSources)
            if (r.exists() && r.source->clip() && r.source->clip()->name() == name) ++n;
        return n;
    }

    scrLevelMaker* maker = nullptr;
    PlayContext* context = nullptr;
    /// Published as the context's pause to stand for a play controller in the scene.
    FakePause controller;
    scrConductor* conductor = nullptr;
    KrAudioSource* song = nullptr;
};

}  // namespace audiotest
