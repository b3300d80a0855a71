/*
 * Translates the keys of one frame into a debug action or a world map choice, and leaves acting on
 * it to the caller.
 */
#include "input/KrControllerKeys.h"

#include "platform/input.h"

#include <SDL.h>

KrDebugKey KrControllerKeys::DebugKeyThisFrame(const engine::Input& in, bool debugMode, bool inGameWorld,
                                               bool lofiVersion) {
    if (!debugMode) return KrDebugKey::None;
    if (!in.getKey(SDLK_LSHIFT) && !in.getKey(SDLK_RSHIFT)) return KrDebugKey::None;
    struct Entry {
        SDL_Keycode key;
        KrDebugKey action;
        bool allowed;
    };
    // The order is the priority: if A and M go down in the same frame with Shift held, AutoPlay is
    // returned.
    const Entry order[] = {
        {SDLK_a, KrDebugKey::AutoPlay, true},
        // R is taken in the reduced build too, but restarts nothing there.
        {SDLK_r, lofiVersion ? KrDebugKey::None : KrDebugKey::Restart, true},
        {SDLK_m, KrDebugKey::HitSounds, true},
        {SDLK_COMMA, KrDebugKey::ScrubBack, true},
        {SDLK_PERIOD, KrDebugKey::ScrubForward, true},
        {SDLK_SLASH, KrDebugKey::ScrubToCheckpoint, true},
        {SDLK_n, KrDebugKey::PortalTravel, inGameWorld},
        {SDLK_p, KrDebugKey::PreviousLevel, inGameWorld},
        {SDLK_z, KrDebugKey::Stationary, true},
        {SDLK_BACKSLASH, KrDebugKey::Background, true},
    };
    // N and P outside a game world are not debug keys there and shadow nothing.
    for (const Entry& e : order)
        if (e.allowed && in.getKeyDown(e.key)) return e.action;
    return KrDebugKey::None;
}

KrWorldMapKey KrControllerKeys::WorldMapKeyThisFrame(const engine::Input& in) {
    KrWorldMapKey r;
    r.origin = in.getKeyDown(SDLK_BACKQUOTE) || in.getKeyDown(SDLK_0);
    for (int i = 0; i < 7; ++i) {
        // SDL's digit key codes are consecutive, so keys 1 to 7 give worlds 0 to 6; the lowest
        // digit wins.
        if (in.getKeyDown(SDLK_1 + i)) {
            r.world = i;
            break;
        }
    }
    return r;
}
