// The SDL events of a script, as a real keyboard, mouse, touch screen and window
// manager would send them.
#include "platform/input_script.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

uint16_t modifierOfKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_LCTRL: return KMOD_LCTRL;
        case SDLK_RCTRL: return KMOD_RCTRL;
        case SDLK_LSHIFT: return KMOD_LSHIFT;
        case SDLK_RSHIFT: return KMOD_RSHIFT;
        case SDLK_LALT: return KMOD_LALT;
        case SDLK_RALT: return KMOD_RALT;
        case SDLK_LGUI: return KMOD_LGUI;
        case SDLK_RGUI: return KMOD_RGUI;
        default: return 0;
    }
}

// The left-hand key that a modifier of `key Ctrl+S` is held with.
SDL_Keycode keyOfModifier(uint16_t mod) {
    switch (mod) {
        case KMOD_LCTRL: return SDLK_LCTRL;
        case KMOD_LSHIFT: return SDLK_LSHIFT;
        case KMOD_LALT: return SDLK_LALT;
        default: return SDLK_LGUI;
    }
}
constexpr uint16_t kScriptModifiers[] = {KMOD_LCTRL, KMOD_LSHIFT, KMOD_LALT, KMOD_LGUI};

// Splits UTF-8 text into pieces that fit one SDL text event, never inside a character.
std::vector<std::string> textPieces(const std::string& s, size_t room) {
    std::vector<std::string> pieces;
    size_t i = 0;
    while (i < s.size()) {
        size_t n = std::min(room, s.size() - i);
        while (n > 0 && i + n < s.size() && (uint8_t(s[i + n]) & 0xc0) == 0x80) --n;
        if (n == 0) n = std::min(room, s.size() - i);  // not UTF-8: the parser refuses it
        pieces.push_back(s.substr(i, n));
        i += n;
    }
    return pieces;
}

}  // namespace

void ScriptPlayer::schedule(std::vector<ScriptEvent> events) {
    // Stable by frame: several scripts (or calls) may be scheduled, each in order.
    std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
    std::deque<ScriptEvent> merged;
    std::merge(queue_.begin(), queue_.end(), events.begin(), events.end(), std::back_inserter(merged),
               [](auto& a, auto& b) { return a.frame < b.frame; });
    queue_ = std::move(merged);
}

uint64_t ScriptPlayer::lastFrame() const { return queue_.empty() ? 0 : queue_.back().frame; }

void ScriptPlayer::eventsForFrame(uint64_t frame, int windowW, int windowH, uint32_t windowId,
                                  std::vector<SDL_Event>& out) {
    for (auto& e : nextFrame_) {
        if (e.type == SDL_KEYUP) {
            mods_ &= uint16_t(~modifierOfKey(e.key.keysym.sym));
            e.key.keysym.mod = mods_;
        }
        out.push_back(e);
    }
    nextFrame_.clear();
    while (!queue_.empty() && queue_.front().frame <= frame) {
        convert(queue_.front(), windowW, windowH, windowId, out);
        queue_.pop_front();
    }
}

SDL_Event ScriptPlayer::keyEvent(bool down, SDL_Keycode key, uint32_t windowId) {
    uint16_t m = modifierOfKey(key);
    if (down) mods_ |= m;
    else mods_ &= uint16_t(~m);
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = windowId;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = mods_;
    return e;
}

