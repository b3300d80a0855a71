// Display-server times mapped onto the host clock: the offset estimate, the stamps
// it gives, and the fall-back to the time an event was seen when the server's clock
// is not ours.
#include <gtest/gtest.h>  // before X11's headers, whose macros clash with its names

#include "platform/display_stamps.h"
#include "platform/server_clock.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

#include <cmath>
#include <cstdint>

using namespace engine;

namespace {

// The server's clock reads host time + kServerAhead; events reach the host `late`
// seconds after they happened.
constexpr double kServerAhead = 1234.5678;

uint32_t serverMsAt(double hostTime, double serverAhead = kServerAhead) {
    return uint32_t(int64_t(std::floor((hostTime + serverAhead) * 1000.0)));
}

// Feeds events every 10 ms from `from` for `seconds`, each seen `late` after it
// happened, and returns the host time after the last.
double feed(ServerClockMap& map, double from, double seconds, double late = 0.0002,
            double serverAhead = kServerAhead) {
    double t = from;
    for (; t < from + seconds; t += 0.0101) map.observe(serverMsAt(t, serverAhead), t + late);
    return t;
}

}  // namespace

TEST(ServerClockMap, AnEventSeenLateIsStampedWithinAMillisecondOfWhenItHappened) {
    ServerClockMap map;
    double t = feed(map, 10.0, 2.0);
    // Pressed during a frame that took 12 ms to draw: seen only after it.
    for (double happened : {t + 0.0001, t + 0.0004, t + 0.0009}) {
        const double stamp = map.stamp(serverMsAt(happened), happened + 0.012);
        EXPECT_NEAR(stamp, happened, 0.001) << happened;
    }
    ASSERT_TRUE(map.offset());
    EXPECT_NEAR(*map.offset(), -kServerAhead, 0.001);
    EXPECT_TRUE(map.trusted());
}

TEST(ServerClockMap, AStampIsNeverLaterThanTheEventWasSeen) {
    ServerClockMap map;
    // The only event so far came late, so the offset estimate is too large.
    const double stamp = map.stamp(serverMsAt(5.0), 5.030);
    EXPECT_LE(stamp, 5.030);
    // The first event seen promptly lowers the estimate at once.
    EXPECT_NEAR(map.stamp(serverMsAt(5.5), 5.5002), 5.5, 0.001);
}

TEST(ServerClockMap, EventsDeliveredLateAtStartUpDoNotCountAsAJump) {
    ServerClockMap map;
    // The window opened 300 ms before the loop first pumped.
    map.observe(serverMsAt(1.0), 1.3);
    map.observe(serverMsAt(1.01), 1.3);
    feed(map, 1.31, 3.0);
    EXPECT_TRUE(map.trusted());
    EXPECT_NEAR(*map.offset(), -kServerAhead, 0.001);
}

TEST(ServerClockMap, OneLateEventAfterAStallStillGetsTheServerTime) {
    ServerClockMap map;
    double t = feed(map, 0.0, 3.0);
    // The loop stalled for 200 ms: the press is seen long after it happened.
    EXPECT_NEAR(map.stamp(serverMsAt(t), t + 0.2), t, 0.001);
    t = feed(map, t + 0.2, 1.0);
    EXPECT_TRUE(map.trusted());
}

TEST(ServerClockMap, TheServerTimeWrappingAroundKeepsTheMapping) {
    ServerClockMap map;
    // The server's 32-bit millisecond counter wraps 1.5 s into this run.
    const double ahead = double(UINT32_MAX) / 1000.0 - 1.5;
    double t = feed(map, 0.0, 3.0, 0.0002, ahead);
    EXPECT_TRUE(map.trusted());
    EXPECT_NEAR(map.stamp(serverMsAt(t, ahead), t + 0.01), t, 0.001);
}

// A server whose clock is not the host's: the estimate jumps, and from then on an
// event keeps the time it was seen.
TEST(ServerClockMap, AServerClockThatJumpsFallsBackToTheTimeSeen) {
    struct Case {
        const char* what;
        double jump;  ///< seconds the server's clock steps forward (negative: back)
        bool trusted;
    };
    const Case cases[] = {
        {"steps forward 51 ms", 0.051, false},
        {"steps forward 40 ms", 0.040, true},
        {"steps forward 10 s", 10.0, false},
        {"steps back 60 ms", -0.060, false},
        {"steps back 10 s", -10.0, false},
        {"steps back 30 ms", -0.030, true},
    };
    for (const Case& c : cases) {
        ServerClockMap map;
        double t = feed(map, 0.0, 3.0);
        t = feed(map, t, 2.0, 0.0002, kServerAhead + c.jump);
        EXPECT_EQ(map.trusted(), c.trusted) << c.what;
        const double seen = t + 0.008;
        const double stamp = map.stamp(serverMsAt(t, kServerAhead + c.jump), seen);
        if (c.trusted) {
            // A step within the margin shifts stamps by no more than itself.
            EXPECT_LT(seen - stamp, 0.0085 + std::abs(c.jump)) << c.what;
        } else {
            EXPECT_EQ(stamp, seen) << c.what;
        }
    }
}

