// The level editor's edit loop on a big level (10,000 floors, 2,000 events): one edit
// (the document change, the chain rebuilt, the events applied), its undo, and an idle
// frame, which must rebuild nothing; then the same as whole frames of the real editor
// scene (floor views, pick shapes, the panels, the old floors freed at the frame's end).
#include "headless_game.h"
#include "editor/scnEditor.h"
#include "game/GameScenes.h"
#include "level/LevelData.h"
#include "level/scrLevelMaker.h"
#include "level/scrVfx.h"
#include "platform/log.h"
#include "platform/scene.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

Vorlo::LevelData bigLevel() {
    Vorlo::LevelData doc;
    const char directions[] = "RRRRUURRDDRREEQQ";
    std::mt19937 rng(3);
    doc.pathData.clear();
    for (int k = 0; k < 9'999; ++k) doc.pathData += directions[rng() % 16];
    for (int k = 0; k < 2'000; ++k) {
        const int floor = 1 + int(rng() % 9'998);
        if (k % 2) doc.levelEvents.emplace_back(floor, LevelEventType::Twirl);
        else doc.levelEvents.emplace_back(floor, LevelEventType::SetSpeed);
    }
    return doc;
}

struct EditorScene {
    engine::Scene scene{"bench"};
    scrLevelMaker* maker = nullptr;
    Vorlo::scnEditor* editor = nullptr;
    EditorScene() {
        engine::log::setQuiet(true);
        engine::GameObject& m = scene.createObject("LevelMaker");
        scene.createObject("Vfx").addComponent<scrVfx>();  // as in the editor scene
        m.addComponent<scrLevelMaker2>();
        maker = &m.addComponent<scrLevelMaker>();
        editor = &scene.createObject("Editor").addComponent<Vorlo::scnEditor>();
        editor->document().Reset(bigLevel(), "");
        editor->RemakePath();
        scene.flushDestroyed();
    }
};

void BM_EditorEdit10kFloors(benchmark::State& state) {
    EditorScene s;
    Vorlo::EditorDocument& doc = s.editor->document();
    for (auto _ : state) {
        doc.CreateFloor(5'000, 'U', 180.f);
        s.editor->RemakePath();
        state.PauseTiming();
        s.scene.flushDestroyed();  // the frame's end frees the old chain
        doc.Undo();                 // back to the same size for the next edit
        s.editor->RemakePath();
        s.scene.flushDestroyed();
        state.ResumeTiming();
    }
    state.counters["floors"] = double(s.maker->listFloors.size());
    state.counters["events"] = double(doc.data().levelEvents.size());
}
BENCHMARK(BM_EditorEdit10kFloors)->Unit(benchmark::kMillisecond);

void BM_EditorUndo10kFloors(benchmark::State& state) {
    EditorScene s;
    Vorlo::EditorDocument& doc = s.editor->document();
    for (auto _ : state) {
        state.PauseTiming();
        doc.CreateFloor(5'000, 'U', 180.f);
        s.editor->RemakePath();
        s.scene.flushDestroyed();
        state.ResumeTiming();
        doc.Undo();
        s.editor->RemakePath();
        state.PauseTiming();
        s.scene.flushDestroyed();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorUndo10kFloors)->Unit(benchmark::kMillisecond);

// The document change alone, without the rebuild of the chain.
void BM_DocumentEditAndUndo10kFloors(benchmark::State& state) {
    Vorlo::EditorDocument doc;
    doc.Reset(bigLevel(), "");
    for (auto _ : state) {
        doc.CreateFloor(5'000, 'U', 180.f);
        doc.Undo();
    }
}
BENCHMARK(BM_DocumentEditAndUndo10kFloors)->Unit(benchmark::kMicrosecond);

// An idle frame of the editor: nothing changed, so nothing is rebuilt.
void BM_EditorIdleFrame10kFloors(benchmark::State& state) {
    EditorScene s;
    const uint64_t before = s.editor->rebuilds();
    for (auto _ : state) s.editor->update();
    state.counters["rebuilds"] = double(s.editor->rebuilds() - before);
}
BENCHMARK(BM_EditorIdleFrame10kFloors)->Unit(benchmark::kMicrosecond);

// The editor scene as the game builds it, headless, with the big level open.
struct EditorSession : HeadlessGame {
    Vorlo::scnEditor* editor = nullptr;

    EditorSession() {
        RegisterEditorScene(engine, runOptions());
        engine.loadScene(std::string(GCNS::sceneEditor));
        for (int i = 0; i < 3; ++i) frame();
        editor = Vorlo::scnEditor::instance();
        if (!editor) return;
        editor->document().Reset(bigLevel(), "");
        editor->SelectFloor(5'000);
        for (int i = 0; i < 3; ++i) frame();
    }
};

// One whole frame with one edit in it (a floor inserted in the middle, so half the
// chain moves), and the frame with its undo.
void BM_EditorFrameWithEdit10kFloors(benchmark::State& state) {
    EditorSession s;
    if (!s.editor || !scrLevelMaker::instance(*s.engine.activeScene())) {
        state.SkipWithError("the editor did not start");
        return;
    }
    Vorlo::EditorDocument& doc = s.editor->document();
    for (auto _ : state) {
        doc.CreateFloor(5'000, 'U', 180.f);
        s.frame();
        state.PauseTiming();
        doc.Undo();
        s.frame();
        state.ResumeTiming();
    }
    state.counters["floors"] = double(doc.floorCount());
}
BENCHMARK(BM_EditorFrameWithEdit10kFloors)->Unit(benchmark::kMillisecond);

void BM_EditorFrameWithUndo10kFloors(benchmark::State& state) {
    EditorSession s;
    if (!s.editor) {
        state.SkipWithError("the editor did not start");
        return;
    }
    Vorlo::EditorDocument& doc = s.editor->document();
    for (auto _ : state) {
        state.PauseTiming();
        doc.CreateFloor(5'000, 'U', 180.f);
        s.frame();
        state.ResumeTiming();
        doc.Undo();
        s.frame();
    }
}
BENCHMARK(BM_EditorFrameWithUndo10kFloors)->Unit(benchmark::kMillisecond);

// A whole idle frame of the editor scene (drawing included): nothing is rebuilt.
void BM_EditorIdleHostFrame10kFloors(benchmark::State& state) {
    EditorSession s;
    if (!s.editor) {
        state.SkipWithError("the editor did not start");
        return;
    }
    const uint64_t before = s.editor->rebuilds();
    for (auto _ : state) s.frame();
    state.counters["rebuilds"] = double(s.editor->rebuilds() - before);
}
BENCHMARK(BM_EditorIdleHostFrame10kFloors)->Unit(benchmark::kMillisecond);

}  // namespace
