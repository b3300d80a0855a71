// Input state per frame: down, held and up keys, presses with their stamps, mouse
// buttons and wheel, touches through their phases.
#include "platform/input.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace engine;

namespace {

// Builds a keyboard event as SDL would send it. The braces zero the whole union first, so fields
// not set here don't hold leftover bytes.
SDL_Event key(Uint32 type, SDL_Keycode k, bool repeat = false, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// Builds a mouse button event. A which of 0 marks an ordinary mouse; SDL_TOUCH_MOUSEID there would
// mark a press that SDL made from a touch, which Input ignores.
SDL_Event button(Uint32 type, Uint8 b, int x = 10, int y = 20) {
    SDL_Event e{};
    e.type = type;
    e.button.button = b;
    e.button.x = x;
    e.button.y = y;
    e.button.which = 0;
    return e;
}

// Builds a touch event. SDL gives finger positions as fractions of the window from 0 to 1, and
// Input multiplies them by the size set with setWindowSize.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

}  // namespace

TEST(Input, KeyIsDownForOneFrameHeldUntilReleasedAndUpForOneFrame) {
    Input in;
    // The second argument is the time of the event in seconds. Input takes it from the caller, so
    // the tests can choose exact stamps.
    in.handleEvent(key(SDL_KEYDOWN, SDLK_SPACE), 1.25);
    EXPECT_TRUE(in.getKeyDown(SDLK_SPACE));
    EXPECT_TRUE(in.getKey(SDLK_SPACE));
    EXPECT_TRUE(in.anyKeyDown());
    ASSERT_EQ(in.presses().size(), 1u);
    EXPECT_DOUBLE_EQ(in.presses()[0].stamp, 1.25) << "the press keeps the moment it was seen";
    // endFrame closes a frame: it clears what lasts one frame, such as down, up and the press
    // list, but keeps the held keys. It has to run between frames, or a press would be reported
    // again in the next one.
    in.endFrame();
    EXPECT_FALSE(in.getKeyDown(SDLK_SPACE));
    EXPECT_TRUE(in.getKey(SDLK_SPACE));
    EXPECT_TRUE(in.anyKey());
    EXPECT_FALSE(in.anyKeyDown());
    // While a key stays down, SDL keeps sending key-down events marked as repeats. Counting them
    // would make one long press look like many.
    in.handleEvent(key(SDL_KEYDOWN, SDLK_SPACE, true), 1.3);
    EXPECT_FALSE(in.getKeyDown(SDLK_SPACE)) << "key repeat is not a new press";
    EXPECT_TRUE(in.presses().empty());
    in.handleEvent(key(SDL_KEYUP, SDLK_SPACE), 1.4);
    EXPECT_TRUE(in.getKeyUp(SDLK_SPACE));
    EXPECT_FALSE(in.getKey(SDLK_SPACE));
    in.endFrame();
    EXPECT_FALSE(in.getKeyUp(SDLK_SPACE));
    EXPECT_FALSE(in.anyKey());
}

TEST(Input, PressesOfOneFrameKeepTheirOrderAndStamps) {
    Input in;
    in.handleEvent(key(SDL_KEYDOWN, SDLK_a), 2.001);
    // Keys and mouse buttons share one press list in order of arrival, so a caller can tell that
    // this click came between the two keys.
    in.handleEvent(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), 2.004);
    in.handleEvent(key(SDL_KEYDOWN, SDLK_RETURN, false, KMOD_LSHIFT), 2.009);
    ASSERT_EQ(in.presses().size(), 3u);
    EXPECT_EQ(in.presses()[0].key, SDLK_a);
    EXPECT_EQ(in.presses()[1].mouseButton, SDL_BUTTON_LEFT);
    EXPECT_EQ(in.presses()[2].key, SDLK_RETURN);
    // The mask leaves only the Shift bit, so other modifier bits wouldn't matter to this check.
    EXPECT_EQ(in.presses()[2].modifiers & KMOD_LSHIFT, KMOD_LSHIFT);
    EXPECT_DOUBLE_EQ(in.presses()[1].stamp, 2.004);
    EXPECT_DOUBLE_EQ(in.presses()[2].stamp, 2.009);
    // A quick tap inside one frame is both down and up, and no longer held.
    in.handleEvent(key(SDL_KEYUP, SDLK_a), 2.010);
    EXPECT_TRUE(in.getKeyDown(SDLK_a));
    EXPECT_TRUE(in.getKeyUp(SDLK_a));
    EXPECT_FALSE(in.getKey(SDLK_a));
}

