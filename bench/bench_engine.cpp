// Engine hot paths: a frame of a big scene whose objects all tween, routines
// resuming, and flushing the preference store.
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/routine.h"
#include "platform/tween.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace engine;

namespace {

struct Spin : Component {
    float angle = 0;
    void update() override { angle += float(Time::deltaTime); }
};

// One frame of a scene of `n` objects, each with a component and an endless tween.
void BM_FrameWithTweenedObjects(benchmark::State& state) {
    Time::reset();
    Engine engine;
    Scene& scene = engine.createEmptyScene("big");
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject& o = scene.createObject("o");
        o.localPosition = {float(i % 100), float(i / 100)};
        o.addComponent<Spin>();
        tween::moveLocal(o, o.localPosition + Vec2{0, 1}, 0.5 + (i % 7) * 0.1, "InOutSine")
            .setLoops(-1, LoopType::Yoyo);
    }
    engine.step(1.0 / 60);  // first frame: start() of everything, update list built
    for (auto _ : state) engine.step(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithTweenedObjects)->Arg(10000)->Unit(benchmark::kMillisecond);

Routine everyFrame(int& counter) {
    for (;;) {
        ++counter;
        co_await nextFrame();
    }
}

void BM_FrameWithRoutines(benchmark::State& state) {
    Time::reset();
    Engine engine;
    Scene& scene = engine.createEmptyScene("big");
    int counter = 0;
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) startRoutine(scene.createObject("o"), everyFrame(counter));
    for (auto _ : state) engine.step(1.0 / 60);
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithRoutines)->Arg(10000)->Unit(benchmark::kMillisecond);

// Flush of a store of 200 keys after one change: text form, temporary file, fsync,
// rename and folder fsync. Measured on whatever disk holds the temporary folder.
void BM_PreferencesFlush(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlo-bench-XXXXXX").string();
    std::filesystem::path dir = ::mkdtemp(pattern.data());
    {
        Preferences prefs(dir / "prefs.txt");
        const int n = int(state.range(0));
        for (int i = 0; i < n; ++i) {
            std::string key = "key" + std::to_string(i);
            if (i % 3 == 0) prefs.setInt(key, i);
            if (i % 3 == 1) prefs.setFloat(key, float(i) * 0.37f);
            if (i % 3 == 2) prefs.setString(key, "/home/player/levels/world " + std::to_string(i));
        }
        int v = 0;
        for (auto _ : state) {
            prefs.setInt("key0", ++v);
            if (!prefs.flush()) state.SkipWithError("flush failed");
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PreferencesFlush)->Arg(200)->Unit(benchmark::kMicrosecond);

// The same store turned into text only, without touching the disk.
void BM_PreferencesSerialise(benchmark::State& state) {
    Preferences prefs;
    for (int i = 0; i < int(state.range(0)); ++i) prefs.setFloat("key" + std::to_string(i), float(i) * 0.37f);
    for (auto _ : state) benchmark::DoNotOptimize(prefs.serialise());
}
BENCHMARK(BM_PreferencesSerialise)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
