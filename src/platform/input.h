// Per-frame input state built from SDL events: keys (down, held, up this frame,
// any key), mouse buttons and wheel, game-controller buttons, touches with phase,
// and text input. Every
// key and button press keeps the time at which the host saw it (seconds on the
// host clock, Host::now()), so the game can judge a press at its own moment
// rather than at the frame that noticed it.
#pragma once

#include "platform/math.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <utility>
#include <unordered_set>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int64_t fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;  ///< window pixels, origin top-left
    double stamp = 0;
    /// Lifted in the frame it began: reported as Began that frame, gone the next.
    bool lifted = false;
};

/// One key, mouse button or game-controller button that went down, in the order seen.
struct Press {
    SDL_Keycode key = SDLK_UNKNOWN;  ///< SDLK_UNKNOWN for mouse and pad presses
    int mouseButton = 0;             ///< 0 for key and pad presses; SDL_BUTTON_LEFT…
    uint16_t modifiers = 0;          ///< KMOD_* at the time of the press
    double stamp = 0;                ///< host clock seconds when seen
    bool repeat = false;             ///< key repeat (not reported as down)
    int padButton = SDL_CONTROLLER_BUTTON_INVALID;  ///< SDL_CONTROLLER_BUTTON_A… for pad presses
};

class Input {
public:
    /// The input of this process (the most recently constructed live one), or null.
    static Input* current();
    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    /// Feeds one SDL event seen at host time `stamp`.
    void handleEvent(const SDL_Event& e, double stamp);
    /// Clears this frame's down/up/wheel/text state (end of frame).
    void endFrame();
    /// Forgets every held key and button (window lost focus).
    void releaseAll(double stamp);

    // --- Keys
    bool getKeyDown(SDL_Keycode key) const { return down_.count(key) > 0; }
    bool getKey(SDL_Keycode key) const { return held_.count(key) > 0; }
    bool getKeyUp(SDL_Keycode key) const { return up_.count(key) > 0; }
    /// A key or mouse button went down this frame.
    bool anyKeyDown() const { return !presses_.empty(); }
    /// Some key or mouse button is held.
    bool anyKey() const { return !held_.empty() || mouseHeld_ != 0 || anyPadButton(); }
    const std::unordered_set<SDL_Keycode>& keysDown() const { return down_; }
    const std::unordered_set<SDL_Keycode>& keysHeld() const { return held_; }
    /// Keys and mouse buttons that went down this frame, in order, with their stamps.
    const std::vector<Press>& presses() const { return presses_; }
    uint16_t modifiers() const { return mods_; }

    // --- Mouse
    bool getMouseButtonDown(int button) const { return (mouseDown_ >> button) & 1u; }
    bool getMouseButton(int button) const { return (mouseHeld_ >> button) & 1u; }
    bool getMouseButtonUp(int button) const { return (mouseUp_ >> button) & 1u; }
    Vec2 mousePosition() const { return mouse_; }
    /// The pointer moved this frame. The first position the window learns (the system
    /// reports where the pointer already is when the window opens under it) is no move.
    bool mouseMoved() const { return mouseMoved_; }
    /// Wheel movement this frame (positive y: away from the user).
    Vec2 mouseWheel() const { return wheel_; }

    // --- Game-controller buttons (SDL_CONTROLLER_BUTTON_A…), of any pad
    bool getPadButtonDown(int button) const { return bit(padDown_, button); }
    bool getPadButton(int button) const;
    bool anyPadButton() const;
    bool getPadButtonUp(int button) const { return bit(padUp_, button); }

    // --- Touches (positions in window pixels)
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return int(touches_.size()); }

    /// Text typed this frame (UTF-8), for text fields.
    const std::string& textInput() const { return text_; }
    /// Text an input method is composing (UTF-8; empty when none). It stays until
    /// the method commits it (as textInput) or sends another composition.
    const std::string& composition() const { return composition_; }

    /// Window size used to turn normalised touch positions into pixels.
    void setWindowSize(int w, int h) { windowW_ = w; windowH_ = h; }

    /// Keys that never count as a press this frame (the host's full-screen toggle);
    /// they are still reported as held/up.
    void swallowKeyDown(SDL_Keycode key);

    // --- Captured by the interface
    /// An interface drawn over the game (the editor's panels) took this frame's pointer
    /// and/or keyboard input: from now until the frame ends, mouse buttons going down or
    /// up, the wheel and touches that began (pointer), or keys going down or up and the
    /// typed text (keyboard) are not reported, and none of them is among presses(), so
    /// the game never sees or judges them. Held keys and buttons stay held. Whoever
    /// captures reads its own input before it does.
    void captureByInterface(bool pointer, bool keyboard);
    bool pointerCaptured() const { return pointerCaptured_; }
    bool keyboardCaptured() const { return keyboardCaptured_; }

private:
    static bool bit(uint32_t mask, int button) { return button >= 0 && button < 32 && ((mask >> button) & 1u); }
    void releasePad(SDL_JoystickID pad);

    std::unordered_set<SDL_Keycode> down_, held_, up_;
    // Pad buttons: went down / up this frame (any pad), held per pad instance.
    uint32_t padDown_ = 0, padUp_ = 0;
    std::vector<std::pair<SDL_JoystickID, uint32_t>> padHeld_;
    std::vector<Press> presses_;
    uint32_t mouseDown_ = 0, mouseHeld_ = 0, mouseUp_ = 0;
    uint16_t mods_ = 0;
    Vec2 mouse_, wheel_;
    bool mouseKnown_ = false, mouseMoved_ = false;
    bool pointerCaptured_ = false, keyboardCaptured_ = false;
    std::vector<Touch> touches_;
    std::string text_;
    std::string composition_;
    int windowW_ = 1280, windowH_ = 720;
    Input* previous_ = nullptr;
};

}  // namespace engine
