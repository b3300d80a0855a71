// The tally and the press rule on the hot path of play: one judgment added to a
// long run, and one frame's presses found. Global allocations are counted, so the
// "allocs/op" counter shows whether playing allocates (it should be 0).
#include "core/scrMistakesManager.h"
#include "input/KrInput.h"
#include "platform/input.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A 10,000-floor run tallied press by press, as the controller does while playing.
void BM_TallyWholeRun(benchmark::State& state) {
    const int floors = int(state.range(0));
    int seq = 0;
    long allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scrMistakesManager tally;
        tally.SetLevel(floors, [&seq] { return seq; });
        tally.Reserve(size_t(floors) * 2);
        state.ResumeTiming();
        const long before = g_allocations.load();
        for (seq = 0; seq < floors; ++seq) tally.AddHit(HitMargin(seq % 7));
        allocs += g_allocations.load() - before;
        benchmark::DoNotOptimize(tally.percentAcc);
    }
    state.SetItemsProcessed(state.iterations() * floors);
    state.counters["allocs/run"] = benchmark::Counter(double(allocs) / double(state.iterations()));
}
BENCHMARK(BM_TallyWholeRun)->Arg(10000);

// One frame with two key presses and a touch, into a reused buffer.
void BM_MainPressesThisFrame(benchmark::State& state) {
    engine::Input input;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_SPACE;
    input.handleEvent(e, 1.0);
    e.key.keysym.sym = SDLK_j;
    input.handleEvent(e, 1.001);
    SDL_Event t{};
    t.type = SDL_FINGERDOWN;
    t.tfinger.x = 0.5f;
    t.tfinger.y = 0.5f;
    input.handleEvent(t, 1.002);
    std::vector<KrMainPress> out;
    out.reserve(16);
    const KrPressContext ctx;
    long allocs = 0;
    for (auto _ : state) {
        const long before = g_allocations.load();
        KrInput::MainPressesThisFrame(input, ctx, out);
        allocs += g_allocations.load() - before;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["allocs/frame"] = benchmark::Counter(double(allocs) / double(state.iterations()));
}
BENCHMARK(BM_MainPressesThisFrame);

}  // namespace
