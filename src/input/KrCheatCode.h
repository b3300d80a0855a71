// A typed key sequence (a hidden code). Its owner asks CheckCheatCode exactly once per
// frame; it answers true in the frame in which the last key of the sequence goes down.
#pragma once

#include <SDL.h>

#include <utility>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace engine {
class Input;
}

class KrCheatCode {
public:
    explicit KrCheatCode(std::initializer_list<SDL_Keycode> keys) : cheatCode(keys) {}
    explicit KrCheatCode(std::vector<SDL_Keycode> keys) : cheatCode(std::move(keys)) {}

    /// Advances on this frame's input (engine::Input::current()); true when the code completes.
    bool CheckCheatCode();
    /// The same against an explicit input state.
    bool CheckCheatCode(const engine::Input& input);

    /// Keys typed so far of the sequence.
    std::size_t currentIndex = 0;
    const std::vector<SDL_Keycode> cheatCode;

    // The play controller's four codes.
    /// Loads the bonus level (debug mode, outside a game world).
    static std::vector<SDL_Keycode> BonusLevelSequence() { return {SDLK_b, SDLK_o, SDLK_n, SDLK_u, SDLK_s, SDLK_7}; }
    /// Flips debug mode.
    static std::vector<SDL_Keycode> DebugModeSequence() {
        return {SDLK_v, SDLK_o, SDLK_r, SDLK_l, SDLK_o, SDLK_d, SDLK_e, SDLK_b, SDLK_g};
    }
    /// Flips typing mode.
    static std::vector<SDL_Keycode> TypingModeSequence() { return {SDLK_t, SDLK_y, SDLK_p, SDLK_i, SDLK_s, SDLK_t}; }
    /// Flips practice mode.
    static std::vector<SDL_Keycode> PracticeModeSequence() {
        return {SDLK_p, SDLK_r, SDLK_a, SDLK_c, SDLK_t, SDLK_i, SDLK_c, SDLK_e};
    }
};