TEST(ServerClockMap, AServerClockRunningSlowFallsBackOnceItIsFarBehind) {
    ServerClockMap map;
    double t = 0;
    // 2% slow: 50 ms behind after 2.5 s.
    for (int i = 0; i < 600; ++i, t += 0.01) map.observe(serverMsAt(t * 0.98), t + 0.0002);
    EXPECT_FALSE(map.trusted());
}

TEST(ServerClockMap, AServerClockRunningFastIsFollowed) {
    ServerClockMap map;
    double t = 0;
    // 1% fast: every event lowers the estimate a little, never by a jump.
    for (int i = 0; i < 600; ++i, t += 0.01) map.observe(serverMsAt(t * 1.01), t + 0.0002);
    EXPECT_TRUE(map.trusted());
    EXPECT_NEAR(map.stamp(serverMsAt(t * 1.01), t + 0.01), t, 0.0015);
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

struct WindowSystemEvent {
    SDL_SysWMmsg msg{};
    SDL_Event event{};
    WindowSystemEvent(int type, uint32_t serverMs) {
        msg.subsystem = SDL_SYSWM_X11;
        XEvent& x = msg.msg.x11.event;
        x.type = type;
        if (type == KeyPress || type == KeyRelease) x.xkey.time = serverMs;
        if (type == ButtonPress || type == ButtonRelease) x.xbutton.time = serverMs;
        if (type == MotionNotify) x.xmotion.time = serverMs;
        event.type = SDL_SYSWMEVENT;
        event.syswm.msg = &msg;
    }
};

SDL_Event sdlEvent(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

}  // namespace

TEST(DisplayStamps, AKeyOrButtonTakesTheServerTimeOfTheWindowSystemEventBeforeIt) {
    DisplayStamps stamps;
    double t = 0;
    for (; t < 2.0; t += 0.01) {
        WindowSystemEvent motion(MotionNotify, serverMsAt(t));
        ASSERT_TRUE(stamps.take(motion.event, t + 0.0002));
    }
    EXPECT_FALSE(stamps.take(sdlEvent(SDL_KEYDOWN), t));

    WindowSystemEvent press(KeyPress, serverMsAt(t));
    stamps.take(press.event, t + 0.015);
    EXPECT_NEAR(stamps.stampFor(sdlEvent(SDL_KEYDOWN), t + 0.015), t, 0.001);
    // A mouse event is not made of a key event.
    EXPECT_EQ(stamps.stampFor(sdlEvent(SDL_MOUSEBUTTONDOWN), t + 0.015), t + 0.015);
    stamps.endPump();
    // Nor does the server time carry over to the next pump.
    EXPECT_EQ(stamps.stampFor(sdlEvent(SDL_KEYDOWN), t + 0.02), t + 0.02);

    WindowSystemEvent click(ButtonPress, serverMsAt(t + 0.1));
    stamps.take(click.event, t + 0.11);
    EXPECT_NEAR(stamps.stampFor(sdlEvent(SDL_MOUSEBUTTONDOWN), t + 0.11), t + 0.1, 0.001);
    // A window-system event without a time ends what the one before it said.
    WindowSystemEvent focus(FocusIn, 0);
    stamps.take(focus.event, t + 0.11);
    EXPECT_EQ(stamps.stampFor(sdlEvent(SDL_MOUSEBUTTONDOWN), t + 0.11), t + 0.11);
    // Game controllers and touches have no server time.
    EXPECT_EQ(stamps.stampFor(sdlEvent(SDL_CONTROLLERBUTTONDOWN), t + 0.2), t + 0.2);
}

TEST(DisplayStamps, AnEventAnotherClientSentKeepsTheTimeItWasSeen) {
    DisplayStamps stamps;
    double t = 0;
    for (; t < 2.0; t += 0.01) {
        WindowSystemEvent motion(MotionNotify, serverMsAt(t));
        stamps.take(motion.event, t + 0.0002);
    }
    WindowSystemEvent forged(KeyPress, serverMsAt(t - 1.0));
    forged.msg.msg.x11.event.xany.send_event = True;
    stamps.take(forged.event, t);
    EXPECT_EQ(stamps.stampFor(sdlEvent(SDL_KEYDOWN), t), t);
    EXPECT_TRUE(stamps.clock().trusted());
}
#endif
