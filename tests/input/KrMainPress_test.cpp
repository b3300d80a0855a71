/*
 * Checks how a frame of key, touch and mouse events becomes a list of main presses, and which
 * events are left out or void the whole frame. Events go straight into the fixture's input with
 * hand-written stamps, so no window or clock is involved. They gather there until nextFrame(),
 * which means presses() can be called several times on one frame with different contexts. Tests
 * that run several scenarios call SetUp() again between them to start from an empty input.
 */
#include "input_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class MainPressRule : public InputFrame {
protected:
    // The window size is forced to the 1000×800 the fixture gives the input, while paused and
    // inEditor stay as the caller set them. Each call also compares the yes/no query with the
    // list, so each test that goes through here covers both.
    std::vector<KrMainPress> presses(KrPressContext ctx = {}) {
        ctx.screenWidth = 1000;
        ctx.screenHeight = 800;
        std::vector<KrMainPress> out;
        KrInput::MainPressesThisFrame(*input, ctx, out);
        EXPECT_EQ(KrInput::ValidInputWasTriggered(*input, ctx), !out.empty()) << "both answers agree";
        return out;
    }
};

TEST_F(MainPressRule, OneFrameGivesItsPressesWithTheirOwnStampsInOrder) {
    // The key stamped 1.004 is fed before the touch stamped 1.002, yet the touch is expected
    // first: the list is ordered by stamp, not by arrival.
    keyDown(SDLK_a, 1.004);
    touchDown(7, 100, 700, 1.002);
    keyDown(SDLK_SPACE, 1.009);
    auto p = presses();
    ASSERT_EQ(p.size(), 3u) << "every press of the frame is kept";
    EXPECT_TRUE(p[0].touch);
    EXPECT_DOUBLE_EQ(p[0].stamp, 1.002);
    EXPECT_EQ(p[1].key, SDLK_a);
    EXPECT_DOUBLE_EQ(p[1].stamp, 1.004);
    EXPECT_EQ(p[2].key, SDLK_SPACE);
    EXPECT_DOUBLE_EQ(p[2].stamp, 1.009);

    nextFrame();
    EXPECT_TRUE(presses().empty()) << "held keys and a resting finger are no new press";
    // Space is still down from the first frame, so it must go up before it can be pressed anew.
    keyUp(SDLK_SPACE, 1.03);
    keyDown(SDLK_SPACE, 1.035);
    keyUp(SDLK_SPACE, 1.04);
    keyDown(SDLK_SPACE, 1.045);
    p = presses();
    ASSERT_EQ(p.size(), 2u) << "two taps of one key within a frame are two presses";
    EXPECT_DOUBLE_EQ(p[0].stamp, 1.035);
    EXPECT_DOUBLE_EQ(p[1].stamp, 1.045);
    nextFrame();
    keyDown(SDLK_a, 1.05, 0, /*repeat=*/true);
    EXPECT_TRUE(presses().empty()) << "key repeat is no press";
}

TEST_F(MainPressRule, AReservedKeyCancelOrPauseVoidsTheWholeFrame) {
    const SDL_Keycode voiding[] = {SDLK_TAB, SDLK_F5, SDLK_F1, SDLK_F12, SDLK_0, SDLK_3, SDLK_7,
                                   SDLK_LEFTBRACKET, SDLK_RIGHTBRACKET, SDLK_BACKQUOTE, SDLK_PRINTSCREEN,
                                   SDLK_SYSREQ, SDLK_LALT, SDLK_RALT, SDLK_ESCAPE};
    for (SDL_Keycode k : voiding) {
        // A new input for each key, so that neither Space nor the previous reserved key is still
        // down.
        SetUp();
        keyDown(SDLK_SPACE, 0.5);
        keyDown(k, 0.51);
        EXPECT_TRUE(presses().empty()) << SDL_GetKeyName(k) << " with Space in the same frame";
        // Only Space is released. The reserved key stays down into the next frame, which shows
        // that going down voids a frame and being held does not.
        keyUp(SDLK_SPACE);
        nextFrame();
        keyDown(SDLK_SPACE, 0.6);
        EXPECT_EQ(presses().size(), 1u) << "the next frame counts again (" << SDL_GetKeyName(k) << " held)";
    }
    // Keys next to the reserved ones are ordinary presses.
    for (SDL_Keycode k : {SDLK_8, SDLK_9, SDLK_F13, SDLK_LSHIFT, SDLK_z, SDLK_RETURN}) {
        SetUp();
        keyDown(k, 0.5);
        EXPECT_EQ(presses().size(), 1u) << SDL_GetKeyName(k);
    }
    SetUp();
    keyDown(SDLK_SPACE);
    KrPressContext paused;
    paused.paused = true;
    EXPECT_TRUE(presses(paused).empty()) << "no press while paused";
}