SDL_Event ScriptPlayer::buttonEvent(bool down, int button, uint32_t windowId) {
    if (down) buttons_ |= SDL_BUTTON(button);
    else buttons_ &= ~uint32_t(SDL_BUTTON(button));
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId;
    e.button.button = uint8_t(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = mouseX_;
    e.button.y = mouseY_;
    return e;
}

// A button is pressed where the pointer is: move it there first, as a hand would.
void ScriptPlayer::moveTo(int x, int y, uint32_t windowId, std::vector<SDL_Event>& out) {
    auto motion = [&](int dx, int dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId;
        e.motion.state = buttons_;
        e.motion.x = mouseX_;
        e.motion.y = mouseY_;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        out.push_back(e);
    };
    if (!pointerKnown_) {
        // The pointer starts at the window's top-left corner. A window learns where
        // the pointer is from a first report, which is no move; the script's moves
        // are the player's hand, so that report comes before the first of them.
        pointerKnown_ = true;
        mouseX_ = mouseY_ = 0;
        motion(0, 0);
    }
    if (x == mouseX_ && y == mouseY_) return;
    const int dx = x - mouseX_, dy = y - mouseY_;
    mouseX_ = x;
    mouseY_ = y;
    motion(dx, dy);
}

void ScriptPlayer::convert(const ScriptEvent& ev, int windowW, int windowH, uint32_t windowId,
                           std::vector<SDL_Event>& out) {
    using K = ScriptEvent::Kind;
    switch (ev.kind) {
        case K::Key: {
            // Modifiers not already held go down before the key and come up at the
            // start of the next frame, so the frame sees them held with the key.
            for (uint16_t m : kScriptModifiers) {
                if (!(ev.modifiers & m) || (mods_ & m)) continue;
                out.push_back(keyEvent(true, keyOfModifier(m), windowId));
                SDL_Event up = out.back();
                up.type = SDL_KEYUP;
                up.key.state = SDL_RELEASED;
                nextFrame_.push_back(up);
            }
            out.push_back(keyEvent(true, ev.key, windowId));
            out.push_back(keyEvent(false, ev.key, windowId));
            break;
        }
        case K::Down: out.push_back(keyEvent(true, ev.key, windowId)); break;
        case K::Up: out.push_back(keyEvent(false, ev.key, windowId)); break;
        case K::Text:
            for (const std::string& piece : textPieces(ev.text, SDL_TEXTINPUTEVENT_TEXT_SIZE - 1)) {
                SDL_Event e{};
                e.type = SDL_TEXTINPUT;
                e.text.windowID = windowId;
                std::memcpy(e.text.text, piece.data(), piece.size());
                out.push_back(e);
            }
            break;
        case K::Compose: {
            SDL_Event e{};
            e.type = SDL_TEXTEDITING;
            e.edit.windowID = windowId;
            size_t n = std::min(ev.text.size(), kMaxComposeBytes);
            std::memcpy(e.edit.text, ev.text.data(), n);
            e.edit.start = 0;
            e.edit.length = 0;
            out.push_back(e);
            break;
        }
        case K::Mouse: moveTo(ev.x, ev.y, windowId, out); break;
        case K::MouseDown:
        case K::MouseUp:
        case K::Click:
            moveTo(ev.x, ev.y, windowId, out);
            if (ev.kind != K::MouseUp) out.push_back(buttonEvent(true, ev.button, windowId));
            if (ev.kind != K::MouseDown) out.push_back(buttonEvent(false, ev.button, windowId));
            break;
        case K::Wheel: {
            SDL_Event e{};
            e.type = SDL_MOUSEWHEEL;
            e.wheel.windowID = windowId;
            e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            e.wheel.preciseY = ev.wheel;
            e.wheel.y = int(std::trunc(ev.wheel));
            e.wheel.mouseX = mouseX_;
            e.wheel.mouseY = mouseY_;
            out.push_back(e);
            break;
        }
        case K::Touch: {
            // A tap: the finger lifts at the start of the next frame, so this frame
            // sees a touch that began (a touch that also ended would not count).
            SDL_Event e{};
            e.type = SDL_FINGERDOWN;
            e.tfinger.windowID = windowId;
            e.tfinger.touchId = 1;
            e.tfinger.fingerId = nextFinger_++;
            e.tfinger.x = windowW > 0 ? float(ev.x) / float(windowW) : 0.f;
            e.tfinger.y = windowH > 0 ? float(ev.y) / float(windowH) : 0.f;
            e.tfinger.pressure = 1;
            out.push_back(e);
            e.type = SDL_FINGERUP;
            e.tfinger.pressure = 0;
            nextFrame_.push_back(e);
            break;
        }
        case K::Close: {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.windowID = windowId;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            out.push_back(e);
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            out.push_back(quit);
            break;
        }
    }
}

}  // namespace engine
