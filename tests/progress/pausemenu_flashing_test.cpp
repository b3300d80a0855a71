// The settings entry "Reduce flashing": off by default, toggled by either arrow,
// stored under "reducedFlashing", flushed when the menu closes, and the flash limit
// follows it at once.
#include "pausemenu_fixture.h"

#include "fx/FlashLimiter.h"

using Setting = PauseMenu::Setting;

TEST_F(PauseMenuTest, ReduceFlashingIsOffByDefaultAndTheLimitFollowsIt) {
    FlashLimiter::SetEnabled(false);
    play("1-1");
    pause();
    openSettings();
    focusEntry("reducedFlashing");
    EXPECT_EQ(menu().entry(Setting::ReducedFlashing)->label->text, "Reduce flashing");
    EXPECT_EQ(value(Setting::ReducedFlashing), KrString::Get("pauseMenu.settings.off"));
    EXPECT_TRUE(menu().entry(Setting::ReducedFlashing)->info->activeSelf()) << "what it does is said beside it";

    key(SDLK_RIGHT);
    EXPECT_EQ(value(Setting::ReducedFlashing), KrString::Get("pauseMenu.settings.on"));
    EXPECT_TRUE(Persistence::GetReducedFlashing());
    EXPECT_TRUE(FlashLimiter::Enabled()) << "the limit applies from now on";
    key(SDLK_ESCAPE);
    key(SDLK_ESCAPE);
    EXPECT_EQ(onDisk("reducedFlashing"), "1") << "flushed when the menu closed";

    pause();
    openSettings();
    focusEntry("reducedFlashing");
    EXPECT_EQ(value(Setting::ReducedFlashing), KrString::Get("pauseMenu.settings.on")) << "the menu shows what is stored";
    key(SDLK_LEFT);
    EXPECT_FALSE(Persistence::GetReducedFlashing());
    EXPECT_FALSE(FlashLimiter::Enabled());
}
