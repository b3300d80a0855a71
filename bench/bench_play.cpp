// One frame of the play loop on a 10,000-floor level, without drawing: the song
// clock, the planets, the controller (with autoplay pressing every floor) and the
// game camera, first on their own, then as a whole host frame, then with the whole
// look (floor views, planets' looks, background, judgment texts). Heap allocations
// made during the timed frames are counted.
#include "headless_game.h"
#include "core/scrConductor.h"
#include "core/scrController.h"
#include "core/scrPlanet.h"
#include "fx/scrCamera.h"
#include "platform/render/camera.h"
#include "platform/scene.h"
#include "platform/time.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "counting_allocator.h"

namespace {

// `floors` floors of straight runs and turn pairs, with speed changes and twirls.
std::string longPath(int floors) {
    const char* pattern[] = {"R", "R", "R", "U", "R", "R", "D", "R", "RM", "R", "R/", "D", "R", "RX", "U", "R"};
    std::string p;
    for (int i = 0; i < floors - 1; ++i) p += pattern[i % 16];
    return p;
}

struct Session : HeadlessGame {
    explicit Session(bool withLook) {
        LevelSceneData d;
        d.name = "bench";
        d.leveldata = longPath(10000);
        d.bpm = 150;
        PlaySource src;
        src.scene = d;
        PlayRunOptions o = runOptions();
        o.withLook = withLook;
        scrController::autoplayFromCommandLine = true;
        engine.registerScene("bench", [src, o, withLook](engine::Scene& s) {
            BuildPlayScene(s, src, o);
            if (!withLook) {
                // The game camera alone, following the planets.
                engine::GameObject& cam = s.createObject("Camera");
                cam.addTag("MainCamera");
                cam.addComponent<engine::Camera>();
                cam.addComponent<scrCamera>();
            }
        });
        engine.loadScene("bench");
        // Into play: the countdown is over and autoplay presses.
        for (int i = 0; i < 600 && !(scrController::instance() && scrController::instance()->currentSeqID > 2); ++i)
            frame();
    }
};

void run(benchmark::State& state, bool withLook) {
    Session s(withLook);
    scrController* c = scrController::instance();
    if (!c || c->currentSeqID < 2) {
        state.SkipWithError("the level did not start");
        return;
    }
    const int before = c->currentSeqID;
    t_allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        t_counting = true;
        s.frame();
        t_counting = false;
        ++frames;
    }
    state.counters["floorsPressed"] = double(c->currentSeqID - before);
    state.counters["allocsPerFrame"] = double(t_allocations) / double(std::max<int64_t>(frames, 1));
    state.counters["floors"] = c->floorCount();
}

void BM_PlayLoopFrame(benchmark::State& state) { run(state, false); }

// The play loop's own components alone, in frame order, without the engine's walk
// over the level's 20,000 inert components (floors and their colliders) and without
// the host: what the play loop itself costs per frame.
void BM_PlayLoopComponentsOnly(benchmark::State& state) {
    Session s(false);
    scrController* c = scrController::instance();
    scrConductor* cond = scrConductor::instance();
    scrCamera* cam = scrCamera::instance();
    if (!c || !cond || !cam || !c->redPlanet || !c->bluePlanet) {
        state.SkipWithError("the level did not start");
        return;
    }
    const int before = c->currentSeqID;
    double now = s.host->now();
    t_allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        now += 1.0 / 60;
        s.audio.renderOffline(now);
        engine::Time::deltaTime = engine::Time::unscaledDeltaTime = 1.0 / 60;
        engine::Time::unscaledTime += 1.0 / 60;
        t_counting = true;
        cond->update();
        c->redPlanet->update();
        c->bluePlanet->update();
        c->update();
        cam->update();
        t_counting = false;
        ++frames;
    }
    state.counters["floorsPressed"] = double(c->currentSeqID - before);
    state.counters["allocsPerFrame"] = double(t_allocations) / double(std::max<int64_t>(frames, 1));
}
void BM_PlayFrameWithLook(benchmark::State& state) { run(state, true); }

}  // namespace

BENCHMARK(BM_PlayLoopComponentsOnly)->Unit(benchmark::kMicrosecond)->Iterations(6000);
BENCHMARK(BM_PlayLoopFrame)->Unit(benchmark::kMicrosecond)->Iterations(6000);
BENCHMARK(BM_PlayFrameWithLook)->Unit(benchmark::kMicrosecond)->Iterations(6000);
