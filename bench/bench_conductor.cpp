// A long level's metronome sounds scheduled at once: the cost of PlayHitTimes for
// 2,000 floors, and of the mixer buffers that follow it. Offline (the headless host)
// the main thread applies every command as it is sent; with a device the first
// callback after scheduling takes them all in, so that is measured on a simulated
// device whose callback the benchmark runs itself.
#include "audio/AudioManager.h"
#include "base/GameConstants.h"
#include "core/scrConductor.h"
#include "level/LevelHost.h"
#include "level/scrLevelMaker.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/simulated_audio_backend.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kFloors = 2000;
constexpr int kBuffer = 480;  // one device callback at 48 kHz

struct Level {
    engine::Preferences prefs;
    engine::AudioEngine audio;
    engine::Engine eng;
    scrConductor* conductor = nullptr;
    std::shared_ptr<engine::SimulatedAudioBackend> device;
    double now = 0;

    explicit Level(bool withDevice = false) {
        engine::log::setQuiet(true);
        GCS::reset();
        LevelHost::reset();
        if (withDevice) {
            device = std::make_shared<engine::SimulatedAudioBackend>();
            engine::AudioDeviceConfig config;
            config.backend = device;
            audio.openDevice(config);
        } else {
            audio.openOffline(48000, 2);
        }
        engine::Scene& scene = eng.createEmptyScene("bench level");
        auto& maker = scene.createObject("LevelMaker").addComponent<scrLevelMaker>();
        maker.leveldata = std::string(kFloors, 'R');
        maker.MakeLevel();
        maker.CalculateFloorEntryTimes(140, 1);
        conductor = &scene.createObject("Conductor").addComponent<scrConductor>();
        conductor->bpm = 140;
        eng.step(0);
        AudioManager::Instance()->FindOrLoadAudioClip("sndKick");  // loaded once per run, not per call
    }
    void schedule() {
        conductor->dspTimeSong = conductor->dspTime + 1.0;
        conductor->PlayHitTimes();
    }
    void clear() {
        AudioManager::Instance()->StopAllSounds();
        eng.step(0);     // the sources' objects go at the end of a frame
        mix();           // the mixer lets go of their voices
        audio.update();  // and the engine takes them back, as the app does every frame
    }
    void mix() {
        if (device) {
            device->pump(kBuffer);
            device->output.clear();
            return;
        }
        now += double(kBuffer) / 48000;
        audio.renderOffline(now);
    }
};

void BM_PlayHitTimes(benchmark::State& state) {
    Level level;
    size_t sounds = 0;
    for (auto _ : state) {
        level.schedule();
        state.PauseTiming();
        sounds = AudioManager::Instance()->liveSources.size();  // kicks, count-in hats and the crash
        level.clear();
        state.ResumeTiming();
    }
    state.counters["sounds"] = double(sounds);
}
BENCHMARK(BM_PlayHitTimes)->Unit(benchmark::kMillisecond);

void BM_FirstBufferAfterScheduling(benchmark::State& state) {
    Level level(state.range(0) == 1);
    for (auto _ : state) {
        state.PauseTiming();
        level.schedule();
        state.ResumeTiming();
        level.mix();
        state.PauseTiming();
        level.clear();
        state.ResumeTiming();
    }
}
// Fixed iterations: each one also schedules and clears 2,000 sounds outside the timing.
BENCHMARK(BM_FirstBufferAfterScheduling)->Unit(benchmark::kMicrosecond)->ArgName("device")->Arg(0)->Arg(1)->Iterations(300);

void BM_BufferWithTwoThousandPendingStarts(benchmark::State& state) {
    Level level;
    level.schedule();
    level.mix();
    for (auto _ : state) level.mix();  // the starts lie at least a second ahead
}
BENCHMARK(BM_BufferWithTwoThousandPendingStarts)->Unit(benchmark::kMicrosecond)->Iterations(90);

}  // namespace
