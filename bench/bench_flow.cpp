// Strings and level flow: reading the shipped string table, looking keys up in the
// current language (every text on screen goes through it), and choosing a portal's
// destination.
#include "core/LevelFlow.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "text/CsvReader.h"
#include "text/KrString.h"
#include "text/StringTable.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::string shippedTableText() {
    auto text = engine::files::readText(StringTable::documentPath());
    return text ? *text : std::string();
}

void BM_CsvParseShippedTable(benchmark::State& state) {
    const std::string text = shippedTableText();
    for (auto _ : state) {
        csv::Document d = csv::parse(text);
        benchmark::DoNotOptimize(d.rows.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_CsvParseShippedTable);

void BM_StringTableLoad(benchmark::State& state) {
    const std::string text = shippedTableText();
    engine::log::setQuiet(true);
    for (auto _ : state) {
        StringTable t;
        t.loadText(text, "Translations.csv");
        benchmark::DoNotOptimize(t.keys().size());
    }
}
BENCHMARK(BM_StringTableLoad);

// Lookups of existing keys, cycling through every key of the table.
void BM_KrStringGet(benchmark::State& state) {
    engine::log::setQuiet(true);
    engine::Preferences prefs;  // in memory
    prefs.setString("language", "Korean");
    KrString::reset();
    const std::vector<std::string> keys = StringTable::shared().keys();
    size_t i = 0;
    for (auto _ : state) {
        std::string text = KrString::Get(keys[i]);
        benchmark::DoNotOptimize(text.data());
        if (++i == keys.size()) i = 0;
    }
    KrString::reset();
}
BENCHMARK(BM_KrStringGet);

void BM_LevelFlowChooseNextLevel(benchmark::State& state) {
    LevelFlowState s;
    s.levelName = "3-4";
    for (auto _ : state) {
        Travel t = LevelFlow::Choose(PortalDestination::EndOfLevel, s);
        benchmark::DoNotOptimize(t.scene.data());
    }
}
BENCHMARK(BM_LevelFlowChooseNextLevel);

}  // namespace
