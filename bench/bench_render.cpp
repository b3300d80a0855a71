// Frame time of a level-sized scene on the software renderer at 1280×720: 2,000
// floor tiles, each with two glows, and 200 text labels; and the share of the frame
// spent tessellating shapes (near zero once the first frame has made the meshes).
#include "platform/engine.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/shapes.h"
#include "platform/render/sprite.h"
#include "platform/render/text_mesh.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <memory>
#include <vector>

using namespace engine;

namespace {

struct Level {
    std::unique_ptr<Host> host;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Input> input;
    std::unique_ptr<Renderer> renderer;
    Camera* camera = nullptr;
    std::vector<Vec2> floors;

    Level() {
        log::setQuiet(true);
        HostConfig c;
        c.headless = true;
        c.width = 1280;
        c.height = 720;
        std::string error;
        host = Host::create(c, error);
        engine = std::make_unique<Engine>();
        input = std::make_unique<Input>();
        renderer = std::make_unique<Renderer>(*engine, *host);
        Scene& s = engine->createEmptyScene("bench");
        auto& cam = s.createObject("Camera");
        camera = &cam.addComponent<Camera>();
        camera->backgroundColor = Color::hex(0x1b1d2e);
        // A winding path: runs of straight tiles with bends of 45 to 135 degrees.
        const float turns[] = {0, 0, 0, 90, 0, 0, -45, 0, 0, -90, 0, 45, 0, 0, 135, 0, 0, -135};
        Vec2 at{};
        float dir = 0, entry = 180;
        for (int i = 0; i < 2000; ++i) {
            float exit = dir + turns[i % std::size(turns)];
            auto& floor = s.createObject(fmt::format("floor {}", i));
            floor.localPosition = at;
            auto& bottom = s.createObject("bottom glow", &floor).addComponent<Sprite>(SpriteArt{Shape{GlowShape{0.9f, 0.1f, 2}}});
            bottom.color = Color::hex(0x3060ff).withAlpha(0.5f);
            bottom.blend = BlendMode::Additive;
            auto& tile = floor.addComponent<Sprite>(SpriteArt{Shape{TileShape{entry, exit, 0.5f, 0.45f, 0.05f, Color::hex(0x101018)}}});
            tile.color = Color::hex(0xd8dbe6);
            tile.setOrderInLayer(1);
            auto& top = s.createObject("top glow", &floor).addComponent<Sprite>(SpriteArt{Shape{GlowShape{0.5f, 0, 2}}});
            top.color = Color::white().withAlpha(0.35f);
            top.blend = BlendMode::Additive;
            top.setOrderInLayer(2);
            if (i < 200) {
                auto& label = s.createObject("label", &floor).addComponent<TextMesh>(fmt::format("{}", i + 1));
                label.size = 0.3f;
                label.setOrderInLayer(3);
            }
            floors.push_back(at);
            at += Vec2{1, 0}.rotated(exit);
            entry = exit + 180;
            dir = exit;
        }
    }
    ~Level() {
        renderer.reset();
        engine.reset();
        input.reset();
        host.reset();
    }
    void frame() { host->runFrame(*engine, *input); }
};

void report(benchmark::State& state, Level& level, double tessSeconds, double renderSeconds, int frames) {
    const FrameStats& st = level.renderer->lastFrame();
    state.counters["drawn"] = st.drawn;
    state.counters["culled"] = st.culled;
    state.counters["triangles"] = st.draw.triangles;
    state.counters["render_ms"] = renderSeconds / frames * 1e3;
    state.counters["tess_share_pct"] = renderSeconds > 0 ? tessSeconds / renderSeconds * 100 : 0;
}

// The first frame alone, where every mesh and label is made.
void BM_FirstFrame(benchmark::State& state) {
    double tess = 0, render = 0;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto level = std::make_unique<Level>();
        level->camera->orthographicSize = 6;
        const uint64_t meshes = tessellationStats().meshes;
        state.ResumeTiming();
        level->frame();
        state.PauseTiming();
        tess += level->renderer->lastFrame().tessellationSeconds;
        render += level->renderer->lastFrame().seconds;
        // The mesh cache outlives a level: only the first level makes meshes.
        if (frames == 0) state.counters["meshes_made"] = double(tessellationStats().meshes - meshes);
        if (frames == 0) state.counters["first_tess_ms"] = level->renderer->lastFrame().tessellationSeconds * 1e3;
        ++frames;
        level.reset();
        state.ResumeTiming();
    }
    state.counters["render_ms"] = render / frames * 1e3;
    state.counters["tess_share_pct"] = render > 0 ? tess / render * 100 : 0;
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same output with nothing in the world: the host's clear and present, the
// camera's background.
void BM_EmptyFrame(benchmark::State& state) {
    log::setQuiet(true);
    HostConfig c;
    c.headless = true;
    std::string error;
    auto host = Host::create(c, error);
    Engine engine;
    Input input;
    Renderer renderer(engine, *host);
    engine.createEmptyScene("empty").createObject("Camera").addComponent<Camera>();
    for (auto _ : state) host->runFrame(engine, input);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

// The camera follows the path as in play: a dozen tiles on screen, the rest culled.
void BM_FrameFollowingThePath(benchmark::State& state) {
    Level level;
    level.camera->orthographicSize = 6;
    level.frame();  // first frame: meshes and text are made
    double tess = 0, render = 0;
    int frames = 0;
    for (auto _ : state) {
        level.camera->gameObject().localPosition = level.floors[size_t(frames * 7) % level.floors.size()];
        level.camera->gameObject().localRotation = float(frames % 360);
        level.frame();
        tess += level.renderer->lastFrame().tessellationSeconds;
        render += level.renderer->lastFrame().seconds;
        ++frames;
    }
    report(state, level, tess, render, frames);
}
BENCHMARK(BM_FrameFollowingThePath)->Unit(benchmark::kMillisecond);

// Zoomed out until every tile, glow and label is on screen: the worst case.
void BM_FrameEverythingVisible(benchmark::State& state) {
    Level level;
    Rect bounds{level.floors[0].x, level.floors[0].y, 0, 0};
    for (Vec2 p : level.floors) {
        float x1 = std::max(bounds.x + bounds.w, p.x), y1 = std::max(bounds.y + bounds.h, p.y);
        bounds.x = std::min(bounds.x, p.x), bounds.y = std::min(bounds.y, p.y);
        bounds.w = x1 - bounds.x, bounds.h = y1 - bounds.y;
    }
    level.camera->gameObject().localPosition = {bounds.x + bounds.w / 2, bounds.y + bounds.h / 2};
    level.camera->orthographicSize = std::max(bounds.h, bounds.w / (16.f / 9)) / 2 + 1;
    level.frame();
    double tess = 0, render = 0;
    int frames = 0;
    for (auto _ : state) {
        level.frame();
        tess += level.renderer->lastFrame().tessellationSeconds;
        render += level.renderer->lastFrame().seconds;
        ++frames;
    }
    report(state, level, tess, render, frames);
}
BENCHMARK(BM_FrameEverythingVisible)->Unit(benchmark::kMillisecond);

}  // namespace
