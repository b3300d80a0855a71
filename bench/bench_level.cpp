// Level model hot paths: building a long chain, folding events into it, and reading
// a big level file with the lenient reader versus the strict library parser.
#include "level/EventsToFloors.h"
#include "level/LevelData.h"
#include "level/LevelHost.h"
#include "level/scrLevelMaker.h"
#include "platform/json_lenient.h"
#include "platform/log.h"
#include "platform/scene.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <random>

namespace {

// The fixed seed gives the same path on every run, so timings stay comparable. `length` counts
// characters, and about one direction in eight is followed by a modifier that uses up one of them.
std::string randomPath(size_t length) {
    const char directions[] = "UDLRQEZCTFGBhjty";
    const char modifiers[] = "SXMN><";
    std::mt19937 rng(1);
    std::string path;
    while (path.size() < length) {
        path += directions[rng() % 16];
        if (rng() % 8 == 0) path += modifiers[rng() % 6];
    }
    // A pass can append two characters, so the loop may overshoot by one: for length 10, a path of
    // 9 can grow to 11 and is cut back here.
    path.resize(length);
    return path;
}

// Fills only the events, in no floor order and with repeats possible. `floors` must be positive,
// as it is the modulus, and floors run from 0 to `floors - 1`. Every third event is a twirl: 2,000
// events give 667 twirls and 1,333 speed changes, at 60.25 to 359.25 beats per minute.
Vorlo::LevelData eventDocument(size_t events, int floors) {
    Vorlo::LevelData doc;
    std::mt19937 rng(2);
    for (size_t k = 0; k < events; ++k) {
        int floor = int(rng() % uint32_t(floors));
        if (k % 3 == 0) {
            doc.levelEvents.emplace_back(floor, LevelEventType::Twirl);
        } else {
            Vorlo::LevelEvent e(floor, LevelEventType::SetSpeed);
            *e.get("beatsPerMinute") = float(60 + rng() % 300) + 0.25f;
            doc.levelEvents.push_back(std::move(e));
        }
    }
    return doc;
}

void BM_MakeLevel10k(benchmark::State& state) {
    engine::log::setQuiet(true);
    engine::Scene scene("bench");
    auto& maker = scene.createObject("LevelMaker").addComponent<scrLevelMaker>();
    maker.leveldata = randomPath(10'000);
    for (auto _ : state) {
        maker.MakeLevel();
        maker.CalculateFloorEntryTimes(120, 1);
        maker.CalculateFloorAngleLengths();
        // Kept inside the timed loop so that freeing is part of the cost and replaced chains don't
        // pile up from pass to pass.
        scene.flushDestroyed();  // the frame's end, where the old chain is freed
        benchmark::DoNotOptimize(maker.listFloors.back()->entryTime);
    }
    state.counters["floors"] = double(maker.listFloors.size());
}
BENCHMARK(BM_MakeLevel10k)->Unit(benchmark::kMillisecond);

void BM_ApplyEvents(benchmark::State& state) {
    engine::log::setQuiet(true);
    engine::Scene scene("bench");
    auto& maker = scene.createObject("LevelMaker").addComponent<scrLevelMaker>();
    maker.leveldata = std::string(10'000, 'R');
    maker.MakeLevel();
    Vorlo::LevelData doc = eventDocument(2'000, 10'000);
    Vorlo::EventsToFloors fold;
    const bool changed = state.range(0) != 0;
    for (auto _ : state) {
        // Drops what the fold remembers, so the next Apply does the full work although document
        // and chain are the same. With argument 0 this is left out, and repeated calls can be
        // skipped.
        if (changed) fold.Invalidate();
        benchmark::DoNotOptimize(fold.Apply(doc, maker));
    }
    state.SetLabel(changed ? "full application" : "unchanged: skipped");
}
BENCHMARK(BM_ApplyEvents)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Built once, on the first call, then shared by the reading benchmarks. They call it before their
// timed loops, so encoding 80,000 events is never measured.
const std::string& bigLevelText() {
    static const std::string text = [] {
        Vorlo::LevelData doc = eventDocument(80'000, 10'000);
        doc.pathData = randomPath(10'000);
        return doc.Encode();
    }();
    return text;
}

void BM_ReadBigLevel_Lenient(benchmark::State& state) {
    const std::string& text = bigLevelText();
    for (auto _ : state) {
        auto r = engine::parseLenientJson(text);
        benchmark::DoNotOptimize(r.value);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["MB"] = double(text.size()) / 1e6;
}
BENCHMARK(BM_ReadBigLevel_Lenient)->Unit(benchmark::kMillisecond);

// The strict copy is indented anew and differs in size from the lenient input, so compare bytes
// per second rather than time per pass.
void BM_ReadBigLevel_StrictLibrary(benchmark::State& state) {
    // The writer's trailing commas are not strict JSON: give the library a strict copy.
    static const std::string strict = engine::parseLenientJson(bigLevelText()).value->dump(1, '\t');
    for (auto _ : state) {
        auto j = nlohmann::ordered_json::parse(strict);
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(strict.size()));
    state.counters["MB"] = double(strict.size()) / 1e6;
}
BENCHMARK(BM_ReadBigLevel_StrictLibrary)->Unit(benchmark::kMillisecond);

void BM_DecodeBigLevel(benchmark::State& state) {
    engine::log::setQuiet(true);
    // Parsed once outside the loop, leaving only the step from tree to document, with a fresh
    // document each pass, to be timed.
    auto tree = *engine::parseLenientJson(bigLevelText()).value;
    for (auto _ : state) {
        Vorlo::LevelData doc;
        benchmark::DoNotOptimize(doc.Decode(tree));
    }
}
BENCHMARK(BM_DecodeBigLevel)->Unit(benchmark::kMillisecond);

}  // namespace
