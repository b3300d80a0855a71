/*
 * Registers a scene named "demo" along with two frame callbacks that serve it. The scene's builder
 * creates shapes and starts tweens on them; from then on the tweens change transforms and colours,
 * and the render callback reads the current values to draw the frame. The early callback opens a
 * file dialog on the O key. Both callbacks look up the active scene on each call and do nothing
 * unless it is "demo".
 */
#include "demo_scene.h"

#include "platform/dialogs.h"
#include "platform/engine.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/tween.h"

#include <cmath>
#include <vector>

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// A flat shape drawn with raw SDL geometry; the rendering layer replaces this.
class DemoShape : public engine::Component, public engine::Colored {
public:
    enum class Kind { Disc, Square };
    DemoShape(Kind k, float size, Color c) : kind(k), size(size), color_(c) {}
    Color color() const override { return color_; }
    // The colour tweens reach the shape through this setter. It only stores the value, which
    // drawShape picks up the next time it runs.
    void setColor(Color c) override { color_ = c; }

    Kind kind;
    float size;  ///< radius of a disc, half the side of a square (world units)

private:
    Color color_;
};

SDL_Color toSdl(Color c) { return {c.r8(), c.g8(), c.b8(), c.a8()}; }

// World units to pixels: the origin at the centre, y up, ten units per screen height.
struct View {
    // Centre of the drawing area in pixels, and pixels per world unit. A 1280 by 720 area gives
    // 640, 360 and 72.
    float cx, cy, unit;
    // y is subtracted because SDL's y axis points down. With the 1280 by 720 view, (-4.5, -3)
    // lands on pixel (316, 576).
    SDL_FPoint toScreen(Vec2 p) const { return {cx + p.x * unit, cy - p.y * unit}; }
};

// Builds a plain triangle list in the object's local space and sends each point through
// transformPoint, so the tweened transform shows without being handled here.
void drawShape(SDL_Renderer* r, const View& view, const GameObject& o, const DemoShape& s) {
    SDL_Color c = toSdl(s.color());
    std::vector<SDL_Vertex> v;
    auto vertex = [&](Vec2 local) {
        Vec2 world = o.transformPoint(local);
        v.push_back({view.toScreen(world), c, {0, 0}});
    };
    if (s.kind == DemoShape::Kind::Disc) {
        // Forty slices of 9 degrees, each a triangle from the centre to two rim points, make 120
        // vertices. For a radius of 0.45 at 72 pixels per unit, the flat edges miss the true
        // circle by about 0.1 pixel.
        const int n = 40;
        for (int i = 0; i < n; ++i) {
            float a0 = float(i) / n * 2 * engine::kPi, a1 = float(i + 1) / n * 2 * engine::kPi;
            vertex({});
            vertex({std::cos(a0) * s.size, std::sin(a0) * s.size});
            vertex({std::cos(a1) * s.size, std::sin(a1) * s.size});
        }
    } else {
        float h = s.size;
        // Two triangles that share the diagonal from (-h, -h) to (h, h).
        Vec2 corners[] = {{-h, -h}, {h, -h}, {h, h}, {-h, -h}, {h, h}, {-h, h}};
        for (Vec2 p : corners) vertex(p);
    }
    // Without an index list SDL takes the vertices in threes, in the order they were added.
    SDL_RenderGeometry(r, nullptr, v.data(), int(v.size()), nullptr, 0);
}

GameObject& shape(engine::Scene& scene, const char* name, DemoShape::Kind kind, float size, Color c, Vec2 at,
                  GameObject* parent = nullptr) {
    GameObject& o = scene.createObject(name, parent);
    // Relative to the parent if there is one: the blue disc's (0, 1.8) is measured from the arm,
    // so it circles the arm's origin.
    o.localPosition = at;
    o.addComponent<DemoShape>(kind, size, c);
    return o;
}

