/*
 * Turns one frame's raw input into the list of main presses. MainPressesThisFrame() first looks
 * for anything that voids the whole frame, then filters key, pad and mouse presses, adds touches,
 * and finally orders the list by stamp. The small predicates hold the individual rules, and
 * ValidInputWasTriggered() runs the same collection, so the two cannot disagree.
 */
#include "input/KrInput.h"

#include "platform/input.h"


bool KrInput::IsReservedKey(SDL_Keycode k) {
    // The range tests work because SDL numbers these keys consecutively. 8, 9 and the keypad
    // digits, which have their own key codes, are not reserved.
    if (k >= SDLK_0 && k <= SDLK_7) return true;
    if (k >= SDLK_F1 && k <= SDLK_F12) return true;
    switch (k) {
        case SDLK_LEFTBRACKET:
        case SDLK_RIGHTBRACKET:
        case SDLK_BACKQUOTE:
        case SDLK_PRINTSCREEN:
        case SDLK_SYSREQ:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_TAB:
            return true;
        default:
            return false;
    }
}

bool KrInput::IsPadPressButton(int b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_X:
        case SDL_CONTROLLER_BUTTON_Y:
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return true;
        default:
            return false;
    }
}

bool KrInput::IsFullScreenToggle(SDL_Keycode k, uint16_t mods) {
    if (k == SDLK_F11) return true;
    return (mods & KMOD_ALT) != 0 && (k == SDLK_RETURN || k == SDLK_KP_ENTER);
}

bool KrInput::IsScreenPointInsidePauseButton(engine::Vec2 p, int w, int h) {
    // On a 1280 by 720 screen the side is 144, so a point needs x above 1136 and y above 576; x =
    // 1136 exactly is outside.
    const float side = float(h) * 40.f / 200.f;
    return p.x > float(w) - side && p.y > float(h) - side;
}

bool KrInput::CheckForSpecialInputKeysOrPause(const engine::Input& input, bool paused) {
    if (paused) return true;
    // The cancel action of both schemes is Escape; read it from the same state.
    if (input.getKeyDown(SDLK_ESCAPE) || input.getPadButtonDown(SDL_CONTROLLER_BUTTON_START)) return true;
    for (SDL_Keycode k : input.keysDown())
        if (IsReservedKey(k)) return true;
    return false;
}

void KrInput::MainPressesThisFrame(const engine::Input& input, const KrPressContext& ctx,
                                   std::vector<KrMainPress>& out) {
    // Cleared before the early returns, so a voided frame leaves an empty list and not the last
    // frame's presses.
    out.clear();
    if (CheckForSpecialInputKeysOrPause(input, ctx.paused)) return;
    for (SDL_Keycode k : input.keysDown())
        if (ctx.bindings.isPauseKey(k)) return;

    for (const engine::Press& p : input.presses()) {
        if (p.repeat) continue;
        // Pad and mouse presses each end in continue, so they never reach the key rules below.
        if (p.padButton != SDL_CONTROLLER_BUTTON_INVALID) {
            if (IsPadPressButton(p.padButton)) out.push_back({p.stamp, SDLK_UNKNOWN, 0, false, {}, p.padButton});
            continue;
        }
        if (p.mouseButton != 0) {
            // Clicks are presses only in the editor.
            if (ctx.inEditor) out.push_back({p.stamp, SDLK_UNKNOWN, p.mouseButton, false, input.mousePosition()});
            continue;
        }
        // Alt going down voids its own frame as a reserved key, but Alt held since an earlier
        // frame does not; this test is what then stops Alt+Return from pressing.
        if (IsFullScreenToggle(p.key, p.modifiers) || !ctx.bindings.presses(p.key)) continue;
        out.push_back({p.stamp, p.key, 0, false, {}});
    }

    if (!ctx.inEditor) {
        for (const engine::Touch& t : input.touches()) {
            if (t.phase != engine::TouchPhase::Began) continue;
            // Touch positions have the origin top-left; the pause square is defined bottom-up.
            engine::Vec2 screen{t.position.x, float(ctx.screenHeight) - t.position.y};
            // On a 720 high screen a touch at (1200, 20) becomes (1200, 700) and is dropped. An
            // accepted touch is stored with its original top-left position.
            if (IsScreenPointInsidePauseButton(screen, ctx.screenWidth, ctx.screenHeight)) continue;
            out.push_back({t.stamp, SDLK_UNKNOWN, 0, true, t.position});
        }
    }
    // Keys and touches are each in the order seen; merge them by stamp. An insertion
    // sort keeps equal stamps in order and, unlike stable_sort, never allocates.
    for (size_t i = 1; i < out.size(); ++i) {
        // Copied out first because the shift overwrites its slot: stamps 1, 3, 2 become 1, 3, 3
        // and then 1, 2, 3.
        KrMainPress p = out[i];
        size_t j = i;
        for (; j > 0 && out[j - 1].stamp > p.stamp; --j) out[j] = out[j - 1];
        out[j] = p;
    }
}

std::vector<KrMainPress> KrInput::MainPressesThisFrame(const KrPressContext& ctx) {
    std::vector<KrMainPress> out;
    if (const engine::Input* in = engine::Input::current()) MainPressesThisFrame(*in, ctx, out);
    return out;
}

bool KrInput::ValidInputWasTriggered(const engine::Input& input, const KrPressContext& ctx) {
    // Keeps its capacity between calls, so repeated queries need no new memory once it has grown;
    // one vector per thread avoids a lock.
    thread_local std::vector<KrMainPress> scratch;
    MainPressesThisFrame(input, ctx, scratch);
    return !scratch.empty();
}