TEST_F(MainPressRule, AFullScreenToggleNeverCounts) {
    keyDown(SDLK_LALT);
    nextFrame();  // Alt held from an earlier frame does not void this one
    // Either Enter key together with either Alt is the toggle and is dropped on its own, without
    // voiding the frame. Of the three keys going down here only Space is left, although Alt is
    // held for it too.
    keyDown(SDLK_RETURN, 2.0, KMOD_LALT);
    keyDown(SDLK_KP_ENTER, 2.001, KMOD_RALT);
    keyDown(SDLK_SPACE, 2.002, KMOD_LALT);
    auto p = presses();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].key, SDLK_SPACE);
}

TEST_F(MainPressRule, MouseClicksCountOnlyInTheEditorAndTouchesOnlyOutsideIt) {
    KrPressContext editor;
    editor.inEditor = true;

    mouseDown(SDL_BUTTON_LEFT, 0.1);
    mouseDown(SDL_BUTTON_MIDDLE, 0.11);
    EXPECT_TRUE(presses().empty()) << "no click counts in play";
    // The same two clicks are read again within the same frame, so the context alone makes the
    // difference.
    auto e = presses(editor);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].mouseButton, SDL_BUTTON_LEFT);

    SetUp();
    keyDown(SDLK_SPACE, 0.2);
    mouseDown(SDL_BUTTON_LEFT, 0.21);
    EXPECT_EQ(presses().size(), 1u) << "a click in the same frame does not take the key press away";

    SetUp();
    touchDown(1, 500, 400, 0.3);
    EXPECT_EQ(presses().size(), 1u);
    EXPECT_TRUE(presses(editor).empty()) << "touches do not count in the editor";
    keyDown(SDLK_TAB);
    EXPECT_TRUE(presses(editor).empty()) << "reserved keys void the editor's frame too";
}

TEST_F(MainPressRule, TouchesInThePauseSquareNeverCount) {
    // 1000×800 window: the square's side is 160 px, in the top-right corner.
    struct Case {
        float x, y;  // window pixels, origin top-left
        bool counts;
    };
    // Window y runs downwards and is flipped before the test against x > 840 and y > 640. (850,
    // 150) becomes y = 650 and is inside; (950, 170) becomes y = 630 and is outside.
    const Case cases[] = {
        {950, 50, false},   // inside
        {850, 150, false},  // inside, near the inner corner
        {820, 50, true},    // just left of it
        {950, 170, true},   // just below it
        {50, 50, true},     // top-left corner
        {950, 750, true},   // bottom-right corner
    };
    for (const Case& c : cases) {
        SetUp();
        touchDown(1, c.x, c.y, 0.4);
        EXPECT_EQ(presses().size(), c.counts ? 1u : 0u) << c.x << "," << c.y;
    }
    // Two fingers, one of them on the pause square: the other still counts.
    SetUp();
    // The fingers need different ids to count as two touches. The stamp then tells which one was
    // kept.
    touchDown(1, 950, 50, 0.5);
    touchDown(2, 400, 400, 0.51);
    auto p = presses();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_DOUBLE_EQ(p[0].stamp, 0.51);
}

TEST(PauseSquare, BoundsAreStrictInBottomUpScreenPixels) {
    // 1000×800: side 160, inside when x > 840 and y > 640 (origin lower-left).
    struct Case {
        float x, y;
        bool inside;
    };
    // A point exactly on an edge is outside, as x = 840 and y = 640 show. The half-pixel case
    // would fail if coordinates were cut to whole pixels, since 840.5 would become 840.
    const Case cases[] = {
        {841, 641, true}, {840, 700, false}, {900, 640, false}, {999, 799, true}, {840.5f, 640.5f, true},
        {100, 700, false}, {900, 100, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KrInput::IsScreenPointInsidePauseButton({c.x, c.y}, 1000, 800), c.inside) << c.x << "," << c.y;
}

}  // namespace
