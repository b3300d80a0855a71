// Input scripts: keys, text, mouse, touches and the close button, written one event
// a line as `FRAME EVENT ARGS…`, for headless runs and tests. The host delivers them
// through the same path as real SDL events (see Host::scheduleInputScript).
//
//   # comment                 frames count from 1, lines in frame order
//   12 key Right              press and release in frame 12
//   20 key Ctrl+Shift+S       modifiers held from the key's frame to the next one
//   21 key "Left Shift"       names with spaces or '+' are quoted
//   30 down Space / 40 up Space
//   50 text "héllo wörld"     committed text (quotes: \" and \\)
//   51 compose かな            text being composed by an input method
//   60 mouse 300 200          pointer move, window points (it starts at 0 0)
//   61 click 300 200 right    mousedown / mouseup X Y [left|middle|right] alone too
//   70 wheel -1               wheel, positive away from the user
//   80 touch 640 360          a tap (the finger lifts at the next frame's start)
//   90 close                  the window's close button
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ScriptEvent {
    enum class Kind { Key, Down, Up, Text, Compose, Mouse, MouseDown, MouseUp, Click, Wheel, Touch, Close };
    uint64_t frame = 1;  ///< from 1
    int line = 0;        ///< line in the script file, for messages
    Kind kind = Kind::Key;
    SDL_Keycode key = SDLK_UNKNOWN;  ///< Key, Down, Up
    uint16_t modifiers = 0;          ///< Key: KMOD_LCTRL, KMOD_LSHIFT, KMOD_LALT, KMOD_LGUI held with it
    std::string text;                ///< Text, Compose (valid UTF-8)
    int x = 0, y = 0;                ///< window points
    int button = SDL_BUTTON_LEFT;    ///< MouseDown, MouseUp, Click
    float wheel = 0;                 ///< Wheel
};

struct InputScript {
    bool ok = true;
    /// "FILE:LINE: what is wrong" when !ok.
    std::string error;
    std::vector<ScriptEvent> events;  ///< in frame order, as written
};

/// Longest text an input method's composition may hold (one SDL editing event).
constexpr size_t kMaxComposeBytes = SDL_TEXTEDITINGEVENT_TEXT_SIZE - 1;

/// Parses a script. `fileName` only labels the messages. Any bytes give either
/// events or one clear error; nothing is asserted.
InputScript parseInputScript(std::string_view text, const std::string& fileName);
/// Reads and parses a script file ("FILE: cannot read …" when it cannot be read).
InputScript readInputScript(const std::string& path);

/// Turns a script into the SDL events a real keyboard, mouse, touch screen and
/// window would send, frame by frame. It keeps what the script holds (modifiers,
/// buttons, the pointer) so every event carries the state a real one would.
class ScriptPlayer {
public:
    void schedule(std::vector<ScriptEvent> events);
    /// The events of frame `frame` (from 1), in order: first what the previous
    /// frame left to release (a key's modifiers, a tap's finger), then the frame's
    /// own. `windowW/H` (points) place touches; `windowId` goes into every event.
    void eventsForFrame(uint64_t frame, int windowW, int windowH, uint32_t windowId, std::vector<SDL_Event>& out);
    /// Frame of the last event not yet delivered (0: none left).
    uint64_t lastFrame() const;
    bool empty() const { return queue_.empty() && nextFrame_.empty(); }

private:
    void convert(const ScriptEvent& ev, int windowW, int windowH, uint32_t windowId, std::vector<SDL_Event>& out);
    SDL_Event keyEvent(bool down, SDL_Keycode key, uint32_t windowId);
    SDL_Event buttonEvent(bool down, int button, uint32_t windowId);
    void moveTo(int x, int y, uint32_t windowId, std::vector<SDL_Event>& out);

    std::deque<ScriptEvent> queue_;
    std::vector<SDL_Event> nextFrame_;
    uint16_t mods_ = 0;
    uint32_t buttons_ = 0;
    int mouseX_ = 0, mouseY_ = 0;
    bool pointerKnown_ = false;
    int64_t nextFinger_ = 1;
};

}  // namespace engine
