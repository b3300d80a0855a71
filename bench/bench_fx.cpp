// The play look on a 10,000-floor level: one frame of the look's own work (floor
// views, camera, planets' looks, background, judgment texts) without drawing; one
// drawn frame at 1280×720 on the software renderer with the camera mid-level; and
// judgment texts shown and animated, with the heap allocations they make counted.
#include "core/LevelScene.h"
#include "core/scrConductor.h"
#include "fx/PlanetLook.h"
#include "fx/PlayLook.h"
#include "fx/scrCamera.h"
#include "fx/scrHitText.h"
#include "level/LevelHost.h"
#include "level/scrFloor.h"
#include "level/scrLevelMaker.h"
#include "level/scrVfx.h"
#include "platform/engine.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/renderer.h"
#include "platform/scene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "counting_allocator.h"

namespace {

// A level of `floors` floors: runs of straight tiles with bends, speed icons and twirls.
std::string longPath(int floors) {
    const char* pattern = "RRRRURRRRDRRR>RRERRRCRRRR<RRRUU/RRDD/RR";
    std::string p;
    while (int(p.size()) < floors * 2) p += pattern;
    // Count direction characters to the requested number of floors.
    std::string out;
    int made = 0;
    for (char c : p) {
        bool dir = std::string_view("UDLRQEZCthTFGByj").find(c) != std::string_view::npos;
        if (dir && made == floors - 1) break;
        made += dir ? 1 : 0;
        out += c;
    }
    return out;
}

struct LookScene {
    std::unique_ptr<engine::Host> host;
    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<engine::Input> input;
    std::unique_ptr<engine::Renderer> renderer;
    scrLevelMaker* maker = nullptr;
    engine::GameObject* red = nullptr;
    engine::GameObject* blue = nullptr;

    explicit LookScene(int floors, bool draw, bool background = true) {
        engine::log::setQuiet(true);
        LevelHost::reset();
        LevelHost::current().isbigtiles = true;
        engine::HostConfig c;
        c.headless = true;
        std::string error;
        host = engine::Host::create(c, error);
        eng = std::make_unique<engine::Engine>();
        input = std::make_unique<engine::Input>();
        if (draw) renderer = std::make_unique<engine::Renderer>(*eng, *host);
        engine::Scene& s = eng->createEmptyScene("bench");
        s.createObject("Conductor").addComponent<scrConductor>().bpm = 120;
        auto& makerObj = s.createObject("LevelMaker");
        auto& lm2 = makerObj.addComponent<scrLevelMaker2>();
        lm2.BigTiles = true;
        maker = &makerObj.addComponent<scrLevelMaker>();
        maker->lm2 = &lm2;
        makerObj.addComponent<scrVfx>();
        maker->leveldata = longPath(floors);
        maker->MakeLevel();
        maker->CalculateFloorEntryTimes(120, 1);
        maker->CalculateFloorAngleLengths();
        red = &s.createObject("PlanetRed");
        blue = &s.createObject("PlanetBlue");
        LevelSceneData level;
        PlayLook::Build(s, level);
        if (!background) s.destroy(*s.find("Background"));
        // Mid-level: half the path lit, the planets on the middle floor.
        size_t mid = maker->listFloors.size() / 2;
        for (size_t i = 1; i <= mid; ++i) maker->listFloors[i]->LightUp(HitMargin::Perfect);
        engine::Vec2 at = maker->listFloors[mid]->gameObject().position();
        red->setPosition(at);
        blue->setPosition(at + engine::Vec2{1.5f, 0});
        red->getComponent<PlanetLook>()->SetChosen(true);
        scrCamera::instance()->ViewObjectInstant(at, false);
        // Past the level's fade-in from black (a second), which redraws the sky each frame.
        for (int i = 0; i < 70; ++i) step();
    }
    void step() {
        if (draw()) host->runFrame(*eng, *input);
        else eng->step(1.0 / 60);
    }
    bool draw() const { return renderer != nullptr; }
};

void BM_LookFrameWithoutDrawing(benchmark::State& state) {
    LookScene scene(int(state.range(0)), false);
    for (auto _ : state) scene.step();
    state.counters["floors"] = double(scene.maker->listFloors.size());
}
BENCHMARK(BM_LookFrameWithoutDrawing)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LookFrameDrawn(benchmark::State& state) {
    LookScene scene(int(state.range(0)), true);
    for (auto _ : state) scene.step();
    const engine::FrameStats& st = scene.renderer->lastFrame();
    state.counters["drawn"] = st.drawn;
    state.counters["culled"] = st.culled;
    state.counters["renderMs"] = st.seconds * 1000;
}
BENCHMARK(BM_LookFrameDrawn)->Arg(200)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LookFrameDrawnNoBackground(benchmark::State& state) {
    LookScene scene(int(state.range(0)), true, false);
    for (auto _ : state) scene.step();
    state.counters["renderMs"] = scene.renderer->lastFrame().seconds * 1000;
}
BENCHMARK(BM_LookFrameDrawnNoBackground)->Arg(200)->Unit(benchmark::kMillisecond);

// A press every frame, each with its judgment text, the texts animating: the heap
// allocations counted over the run, beyond those of the same frames without texts.
void BM_HitTextsWhilePlaying(benchmark::State& state) {
    LookScene scene(200, false);
    scrHitTextPool* pool = scrHitTextPool::instance();
    uint64_t frames = 0, withTexts = 0, quiet = 0;
    for (int i = 0; i < 120; ++i) scene.step();  // warm: every list at its size
    t_allocations = 0;
    t_counting = true;
    for (int i = 0; i < 600; ++i) scene.step();
    quiet = t_allocations;
    t_allocations = 0;
    for (auto _ : state) {
        pool->Show(HitMargin(frames % 7), {float(frames % 50), 1}, 0.3f);
        scene.step();
        ++frames;
        if (frames == 600) withTexts = t_allocations;
    }
    t_counting = false;
    if (frames < 600) withTexts = t_allocations * 600 / std::max<uint64_t>(1, frames);
    state.counters["allocsPer600FramesWithTexts"] = double(withTexts);
    state.counters["allocsPer600FramesQuiet"] = double(quiet);
}
BENCHMARK(BM_HitTextsWhilePlaying)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
