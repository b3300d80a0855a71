/*
 * Holds the rules for binding keys and for deciding whether a key going down is a press.
 */
#include "input/KeyBindings.h"

#include "input/KrInput.h"

#include <algorithm>

bool KeyBindings::reservedForBinding(SDL_Keycode key) {
    return KrInput::IsReservedKey(key) || key == SDLK_ESCAPE || KrInput::IsFullScreenToggle(key, 0);
}

// Pause has the value 2, past the end of the two-entry press array, so it must not be used as an
// index.
SDL_Keycode KeyBindings::of(KeyAction action) const {
    return action == KeyAction::Pause ? pause : press[size_t(action)];
}

KeyBindings::Refusal KeyBindings::bind(KeyAction action, SDL_Keycode key) {
    // Tested before the search below, where an unset pause key would otherwise make SDLK_UNKNOWN
    // look taken.
    if (key == SDLK_UNKNOWN) return Refusal::Unknown;
    if (reservedForBinding(key)) return Refusal::Reserved;
    // With the defaults, binding Press1 to Return gives Taken, because Press2 holds it.
    for (KeyAction other : {KeyAction::Press1, KeyAction::Press2, KeyAction::Pause})
        if (other != action && of(other) == key) return Refusal::Taken;
    if (action == KeyAction::Pause) pause = key;
    else press[size_t(action)] = key;
    return Refusal::None;
}

bool KeyBindings::presses(SDL_Keycode key) const {
    if (key == SDLK_UNKNOWN || KrInput::IsReservedKey(key) || isPauseKey(key)) return false;
    if (!onlyBoundKeys) return true;
    return std::find(press.begin(), press.end(), key) != press.end();
}

std::string KeyBindings::keyName(SDL_Keycode key) {
    if (key == SDLK_UNKNOWN) return {};
    return SDL_GetKeyName(key);
}

SDL_Keycode KeyBindings::keyFromName(const std::string& name) {
    if (name.empty()) return SDLK_UNKNOWN;
    return SDL_GetKeyFromName(name.c_str());
}
