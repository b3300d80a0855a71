// Calibration and pause menu: the offset of a press, judging a run, building the
// menu into a play scene, and blurring the backdrop on the software renderer.
#include "calibration/CalibrationMeasurement.h"
#include "platform/engine.h"
#include "platform/host.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render/renderer.h"
#include "progress/PauseMenu.h"
#include "progress/PauseMenuBackdrop.h"
#include "text/KrString.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>

namespace {

std::vector<double> pressAngles(size_t n) {
    std::mt19937 rng(7);
    std::normal_distribution<double> late(0.08, 0.012);
    const double crotchet = 60.0 / 130;
    std::vector<double> angles;
    for (size_t k = 0; k < n; ++k)
        angles.push_back((double(k) * crotchet + late(rng)) / crotchet * std::numbers::pi + std::numbers::pi / 2);
    return angles;
}

void BM_CalibrationGetOffset(benchmark::State& state) {
    const std::vector<double> angles = pressAngles(1024);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CalibrationMeasurement::GetOffset(angles[i & 1023], 130));
        ++i;
    }
}
BENCHMARK(BM_CalibrationGetOffset);

// A whole run: every press added, then the song's end judged.
void BM_CalibrationRun(benchmark::State& state) {
    const std::vector<double> angles = pressAngles(size_t(state.range(0)));
    for (auto _ : state) {
        CalibrationMeasurement m;
        m.CleanSlate();
        for (double a : angles) m.PutDataPoint(a, 130);
        benchmark::DoNotOptimize(m.PostSong(CalibrationLimits::desktop(), 130));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CalibrationRun)->Arg(80)->Arg(1000);

struct Headless {
    Headless() {
        engine::log::setQuiet(true);
        engine::HostConfig c;
        c.headless = true;
        std::string error;
        host = engine::Host::create(c, error);
        engine = std::make_unique<engine::Engine>();
        renderer = std::make_unique<engine::Renderer>(*engine, *host);
    }
    engine::Preferences prefs;  // in memory
    std::unique_ptr<engine::Host> host;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::Renderer> renderer;
};

// The menu every play scene gets: its objects, shapes and texts.
void BM_PauseMenuBuild(benchmark::State& state) {
    Headless h;
    KrString::Get("pauseMenu.continue");  // the string table is read once per run
    int n = 0;
    for (auto _ : state) {
        engine::Scene& s = h.engine->createEmptyScene("menu" + std::to_string(n++));
        benchmark::DoNotOptimize(&PauseMenu::Build(s));
        state.PauseTiming();
        h.engine->unloadScene(s.name());
        h.engine->step(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PauseMenuBuild)->Unit(benchmark::kMicrosecond);

// The still behind the menu: a 1280 × 720 frame down to 88 × 49, blurred twice, up to
// 352 × 198, on the CPU renderer (the headless host's).
void BM_PauseBackdropBlur(benchmark::State& state) {
    Headless h;
    engine::RenderTarget frame(1280, 720, "frame");
    engine::RenderTarget still(TakeScreenshot::bufferWidth, TakeScreenshot::bufferHeight, "still");
    SDL_Rect area{0, 0, 1280, 720};
    for (auto _ : state) {
        h.renderer->filters().blur(frame.sdl(h.renderer->sdl()), &area, still, 2, 0.6f, 4);
        SDL_RenderFlush(h.renderer->sdl());
    }
}
BENCHMARK(BM_PauseBackdropBlur)->Unit(benchmark::kMicrosecond);

}  // namespace
