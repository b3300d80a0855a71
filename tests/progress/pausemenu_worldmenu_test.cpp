// The settings entry "World menu instead of map": off by default, toggled by either
// arrow, stored under "worldMenu", and from the change on the level select that going
// back leads to is the one it names.
#include "pausemenu_fixture.h"

#include "progress/LevelSelectChoice.h"

TEST_F(PauseMenuTest, WorldMenuInsteadOfMapChoosesTheLevelSelectAndIsStored) {
    LevelSelectChoice::run() = {};
    LevelSelectChoice::Apply();
    ASSERT_EQ(GCNS::sceneLevelSelect, "scnNewIntro") << "the world map by default";
    play("1-1");
    pause();
    openSettings();
    focusEntry("worldMenu");
    EXPECT_EQ(menu().entry(PauseMenu::Setting::WorldMenu)->label->text, "World menu instead of map");
    EXPECT_EQ(value(PauseMenu::Setting::WorldMenu), KrString::Get("pauseMenu.settings.off"));
    key(SDLK_RIGHT);
    EXPECT_EQ(value(PauseMenu::Setting::WorldMenu), KrString::Get("pauseMenu.settings.on"));
    EXPECT_EQ(store->getInt(Persistence::keyWorldMenu), 1);
    EXPECT_EQ(GCNS::sceneLevelSelect, "scnMobileMenu");
    key(SDLK_LEFT);
    EXPECT_EQ(store->getInt(Persistence::keyWorldMenu), 0);
    EXPECT_EQ(GCNS::sceneLevelSelect, "scnNewIntro");
    key(SDLK_RIGHT);
    key(SDLK_ESCAPE);
    key(SDLK_ESCAPE);
    EXPECT_EQ(onDisk("worldMenu"), "1") << "flushed when the menu closed";
}
