// Which scene "back to the level select" goes to on the desktop: the world map, or
// the world menu when the player's setting ("worldMenu") or the run's --menu asks for
// it. The choice is made once at start-up and again whenever the setting changes, so
// a visit to the menu never makes it the level select by itself.
#pragma once

#include <string_view>

namespace LevelSelectChoice {

/// The level select for these switches. `mapExists` false (a content folder without
/// the world map) falls back to the menu.
std::string_view For(bool worldMenuSetting, bool menuSwitch, bool mapExists);

/// What the run was started with; Apply reads it.
struct Run {
    bool menuSwitch = false;  ///< --menu
    bool mapExists = true;
};
Run& run();

/// Sets GCNS::sceneLevelSelect from the stored setting and the run's switches.
void Apply();

}  // namespace LevelSelectChoice
