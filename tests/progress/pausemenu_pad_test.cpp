// The pause menu with a game controller: Start pauses, the d-pad moves the focus,
// A chooses, B goes back and resumes.
#include "pausemenu_fixture.h"

namespace {

using PauseMenuPadTest = PauseMenuTest;

TEST_F(PauseMenuPadTest, StartPausesTheDpadMovesAChoosesAndBGoesBackAndResumes) {
    play("1-1");
    pad(SDL_CONTROLLER_BUTTON_START, 2);
    ASSERT_TRUE(harness->ctrl().paused);
    ASSERT_TRUE(menu().showing());
    EXPECT_EQ(focused(), "Continue");
    pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(focused(), "Quit");
    pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    ASSERT_EQ(focused(), "Settings");
    pad(SDL_CONTROLLER_BUTTON_A);
    wait(0.5);
    ASSERT_TRUE(menu().isOnSettingsMenu);
    pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_NE(focused(), "volume") << "the d-pad moves down the settings";
    pad(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(menu().isOnSettingsMenu);
    EXPECT_TRUE(harness->ctrl().paused) << "B in the settings only leaves them";
    pad(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(harness->ctrl().paused) << "B in the main list resumes";
    EXPECT_FALSE(menu().showing());
}

}  // namespace
