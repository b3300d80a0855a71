// Stamps input events with the time the display server gave them, where the
// window system passes it on (X11), mapped onto the host clock; elsewhere (Wayland,
// game controllers, the headless host) an event keeps the time the host saw it.
//
// SDL hands each X event to the application as a window-system event just before
// the events it makes of it, so the server time of a key or button event is taken
// from the window-system event that precedes it.
#pragma once

#include "platform/server_clock.h"

#include <SDL.h>

namespace engine {

class DisplayStamps {
public:
    /// Asks SDL for window-system events (they are off by default).
    static void enable();

    /// Takes one event seen at host time `seen`. Returns true when it was a
    /// window-system event, which needs no further delivery.
    bool take(const SDL_Event& e, double seen);
    /// The host time of a (non window-system) event seen at `seen`.
    double stampFor(const SDL_Event& e, double seen) const;
    /// The queue is empty: a server time never carries over to later events.
    void endPump() { pending_ = Pending::Nothing; }

    const ServerClockMap& clock() const { return clock_; }

private:
    enum class Pending { Nothing, Key, Button };
    ServerClockMap clock_;
    Pending pending_ = Pending::Nothing;
    double pendingStamp_ = 0;
};

}  // namespace engine
