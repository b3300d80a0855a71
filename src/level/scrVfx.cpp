#include "level/scrVfx.h"

#include "platform/scene.h"

scrVfx* scrVfx::instance(const engine::Scene& scene) { return scene.findComponent<scrVfx>(); }

scrVfx& scrVfx::fallback() {
    static scrVfx settings;
    return settings;
}
