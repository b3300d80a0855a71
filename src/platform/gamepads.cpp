/*
 * Keeps a list of open SDL controllers in step with what is plugged in. The constructor starts the
 * subsystem and opens the pads already there, handleEvent then opens and closes pads on device
 * events, and the destructor closes the rest before it stops the subsystem. If the start fails,
 * the list stays empty and events are ignored.
 */
#include "platform/gamepads.h"

#include "platform/log.h"

#include <algorithm>

namespace engine {

Gamepads::Gamepads(bool background) {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, background ? "1" : "0");
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!started_) {
        log::warningf("Game controllers are not available: {}", SDL_GetError());
        return;
    }
    // SDL also reports the pads present at start as added; opening twice is harmless.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) open(i);
}

Gamepads::~Gamepads() {
    for (SDL_GameController* pad : open_) SDL_GameControllerClose(pad);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    // Device indices shift as pads come and go, so an open pad is recognised by its instance id,
    // which stays the same while it is connected.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (SDL_GameController* pad : open_)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return;
    if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) {
        open_.push_back(pad);
        log::infof("Game controller connected: {}", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "unnamed");
    } else {
        log::warningf("Could not open a game controller: {}", SDL_GetError());
    }
}

void Gamepads::handleEvent(const SDL_Event& e) {
    if (!started_) return;
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        open(e.cdevice.which);  // a device index
    } else if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
        const SDL_JoystickID id = e.cdevice.which;  // an instance id
        // The predicate closes the pad it matches, so the handle is freed and leaves the list in
        // the same pass.
        std::erase_if(open_, [id](SDL_GameController* pad) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != id) return false;
            SDL_GameControllerClose(pad);
            return true;
        });
    }
}

}  // namespace engine
