// Game controllers: every pad SDL knows (through its game-controller database of
// mappings, plus any the player names in SDL_GAMECONTROLLERCONFIG) is opened when the
// host starts or when it is plugged in, and closed when it is unplugged. Its buttons
// then reach the input state as SDL_CONTROLLERBUTTON events.
#pragma once

#include <SDL.h>

#include <vector>

namespace engine {

class Gamepads {
public:
    /// Starts SDL's game-controller subsystem. `background`: take pad events while no
    /// window has the keyboard focus (the headless host has no focus at all).
    explicit Gamepads(bool background);
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    /// Opens or closes a pad on its device event; other events are ignored.
    void handleEvent(const SDL_Event& e);
    /// Pads open now.
    int count() const { return int(open_.size()); }

private:
    void open(int deviceIndex);
    std::vector<SDL_GameController*> open_;
    bool started_ = false;
};

}  // namespace engine
