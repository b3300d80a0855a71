// Names of the scenes that are not levels. The level scenes, the level select,
// the loading scene, calibration and the editor are named in GCNS.
#pragma once

#include <string_view>

namespace SceneNames {
/// The desktop splash: the first scene of a run without --level.
inline constexpr std::string_view splash = "scnSplash";
/// The phone build's splash; recognised by name (it goes straight to the menu).
inline constexpr std::string_view splashMobile = "scnSplashMobile";
/// The web build's menu; the play controller treats it as the intro scene.
inline constexpr std::string_view intro = "scnIntro";
}  // namespace SceneNames
