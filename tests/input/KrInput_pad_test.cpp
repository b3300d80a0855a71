// Game controllers: which buttons are presses in play, and how the d-pad, A, B and
// Start drive the menus.
#include "input_fixture.h"

#include <vector>

namespace {

using PadInput = InputFrame;

// The output vector is shared by all cases and is not cleared between calls, so the size checks
// also require MainPressesThisFrame to replace its contents instead of appending to them.
TEST_F(PadInput, FaceAndShoulderButtonsArePressesStartVoidsTheFrameOthersDoNothing) {
    struct Case {
        const char* what;
        int button;
        bool press;
    };
    const Case cases[] = {
        {"A", SDL_CONTROLLER_BUTTON_A, true},
        {"B", SDL_CONTROLLER_BUTTON_B, true},
        {"X", SDL_CONTROLLER_BUTTON_X, true},
        {"Y", SDL_CONTROLLER_BUTTON_Y, true},
        {"left shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true},
        {"right shoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true},
        {"back", SDL_CONTROLLER_BUTTON_BACK, false},
        {"guide", SDL_CONTROLLER_BUTTON_GUIDE, false},
        {"left stick", SDL_CONTROLLER_BUTTON_LEFTSTICK, false},
        {"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, false},
        {"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false},
    };
    std::vector<KrMainPress> out;
    for (const Case& c : cases) {
        // Each case needs fresh input, otherwise the buttons of the earlier cases would still be
        // down in the same frame and be counted too.
        SetUp();
        padDown(c.button, 0.25);
        KrInput::MainPressesThisFrame(*input, KrPressContext{}, out);
        ASSERT_EQ(out.size(), c.press ? 1u : 0u) << c.what;
        if (c.press) {
            // The press carries the time of the button event itself, 0.25, and the button that
            // caused it.
            EXPECT_EQ(out[0].stamp, 0.25) << c.what;
            EXPECT_EQ(out[0].padButton, c.button) << c.what;
        }
        // The editor takes the same pad presses.
        KrInput::MainPressesThisFrame(*input, KrPressContext{false, true}, out);
        EXPECT_EQ(out.size(), c.press ? 1u : 0u) << c.what << " in the editor";
    }

    // Start is the cancel action: with it, nothing of the frame is a press.
    SetUp();
    // Space and A would each be a press on their own, and both come before Start. The frame is
    // voided all the same, so the stamps do not decide what Start cancels.
    keyDown(SDLK_SPACE, 0.1);
    padDown(SDL_CONTROLLER_BUTTON_A, 0.2);
    padDown(SDL_CONTROLLER_BUTTON_START, 0.3);
    KrInput::MainPressesThisFrame(*input, KrPressContext{}, out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(KrInput::CheckForSpecialInputKeysOrPause(*input, false));
}

// The events arrive with stamps 0.30, 0.20, 0.10 and 0.35, and the presses must come out as 0.10,
// 0.20, 0.30. The fourth event repeats a button that is still down on pad 1, so it adds no press
// and does not move the stamp of the first one.
TEST_F(PadInput, PadAndKeyPressesOfOneFrameComeInStampOrderAndAHeldButtonPressesOnce) {
    padDown(SDL_CONTROLLER_BUTTON_X, 0.30, 1);
    keyDown(SDLK_SPACE, 0.20);
    padDown(SDL_CONTROLLER_BUTTON_A, 0.10, 2);  // a second pad
    padDown(SDL_CONTROLLER_BUTTON_X, 0.35, 1);  // no up between: not a new press
    std::vector<KrMainPress> out;
    KrInput::MainPressesThisFrame(*input, KrPressContext{}, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].padButton, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(out[1].key, SDLK_SPACE);
    EXPECT_EQ(out[2].padButton, SDL_CONTROLLER_BUTTON_X);
    EXPECT_EQ(out[2].stamp, 0.30);
}

TEST_F(PadInput, TheDpadABAndStartDriveTheMenus) {
    padDown(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    padDown(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_TRUE(KrInput::leftPress());
    EXPECT_TRUE(KrInput::downPress());
    EXPECT_FALSE(KrInput::rightPress());
    EXPECT_FALSE(KrInput::upPress());
    nextFrame();
    // The press edge is gone after one frame while the held state stays until the button is
    // released.
    EXPECT_FALSE(KrInput::leftPress());
    EXPECT_TRUE(KrInput::leftIsPressed());
    padUp(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_TRUE(KrInput::leftRelease());
    EXPECT_FALSE(KrInput::leftIsPressed());
    // Letting go of left must not disturb down, which has been held since the first frame.
    EXPECT_TRUE(KrInput::downIsPressed());
    nextFrame();

    padDown(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(KrInput::confirmPressed());
    EXPECT_TRUE(KrInput::anyPlayerPress());
    EXPECT_FALSE(KrInput::backPressed());
    nextFrame();

    // B goes back in a menu but is no cancel: in play it is a press, not a pause.
    padDown(SDL_CONTROLLER_BUTTON_B);
    EXPECT_TRUE(KrInput::backPressed());
    EXPECT_FALSE(KrInput::cancelPressed());
    EXPECT_FALSE(KrInput::confirmPressed());
    nextFrame();

    // Start answers both as cancel and as back, while B above answers as back alone. Start is also
    // no player press, so the menus do not take it as a confirmation.
    padDown(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(KrInput::cancelPressed());
    EXPECT_TRUE(KrInput::backPressed());
    EXPECT_FALSE(KrInput::anyPlayerPress());
}

// The same button is held on two pads, told apart by the last argument, which matches the device
// id in the removal events. The button counts as held until the last pad holding it is gone.
TEST_F(PadInput, UnpluggingAPadOrLosingFocusLetsGoOfItsButtons) {
    padDown(SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 1);
    padDown(SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 2);
    nextFrame();
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 1;
    input->handleEvent(removed, 0);
    EXPECT_TRUE(KrInput::upIsPressed()) << "the other pad still holds it";
    removed.cdevice.which = 2;
    input->handleEvent(removed, 0);
    EXPECT_FALSE(KrInput::upIsPressed());
    // Removing the pad produces a release edge just as letting go would, so code waiting for the
    // release still gets it.
    EXPECT_TRUE(KrInput::upRelease());
    EXPECT_FALSE(input->anyKey());
    nextFrame();

    padDown(SDL_CONTROLLER_BUTTON_A, 0, 3);
    // No button-up event is sent for pad 3, so releaseAll must clear the held state itself. If it
    // did not, the next down event would look like a repeat of a held button and give no new
    // press.
    input->releaseAll(0);
    EXPECT_FALSE(input->getPadButton(SDL_CONTROLLER_BUTTON_A));
    nextFrame();
    // Pressed again after the focus came back: a new press.
    padDown(SDL_CONTROLLER_BUTTON_A, 0, 3);
    EXPECT_TRUE(input->getPadButtonDown(SDL_CONTROLLER_BUTTON_A));
}

}  // namespace
