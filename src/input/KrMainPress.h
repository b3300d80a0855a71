// The play controller's main-press rule: which input of a frame counts as a press.
//
// A frame yields every press it saw, in the order of their stamps, so each can be
// judged at its own moment. The frame yields none at all while the game is paused,
// when Escape (the cancel action) went down, or when any reserved key went down:
// [ ] ` 0–7 Print SysReq Alt Tab F1–F12 (offset, world-map and system keys).
// Outside the editor a press is any other key, a game controller's face or shoulder
// button, or a touch that began this frame outside the pause square; mouse buttons
// never count there. The player's bindings (KeyBindings.h) may narrow the keys to the
// bound press keys, and a bound pause key voids the frame as Escape does. Inside the editor any key, pad press or mouse button counts and
// touches do not. A pad's Start is the cancel action, like Escape. A full-screen
// toggle never counts.
#pragma once

#include "input/KeyBindings.h"
#include "platform/math.h"

#include <SDL.h>

namespace engine {
class Input;
}

/// One press of this frame.
struct KrMainPress {
    double stamp = 0;                ///< host clock seconds when the press was seen
    SDL_Keycode key = SDLK_UNKNOWN;  ///< SDLK_UNKNOWN for touches and mouse buttons
    int mouseButton = 0;             ///< editor only: SDL_BUTTON_LEFT…
    bool touch = false;
    engine::Vec2 position;           ///< touch position, window pixels, origin top-left
    int padButton = SDL_CONTROLLER_BUTTON_INVALID;  ///< the game controller's button
};

/// What the rule needs besides the input state.
struct KrPressContext {
    bool paused = false;
    /// The level editor is present (its own press rule applies).
    bool inEditor = false;
    /// Size of the touch coordinate space, for the pause square: the size the host gives
    /// the input state (engine::Host::windowSize()).
    int screenWidth = 1280;
    int screenHeight = 720;
    /// Which keys press and which key pauses.
    KeyBindings bindings{};
};
