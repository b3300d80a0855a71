// The player's key bindings: which keys press and which key pauses.
//
// By default every key that is not reserved presses (KrMainPress.h). A player may
// instead press with only the bound press keys. A bound pause key pauses like Escape
// (which always pauses) and never presses. A binding onto a reserved key, or onto a key
// another action already holds, is refused and changes nothing.
#pragma once

#include <SDL.h>

#include <array>
#include <string>

enum class KeyAction { Press1 = 0, Press2 = 1, Pause = 2 };

struct KeyBindings {
    static constexpr size_t kPressKeys = 2;

    /// Only the bound press keys press (otherwise any key that is not reserved).
    bool onlyBoundKeys = false;
    std::array<SDL_Keycode, kPressKeys> press{SDLK_SPACE, SDLK_RETURN};
    /// SDLK_UNKNOWN: no pause key besides Escape.
    SDL_Keycode pause = SDLK_UNKNOWN;

    enum class Refusal { None, Reserved, Taken, Unknown };
    /// Binds `key` to `action` unless refused; a refusal leaves every binding as it was.
    /// Binding an action to the key it already holds is accepted.
    Refusal bind(KeyAction action, SDL_Keycode key);
    /// Clears the pause key (the press keys always hold a key).
    void clearPause() { pause = SDLK_UNKNOWN; }

    SDL_Keycode of(KeyAction action) const;
    /// A key going down presses (not reserved, not the pause key, and bound when only
    /// bound keys press).
    bool presses(SDL_Keycode key) const;
    /// The bound pause key (never Escape's own job).
    bool isPauseKey(SDL_Keycode key) const { return key != SDLK_UNKNOWN && key == pause; }

    /// Keys no action may be bound to: the reserved keys, Escape, and the full-screen toggle.
    static bool reservedForBinding(SDL_Keycode key);

    /// A key's stored and shown name (SDL's key name; "" for none) and back
    /// (SDLK_UNKNOWN for a name that is no key).
    static std::string keyName(SDL_Keycode key);
    static SDL_Keycode keyFromName(const std::string& name);

    bool operator==(const KeyBindings&) const = default;
};
