/*
 * Finds a scene's style settings, lends out one shared default set, and swaps in a world's colour
 * scheme by index.
 */
#include "level/scrVfx.h"

#include "platform/scene.h"
#include "platform/time.h"

void scrVfx::awake() { startFrame = engine::Time::frameCount; }

bool scrVfx::UseWorldColourScheme(int index) {
    const std::vector<ColourScheme>& schemes = KrConstants::data().worldColourScheme;
    // With five schemes, indices 0 to 4 pass; an empty list rejects every index.
    if (index < 0 || size_t(index) >= schemes.size()) return false;
    currentColourScheme = schemes[size_t(index)];
    return true;
}

ColourScheme scrVfx::DefaultColourScheme() {
    using engine::Color;
    return {Color::hex(0x1b1d33), Color::hex(0xf2c14e), Color::hex(0x3a3f6b), Color::hex(0xffffff), Color::hex(0xe4572e)};
}

scrVfx* scrVfx::instance(const engine::Scene& scene) { return scene.findComponent<scrVfx>(); }

scrVfx& scrVfx::fallback() {
    // Built on the first call and shared by all callers, so a change made through the reference
    // persists across scenes.
    static scrVfx settings;
    return settings;
}