TEST(Input, MouseButtonsPositionAndWheel) {
    Input in;
    // The button event carries its own position, so mousePosition is right even though no motion
    // event came before it.
    in.handleEvent(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 300, 200), 0);
    EXPECT_TRUE(in.getMouseButtonDown(SDL_BUTTON_RIGHT));
    EXPECT_FALSE(in.getMouseButtonDown(SDL_BUTTON_LEFT));
    EXPECT_EQ(in.mousePosition(), (Vec2{300, 200}));
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1.5f;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    in.handleEvent(wheel, 0);
    // Wheel events within a frame add up and the flipped direction changes the sign: 1.5 - 0.5 =
    // 1.0.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    wheel.wheel.preciseY = 0.5f;
    in.handleEvent(wheel, 0);
    EXPECT_FLOAT_EQ(in.mouseWheel().y, 1.0f) << "a flipped wheel counts the other way";
    in.endFrame();
    EXPECT_TRUE(in.getMouseButton(SDL_BUTTON_RIGHT));
    EXPECT_EQ(in.mouseWheel(), (Vec2{0, 0}));
    // A mouse press synthesised from a touch is left to the touch.
    SDL_Event fromTouch = button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    // SDL can send a mouse press next to the finger event of the same touch. Taking both would
    // report one tap twice, once as a touch and once as a click.
    fromTouch.button.which = SDL_TOUCH_MOUSEID;
    in.handleEvent(fromTouch, 0);
    EXPECT_FALSE(in.getMouseButtonDown(SDL_BUTTON_LEFT));
}

TEST(Input, ThePointerMovesOnlyOnceItsPositionIsKnown) {
    auto motion = [](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    };
    Input in;
    // There is no earlier position to compare with, so this event sets the position without
    // counting as a move. Otherwise merely opening the window could look like the user reaching
    // for the mouse.
    in.handleEvent(motion(640, 360), 0);
    EXPECT_FALSE(in.mouseMoved()) << "the position the window first learns is where the pointer already was";
    EXPECT_EQ(in.mousePosition(), (Vec2{640, 360}));
    in.endFrame();
    in.handleEvent(motion(640, 360), 0);
    EXPECT_FALSE(in.mouseMoved()) << "a report of the same position is no move";
    in.handleEvent(motion(641, 360), 0);
    EXPECT_TRUE(in.mouseMoved());
    in.endFrame();
    EXPECT_FALSE(in.mouseMoved()) << "a move lasts one frame";

    // A second, fresh Input: here the click at (100, 100) supplies the first position, so the very
    // first motion event already has something to differ from.
    Input clicked;
    clicked.handleEvent(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100), 0);
    clicked.endFrame();
    clicked.handleEvent(motion(120, 100), 0);
    EXPECT_TRUE(clicked.mouseMoved()) << "a click made the position known";
}

TEST(Input, TouchesGoThroughBeganMovedStationaryEnded) {
    Input in;
    // With this size the fractions (0.5, 0.5) become the position (500, 250).
    in.setWindowSize(1000, 500);
    in.handleEvent(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), 3.0);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(in.touches()[0].position, (Vec2{500, 250}));
    EXPECT_DOUBLE_EQ(in.touches()[0].stamp, 3.0);
    in.handleEvent(finger(SDL_FINGERMOTION, 7, 0.6f, 0.5f), 3.01);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began) << "moving in its first frame is still a beginning";
    // A touch that stays down without a new event becomes Stationary when the frame closes,
    // whether it had begun or moved before.
    in.endFrame();
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Stationary);
    in.handleEvent(finger(SDL_FINGERMOTION, 7, 0.7f, 0.5f), 3.02);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Moved);
    in.handleEvent(finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f), 3.02);
    EXPECT_EQ(in.touchCount(), 2);
    in.endFrame();
    // The lifted touch stays listed as Ended for the rest of this frame and is removed by
    // endFrame. Finger 8 then moves from index 1 to index 0, so code that follows a touch over
    // frames must go by fingerId and not by index.
    in.handleEvent(finger(SDL_FINGERUP, 7, 0.7f, 0.5f), 3.05);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    in.endFrame();
    ASSERT_EQ(in.touchCount(), 1) << "an ended touch is gone the frame after";
    EXPECT_EQ(in.touches()[0].fingerId, 8);
}

