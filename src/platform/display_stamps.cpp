/*
 * Takes the server time out of X11 window-system events and lends it to the SDL events that
 * follow. For each event the caller tries take() first, asks stampFor() when that returns false,
 * and calls endPump() once the queue is empty. Without X11 nothing becomes pending, and events
 * keep the time they were seen.
 */
#include "platform/display_stamps.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace engine {

void DisplayStamps::enable() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

bool DisplayStamps::take(const SDL_Event& e, double seen) {
    if (e.type != SDL_SYSWMEVENT) return false;
    // Any new window-system event ends the previous stamp, even one that brings no time of its
    // own.
    pending_ = Pending::Nothing;
#if defined(SDL_VIDEO_DRIVER_X11)
    const SDL_SysWMmsg* msg = e.syswm.msg;
    if (!msg || msg->subsystem != SDL_SYSWM_X11) return true;
    const XEvent& x = msg->msg.x11.event;
    // Events another client sent carry whatever time it wrote.
    if (x.xany.send_event) return true;
    Time serverMs = 0;
    Pending kind = Pending::Nothing;
    switch (x.type) {
        case KeyPress:
        case KeyRelease: serverMs = x.xkey.time; kind = Pending::Key; break;
        case ButtonPress:
        case ButtonRelease: serverMs = x.xbutton.time; kind = Pending::Button; break;
        // Motion, crossing and property times go to the clock map too, but leave nothing pending.
        case MotionNotify: serverMs = x.xmotion.time; break;
        case EnterNotify:
        case LeaveNotify: serverMs = x.xcrossing.time; break;
        case PropertyNotify: serverMs = x.xproperty.time; break;
        default: return true;
    }
    // CurrentTime is zero in X11 and means that no real time was given.
    if (serverMs == CurrentTime) return true;
    const double stamp = clock_.stamp(uint32_t(serverMs), seen);
    if (kind != Pending::Nothing) {
        pending_ = kind;
        pendingStamp_ = stamp;
    }
#else
    (void)seen;
#endif
    return true;
}

double DisplayStamps::stampFor(const SDL_Event& e, double seen) const {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return pending_ == Pending::Key ? pendingStamp_ : seen;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        // X11 reports wheel steps as button presses, so they share the button stamp.
        case SDL_MOUSEWHEEL:
            return pending_ == Pending::Button ? pendingStamp_ : seen;
        default:
            return seen;
    }
}

}  // namespace engine
