/*
 * Turns SDL events into the state a game reads: what is held, what went down or up this frame, and
 * a list of presses with their times. handleEvent collects, and endFrame clears the per-frame part
 * but keeps what is held, so it belongs after the step that reads the input. Between the two,
 * swallowKeyDown and captureByInterface can take input away again. The newest Input becomes the
 * current one and remembers the one before it.
 */
#include "platform/input.h"

#include "platform/current_instance.h"

#include <algorithm>

namespace engine {
namespace {
Input* g_input = nullptr;
}

Input* Input::current() { return g_input; }

Input::Input() {
    previous_ = g_input;
    g_input = this;
}

Input::~Input() {
    unlinkCurrent(g_input, this, &Input::previous_);
}

void Input::handleEvent(const SDL_Event& e, double stamp) {
    switch (e.type) {
        case SDL_KEYDOWN: {
            SDL_Keycode k = e.key.keysym.sym;
            mods_ = e.key.keysym.mod;
            if (e.key.repeat) break;
            // A second key-down without a key-up between them is ignored, so one hold makes one
            // press.
            if (!held_.count(k)) {
                down_.insert(k);
                held_.insert(k);
                presses_.push_back(Press{k, 0, mods_, stamp, false});
            }
            break;
        }
        case SDL_KEYUP: {
            SDL_Keycode k = e.key.keysym.sym;
            mods_ = e.key.keysym.mod;
            held_.erase(k);
            // The release is recorded even if held_ no longer had the key, for example after
            // releaseAll.
            up_.insert(k);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches are reported as touches
            // Bits follow SDL's button numbers: the left button is 1, so its mask is 2.
            if (!((mouseHeld_ >> e.button.button) & 1u)) {
                mouseDown_ |= 1u << e.button.button;
                mouseHeld_ |= 1u << e.button.button;
                // SDL's mouse button events carry no modifiers, so the current keyboard state is
                // asked for.
                presses_.push_back(Press{SDLK_UNKNOWN, e.button.button, uint16_t(SDL_GetModState()), stamp, false});
            }
            mouse_ = {float(e.button.x), float(e.button.y)};
            mouseKnown_ = true;
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            mouseHeld_ &= ~(1u << e.button.button);
            mouseUp_ |= 1u << e.button.button;
            mouse_ = {float(e.button.x), float(e.button.y)};
            break;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            const Vec2 at{float(e.motion.x), float(e.motion.y)};
            // The first position ever seen is not a movement, and neither is an event that repeats
            // the last position.
            if (mouseKnown_ && (at.x != mouse_.x || at.y != mouse_.y)) mouseMoved_ = true;
            mouse_ = at;
            mouseKnown_ = true;
            break;
        }
        case SDL_MOUSEWHEEL:
            // Flipped scrolling is turned back to the usual sign, and several wheel events in one
            // frame add up.
            wheel_ += Vec2{e.wheel.preciseX, e.wheel.preciseY} *
                      (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window, so 0.5 across a width of 1280
            // becomes 640. The stored window size must be current for this to hold.
            Vec2 p{e.tfinger.x * float(windowW_), e.tfinger.y * float(windowH_)};
            auto it = std::find_if(touches_.begin(), touches_.end(),
                                   [&](const Touch& t) { return t.fingerId == e.tfinger.fingerId; });
            TouchPhase phase = e.type == SDL_FINGERDOWN   ? TouchPhase::Began
                               : e.type == SDL_FINGERUP   ? TouchPhase::Ended
                                                          : TouchPhase::Moved;
            if (it == touches_.end()) {
                touches_.push_back(Touch{e.tfinger.fingerId, phase, p, stamp});
            } else if (it->phase == TouchPhase::Began) {
                // A touch that began this frame reports Began, at the moment it began,
                // even when it moved or lifted again within the frame (a quick tap).
                if (phase != TouchPhase::Moved) it->lifted = true;
                it->position = p;
            } else {
                it->phase = phase;
                it->position = p;
                it->stamp = stamp;
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int b = e.cbutton.button;
            // The button masks have 32 bits, and shifting by a number outside 0 to 31 would be
            // undefined.
            if (b < 0 || b >= 32) break;
            auto it = std::find_if(padHeld_.begin(), padHeld_.end(),
                                   [&](const auto& p) { return p.first == e.cbutton.which; });
            if (it == padHeld_.end()) it = padHeld_.insert(padHeld_.end(), {e.cbutton.which, 0u});
            const uint32_t mask = 1u << b;
            if (e.type == SDL_CONTROLLERBUTTONDOWN) {
                // Held bits are kept per pad, so the same button on two pads gives two presses,
                // while padDown_ merges them into one bit.
                if (it->second & mask) break;
                it->second |= mask;
                padDown_ |= mask;
                Press p;
                p.modifiers = mods_;
                p.stamp = stamp;
                p.padButton = b;
                presses_.push_back(p);
            } else {
                it->second &= ~mask;
                padUp_ |= mask;
            }
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            releasePad(e.cdevice.which);
            break;
        case SDL_TEXTINPUT:
            // Committed text ends the composition, so the unfinished text is dropped with it.
            text_ += e.text.text;
            composition_.clear();
            break;
        case SDL_TEXTEDITING:
            composition_ = e.edit.text;
            break;
        default:
            break;
    }
}

void Input::swallowKeyDown(SDL_Keycode key) {
    // The key stays in held_, so another key-down before its release does not count as a new
    // press.
    down_.erase(key);
    std::erase_if(presses_, [key](const Press& p) { return p.key == key; });
}

bool Input::getPadButton(int button) const {
    for (const auto& [pad, held] : padHeld_)
        if (bit(held, button)) return true;
    return false;
}

bool Input::anyPadButton() const {
    for (const auto& [pad, held] : padHeld_)
        if (held != 0) return true;
    return false;
}

// An unplugged pad lets go of everything it held.
void Input::releasePad(SDL_JoystickID pad) {
    std::erase_if(padHeld_, [&](const auto& p) {
        if (p.first != pad) return false;
        // The held bits go into padUp_ before the entry disappears, so the game still sees each
        // button released.
        padUp_ |= p.second;
        return true;
    });
}

// Turns everything held into a release in this frame. Presses already collected stay, so a key
// struck just before the focus was lost still counts. Touches remain visible as Canceled until
// endFrame removes them.
void Input::releaseAll(double stamp) {
    for (const auto& [pad, held] : padHeld_) padUp_ |= held;
    padHeld_.clear();
    for (SDL_Keycode k : held_) up_.insert(k);
    held_.clear();
    mouseUp_ |= mouseHeld_;
    mouseHeld_ = 0;
    for (auto& t : touches_) {
        t.phase = TouchPhase::Canceled;
        t.stamp = stamp;
    }
}

void Input::captureByInterface(bool pointer, bool keyboard) {
    if (pointer) {
        pointerCaptured_ = true;
        // Only this frame's changes are dropped; mouseHeld_ stays, so a button held down is still
        // known as held and cannot be pressed twice.
        mouseDown_ = mouseUp_ = 0;
        wheel_ = {};
        std::erase_if(presses_, [](const Press& p) { return p.mouseButton != 0; });
        // A touch that began this frame is taken away whole, while those from earlier frames
        // continue.
        std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Began; });
    }
    if (keyboard) {
        keyboardCaptured_ = true;
        down_.clear();
        up_.clear();
        text_.clear();
        // Mouse presses carry SDLK_UNKNOWN as their key, so they survive a capture of the keyboard
        // alone.
        std::erase_if(presses_, [](const Press& p) { return p.key != SDLK_UNKNOWN; });
    }
}

void Input::endFrame() {
    pointerCaptured_ = keyboardCaptured_ = false;
    down_.clear();
    up_.clear();
    presses_.clear();
    mouseDown_ = mouseUp_ = 0;
    padDown_ = padUp_ = 0;
    wheel_ = {};
    mouseMoved_ = false;
    text_.clear();
    // A quick tap was reported as Began for its whole frame; its lifted flag removes it here,
    // without an Ended phase of its own.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled || t.lifted;
    });
    // A finger that sends nothing in the next frame then reads as Stationary, and a new motion
    // event sets it to Moved.
    for (auto& t : touches_) t.phase = TouchPhase::Stationary;
}

}  // namespace engine
