/*
 * Remembers the interface that last became current, and searches the active scene when none is
 * remembered.
 */
#include "core/PlayInterface.h"

#include "platform/engine.h"
#include "platform/scene.h"

namespace {
PlayInterface* g_current = nullptr;
}  // namespace

PlayInterface* PlayInterface::current() {
    if (g_current) return g_current;
    engine::Engine* e = engine::Engine::current();
    if (!e || !e->activeScene()) return nullptr;
    return e->activeScene()->findComponent<PlayInterface>();
}

void PlayInterface::becomeCurrent() { g_current = this; }

void PlayInterface::stopBeingCurrent() {
    // An older interface that goes away after a newer one took over must not clear the newer one's
    // claim.
    if (g_current == this) g_current = nullptr;
}