void build(engine::Scene& scene) {
    using namespace engine;
    using Kind = DemoShape::Kind;

    // A path of tiles that breathe in turn.
    for (int i = 0; i < 7; ++i) {
        // x runs from -4.5 to 4.5 in steps of 1.5, which centres the row.
        GameObject& tile = shape(scene, "tile", Kind::Square, 0.32f, Color::hex(0x3a3f63), {-4.5f + i * 1.5f, -3});
        // Each tile starts 0.12 s after its left neighbour, the last at 0.72 s, which makes the
        // wave. The colour tween below has the same delay, length and easing, so size and colour
        // stay in step.
        tween::scale(tile, 1.25f, 0.5, "InOutSine").setDelay(i * 0.12).setLoops(-1, LoopType::Yoyo);
        tween::color(*tile.getComponent<DemoShape>(), Color::hex(0x8e97d6), 0.5, "InOutSine")
            .setDelay(i * 0.12)
            .setLoops(-1, LoopType::Yoyo);
    }

    // Two planets on a turning arm.
    GameObject& arm = scene.createObject("arm");
    shape(scene, "red", Kind::Disc, 0.45f, Color::hex(0xe64646), {0, 0}, &arm);
    shape(scene, "blue", Kind::Disc, 0.45f, Color::hex(0x4682eb), {0, 1.8f}, &arm);
    // Linear easing keeps the speed constant where one turn meets the next; an eased curve would
    // show a change of pace there.
    tween::rotateLocal(arm, -360, 2, "Linear").setLoops(-1, LoopType::Incremental);

    // A square that hops across and back, spinning and changing colour.
    GameObject& hop = shape(scene, "hop", Kind::Square, 0.35f, Color::hex(0xf2c14e), {-5, 3});
    // One crossing takes 1.6 s, the time of two 0.8 s spins and of one colour change.
    tween::moveX(hop, 5, 1.6, "InOutBack").setLoops(-1, LoopType::Yoyo);
    tween::rotateLocal(hop, 180, 0.8, "OutBounce").setLoops(-1, LoopType::Incremental);
    tween::color(*hop.getComponent<DemoShape>(), Color::hex(0x5fd38d), 1.6, "Linear").setLoops(-1, LoopType::Yoyo);

    // A sequence: grow, fade out, come back, with a shake in the middle.
    GameObject& pulse = shape(scene, "pulse", Kind::Disc, 0.3f, Color::hex(0xffffff), {5, 0});
    auto& pulseShape = *pulse.getComponent<DemoShape>();
    // append() adds a step after the previous ones and join() runs alongside the last, so a round
    // lasts 0.6 + 0.5 + 0.4 + 0.3 + 0.3 = 2.1 s. It ends at scale 1 and full opacity, as it began,
    // so the repeat does not jump.
    auto seq = tween::sequence(&pulse);
    seq.append(tween::scale(pulse, 2.f, 0.6, "OutElastic"))
        .append(tween::shakePosition(pulse, 0.5, {0.25f, 0.25f}))
        .append(tween::fade(pulseShape, 0.1f, 0.4, "InQuad"))
        .join(tween::scale(pulse, 0.5f, 0.4, "InQuad"))
        .append(tween::fade(pulseShape, 1, 0.3, "OutQuad"))
        .join(tween::scale(pulse, 1.f, 0.3, "OutQuad"))
        .appendInterval(0.3);
    seq.setLoops(-1);
}

}  // namespace

// Call this before loading "demo" by name. The callbacks hold a reference to the engine, so they
// must not run after it is destroyed.
void registerDemoScene(engine::Engine& engine) {
    engine.registerScene("demo", [](engine::Scene& scene) { build(scene); });
    // O shows the open dialog and logs the answer: the dialog service at work.
    engine.addFrameCallback(engine::FramePhase::Early, [&engine]() {
        engine::Scene* scene = engine.activeScene();
        engine::Input* in = engine::Input::current();
        // The null tests come before the uses of scene and input, and the isOpen() test keeps a
        // second press of O from asking for another dialog.
        if (!in || !scene || scene->name() != "demo" || !in->getKeyDown(SDLK_o) || engine::FileDialogs::isOpen()) return;
        engine::FileDialogRequest request;
        request.title = "Open a file";
        engine::FileDialogs::show(request, [](const engine::FileDialogResult& r) {
            if (r) engine::log::infof("demo: chose '{}'", *r);
            else engine::log::info("demo: the dialog was cancelled");
        });
    });
    engine.addFrameCallback(engine::FramePhase::Render, [&engine]() {
        engine::Host* host = engine::Host::current();
        engine::Scene* scene = engine.activeScene();
        if (!host || !scene || scene->name() != "demo") return;
        SDL_Renderer* r = host->renderer();
        SDL_Point size = host->drawableSize();
        SDL_SetRenderDrawColor(r, 18, 20, 34, 255);
        SDL_RenderClear(r);
        // The scale depends on the height alone, so a wider window shows more at the sides instead
        // of stretching the shapes.
        View view{size.x * 0.5f, size.y * 0.5f, size.y / 10.f};
        // Shapes are drawn in the scene's object order, later ones on top. Objects without a
        // DemoShape, such as the arm, are passed over.
        for (auto& o : scene->objects())
            if (!o->destroyed() && o->activeInHierarchy())
                if (auto* s = o->getComponent<DemoShape>()) drawShape(r, view, *o, *s);
    });
}
