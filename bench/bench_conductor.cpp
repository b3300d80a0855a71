// A long level's metronome sounds scheduled at once: the cost of PlayHitTimes for
// 2,000 floors, and of the mixer buffers that follow it (the first one takes in every
// scheduling command; later ones only keep the pending starts waiting).
#include "audio/AudioManager.h"
#include "core/GameConstants.h"
#include "core/scrConductor.h"
#include "level/LevelHost.h"
#include "level/scrLevelMaker.h"
#include "platform/audio/audio_engine.h"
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
    double now = 0;

    Level() {
        engine::log::setQuiet(true);
        GCS::reset();
        LevelHost::reset();
        audio.openOffline(48000, 2);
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
        eng.step(0);  // the sources' objects go at the end of a frame
        mix();        // and the mixer lets go of their voices
    }
    void mix() {
        now += double(kBuffer) / 48000;
        audio.renderOffline(now);
    }
};

void BM_PlayHitTimes(benchmark::State& state) {
    Level level;
    for (auto _ : state) {
        level.schedule();
        state.PauseTiming();
        level.clear();
        state.ResumeTiming();
    }
    state.counters["sounds"] = double(AudioManager::Instance()->liveSources.size() + kFloors + 5);
}
BENCHMARK(BM_PlayHitTimes)->Unit(benchmark::kMillisecond);

void BM_FirstBufferAfterScheduling(benchmark::State& state) {
    Level level;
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
BENCHMARK(BM_FirstBufferAfterScheduling)->Unit(benchmark::kMicrosecond);

void BM_BufferWithTwoThousandPendingStarts(benchmark::State& state) {
    Level level;
    level.schedule();
    level.mix();
    for (auto _ : state) level.mix();  // the starts lie at least a second ahead
}
BENCHMARK(BM_BufferWithTwoThousandPendingStarts)->Unit(benchmark::kMicrosecond)->Iterations(90);

}  // namespace
