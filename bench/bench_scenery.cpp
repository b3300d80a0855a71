// A scene with 200 floor effects and 50 beat-reactive decorations, built from scene
// text through the registry: one frame of their work (drawing excluded), all idle
// (nothing fired, silence) and all active (every effect tweening, a loud song, a
// beat every frame), with the heap allocations of an idle frame counted.
#include "core/scrConductor.h"
#include "fx/EffectKinds.h"
#include "fx/Scenery.h"
#include "fx/ffxBase.h"
#include "fx/scrCamera.h"
#include "fx/scrFlash.h"
#include "platform/engine.h"
#include "platform/json_lenient.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/scene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "counting_allocator.h"

namespace {

constexpr int kEffects = 200, kDecorations = 50;

const char* const kEffectTexts[] = {
    R"({"kind": "ffxFlash"})",
    R"({"kind": "ffxCamShake", "strength": 0.2, "duration": 0.5})",
    R"({"kind": "ffxSpriteScale", "spriteObject": "D%", "scale": [1.2, 1.2], "time": 0.5})",
    R"({"kind": "ffxHueSpriteTween", "spriteObject": "D%", "color": "#ff8040", "time": 0.5})",
    R"({"kind": "ffxSpriteRotate", "spriteObject": "D%", "angleDegrees": [0, 30, 45], "time": 0.5})",
    R"({"kind": "ffxFadeIn", "objFade": "D%", "time": 0.5, "value": 0.8})",
    R"({"kind": "ffxPulseMag", "pulsemag": 0.25})",
    R"({"kind": "ffxCamSetParams", "size": 5, "tweenDuration": 0.5})",
};
const char* const kDecorationTexts[] = {
    R"([{"kind": "scrPulseOnBeat", "pulsewidth": 1.1, "time": 0.2}])",
    R"([{"kind": "scrColorChangeOnBeat", "arrcolors": ["#ff0000", "#00ff00", "#0000ff"]}])",
    R"([{"kind": "scrLanternShake"}])",
    R"([{"kind": "scrVolumeTrackerScale", "freq": 40}])",
    R"([{"kind": "scrParallax", "multiplier_x": 0.3}])",
};

std::string replaceIndex(std::string s, int i) {
    for (size_t at = s.find('%'); at != std::string::npos; at = s.find('%')) s.replace(at, 1, std::to_string(i));
    return s;
}

struct SceneryScene {
    engine::Engine eng;
    engine::Scene* scene = nullptr;
    scrConductor* cond = nullptr;
    std::vector<engine::GameObject*> floors;
    double songTime = 0;

    explicit SceneryScene(bool withScenery = true) {
        engine::log::setQuiet(true);
        static bool registered = (scenery::RegisterFxKinds(scenery::ComponentRegistry::instance()), true);
        (void)registered;
        scene = &eng.createEmptyScene("bench");
        cond = &scene->createObject("Conductor").addComponent<scrConductor>();
        cond->bpm = 120;
        engine::GameObject& camObj = scene->createObject("Camera");
        camObj.addComponent<engine::Camera>();
        camObj.addComponent<scrCamera>();
        scrFlash::Create(*scene);
        for (int i = 0; i < kEffects; ++i) floors.push_back(&scene->createObject("floor"));
        if (!withScenery) {
            for (int i = 0; i < 10; ++i) step();
            return;
        }
        std::string text = "[";
        for (int i = 0; i < kDecorations; ++i)
            text += replaceIndex(R"({"name": "D%", "position": [%, 1], "draw": {"shape": "circle", "size": 0.5}, "components": )", i) +
                    kDecorationTexts[i % 5] + "},";
        for (int i = 0; i < kEffects; ++i)
            text += "{\"floor\": " + std::to_string(i) + ", \"components\": [" +
                    replaceIndex(kEffectTexts[i % 8], i % kDecorations) + "]},";
        text.back() = ']';
        auto parsed = engine::parseLenientJson(text);
        std::vector<Vorlo::LevelProblem> problems;
        scenery::SceneryLimits limits{size_t(kEffects), scenery::PlaySceneObjectNames()};
        auto d = scenery::ReadScenery(*parsed.value, "/objects", limits, problems);
        if (!problems.empty()) std::fprintf(stderr, "scenery problem: %s\n", problems[0].message.c_str());
        scenery::BuildScenery(*scene, d, [&](int i) { return floors[size_t(i)]; });
        for (int i = 0; i < 10; ++i) step();
    }
    void step() {
        songTime += 1.0 / 60;
        cond->dspTime = songTime;
        eng.step(1.0 / 60);
    }
};

// Allocations of one idle frame of a scene, counted after it has settled.
uint64_t idleFrameAllocations(SceneryScene& s) {
    s.cond->_spectrum.fill(0);
    s.cond->nextBeatTime = 1e9;  // no beat in the measured frames
    for (int i = 0; i < 30; ++i) s.step();
    t_allocations = 0;
    t_counting = true;
    s.step();
    t_counting = false;
    return t_allocations;
}

void BM_SceneryIdleFrame(benchmark::State& state) {
    {
        // The frame loop alone (its own bookkeeping, kept from frame to frame), then with the scenery.
        SceneryScene bare(false);
        state.counters["frame_loop_allocations"] = double(idleFrameAllocations(bare));
    }
    SceneryScene s;
    state.counters["allocations_per_frame"] = double(idleFrameAllocations(s));
    for (auto _ : state) s.step();
}
BENCHMARK(BM_SceneryIdleFrame)->Unit(benchmark::kMicrosecond);

void BM_SceneryActiveFrame(benchmark::State& state) {
    SceneryScene s;
    s.cond->_spectrum.fill(0.3f);
    int frame = 0;
    for (auto _ : state) {
        // Every effect fires twice a second, staggered, so all are always tweening; a
        // beat reaches the decorations every frame.
        state.PauseTiming();
        s.cond->nextBeatTime = s.songTime - 1;
        state.ResumeTiming();
        for (int i = frame % 30; i < kEffects; i += 30) ffxBase::FireAll(*s.floors[size_t(i)], true);
        s.step();
        ++frame;
    }
}
BENCHMARK(BM_SceneryActiveFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
