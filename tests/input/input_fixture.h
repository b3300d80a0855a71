// Builds one frame of platform input from synthetic SDL events.
#pragma once

#include "input/KrInput.h"
#include "platform/input.h"
#include "platform/time.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

class InputFrame : public ::testing::Test {
public:
    void SetUp() override {
        KrInput::reset();
        engine::Time::reset();
        input.reset();  // the engine keeps a stack of live inputs: end the old one first
        input = std::make_unique<engine::Input>();
        input->setWindowSize(1000, 800);
    }
    void TearDown() override {
        input.reset();
        KrInput::reset();
    }

    void keyDown(SDL_Keycode k, double stamp = 0, uint16_t mods = 0, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mods;
        e.key.repeat = repeat ? 1 : 0;
        input->handleEvent(e, stamp);
    }
    void keyUp(SDL_Keycode k, double stamp = 0) {
        SDL_Event e{};
        e.type = SDL_KEYUP;
        e.key.keysym.sym = k;
        input->handleEvent(e, stamp);
    }
    void mouseDown(int button, double stamp = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = uint8_t(button);
        e.button.which = 0;
        input->handleEvent(e, stamp);
    }
    void mouseUp(int button, double stamp = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONUP;
        e.button.button = uint8_t(button);
        input->handleEvent(e, stamp);
    }
    /// A game controller's button going down or up (pad instance `pad`).
    void padDown(int button, double stamp = 0, SDL_JoystickID pad = 0) { padEvent(SDL_CONTROLLERBUTTONDOWN, button, stamp, pad); }
    void padUp(int button, double stamp = 0, SDL_JoystickID pad = 0) { padEvent(SDL_CONTROLLERBUTTONUP, button, stamp, pad); }
    void padEvent(Uint32 type, int button, double stamp, SDL_JoystickID pad) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.which = pad;
        e.cbutton.button = uint8_t(button);
        input->handleEvent(e, stamp);
    }
    /// A finger touching at window pixel (x, y), origin top-left, on the 1000×800 window.
    void touchDown(int64_t finger, float x, float y, double stamp = 0) {
        SDL_Event e{};
        e.type = SDL_FINGERDOWN;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x / 1000.f;
        e.tfinger.y = y / 800.f;
        input->handleEvent(e, stamp);
    }
    /// Ends the frame as the host does.
    void nextFrame() {
        input->endFrame();
        ++engine::Time::frameCount;
    }

    std::unique_ptr<engine::Input> input;
};
