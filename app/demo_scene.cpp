#include "demo_scene.h"

#include "platform/engine.h"
#include "platform/host.h"

#include <cmath>

namespace {

// Draws two orbiting discs with raw SDL calls; the rendering layer replaces this.
class DemoOrbit : public engine::Component {
public:
    void update() override { angle_ += float(engine::Time::deltaTime) * 3.14159f * 2.f; }
    void lateUpdate() override {}
    float angle() const { return angle_; }

private:
    float angle_ = 0;
};

void drawDisc(SDL_Renderer* r, float cx, float cy, float radius, SDL_Color c) {
    std::vector<SDL_Vertex> v;
    const int n = 48;
    for (int i = 0; i < n; ++i) {
        float a0 = float(i) / n * 6.2831853f, a1 = float(i + 1) / n * 6.2831853f;
        v.push_back({{cx, cy}, c, {0, 0}});
        v.push_back({{cx + std::cos(a0) * radius, cy + std::sin(a0) * radius}, c, {0, 0}});
        v.push_back({{cx + std::cos(a1) * radius, cy + std::sin(a1) * radius}, c, {0, 0}});
    }
    SDL_RenderGeometry(r, nullptr, v.data(), int(v.size()), nullptr, 0);
}

}  // namespace

void registerDemoScene(engine::Engine& engine) {
    engine.registerScene("demo", [&engine](engine::Scene& scene) {
        auto& orbit = scene.createObject("orbit").addComponent<DemoOrbit>();
        engine.addFrameCallback(engine::FramePhase::Render, [&orbit, &engine]() {
            engine::Host* host = engine::Host::current();
            if (!host || engine.activeScene() == nullptr || engine.activeScene()->name() != "demo") return;
            SDL_Renderer* r = host->renderer();
            SDL_Point size = host->drawableSize();
            SDL_SetRenderDrawColor(r, 18, 20, 34, 255);
            SDL_RenderClear(r);
            float cx = size.x * 0.5f, cy = size.y * 0.5f, arm = size.y * 0.18f;
            float a = orbit.angle();
            drawDisc(r, cx, cy, size.y * 0.05f, {230, 70, 70, 255});
            drawDisc(r, cx + std::sin(a) * arm, cy - std::cos(a) * arm, size.y * 0.05f, {70, 130, 235, 255});
        });
    });
}