TEST(Input, ATapLiftedWithinItsFirstFrameStillBeganThere) {
    Input in;
    in.setWindowSize(1000, 500);
    in.handleEvent(finger(SDL_FINGERDOWN, 4, 0.2f, 0.4f), 5.0);
    in.handleEvent(finger(SDL_FINGERMOTION, 4, 0.21f, 0.4f), 5.002);
    // The phase stays Began although the finger is already up, and the touch is removed at the end
    // of the frame. Ended is thus never reported for such a tap, so code that waits for Ended to
    // finish a gesture must also cope with a touch that just disappears.
    in.handleEvent(finger(SDL_FINGERUP, 4, 0.21f, 0.4f), 5.004);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began) << "a quick tap is a tap";
    EXPECT_DOUBLE_EQ(in.touches()[0].stamp, 5.0) << "stamped when the finger came down";
    in.endFrame();
    EXPECT_EQ(in.touchCount(), 0) << "and gone the frame after";
}

TEST(Input, LosingFocusReleasesEverythingHeld) {
    Input in;
    in.handleEvent(key(SDL_KEYDOWN, SDLK_j), 0);
    in.handleEvent(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), 0);
    in.handleEvent(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), 0);
    // Closing the frame first leaves the key, button and touch merely held, so the up states below
    // can only come from releaseAll.
    in.endFrame();
    in.releaseAll(1.0);
    EXPECT_FALSE(in.anyKey());
    EXPECT_TRUE(in.getKeyUp(SDLK_j));
    EXPECT_TRUE(in.getMouseButtonUp(SDL_BUTTON_LEFT));
    // Canceled and not Ended, so that a touch cut off by the loss of focus can be told from one
    // the user lifted.
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Canceled);
    // Pressing again after focus returns is a fresh press.
    in.endFrame();
    in.handleEvent(key(SDL_KEYDOWN, SDLK_j), 2.0);
    EXPECT_TRUE(in.getKeyDown(SDLK_j));
}

TEST(Input, WhatTheInterfaceCapturedIsNeitherReportedNorAPress) {
    engine::Input in;
    in.handleEvent(key(SDL_KEYDOWN, SDLK_SPACE), 1.0);
    in.handleEvent(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), 1.1);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    in.handleEvent(wheel, 1.2);
    // Key and button give one press each; the wheel gives none.
    ASSERT_EQ(in.presses().size(), 2u);

    // A panel took the click: the key is still the game's.
    in.captureByInterface(true, false);
    EXPECT_TRUE(in.pointerCaptured());
    EXPECT_FALSE(in.getMouseButtonDown(SDL_BUTTON_LEFT));
    EXPECT_EQ(in.mouseWheel().y, 0.f);
    ASSERT_EQ(in.presses().size(), 1u);
    EXPECT_EQ(in.presses()[0].key, SDLK_SPACE);
    EXPECT_TRUE(in.getKeyDown(SDLK_SPACE));
    EXPECT_TRUE(in.getMouseButton(SDL_BUTTON_LEFT)) << "a held button stays held";

    // A text field has the keys too.
    in.handleEvent([] {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        std::strcpy(t.text.text, "a");
        return t;
    }(), 1.3);
    // Now the keyboard is taken, which removes the last press, the key-down state and the typed
    // text, while the held Space stays held.
    in.captureByInterface(false, true);
    EXPECT_TRUE(in.presses().empty());
    EXPECT_FALSE(in.getKeyDown(SDLK_SPACE));
    EXPECT_TRUE(in.textInput().empty());
    EXPECT_TRUE(in.getKey(SDLK_SPACE));

    // The next frame starts free.
    in.endFrame();
    EXPECT_FALSE(in.pointerCaptured());
    EXPECT_FALSE(in.keyboardCaptured());
    in.handleEvent(key(SDL_KEYDOWN, SDLK_RETURN), 2.0);
    EXPECT_TRUE(in.getKeyDown(SDLK_RETURN));
}
