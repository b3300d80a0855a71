// Draw order of the play scene's world renderers (all in the "Default" sorting layer).
//
// Floors take their orders from their layers: the level maker numbers tiles from
// 100 up to the number of floors plus 102, earlier floors on top, so everything that
// must cover the path sits far above any level's count, and the background far below.
#pragma once

namespace DrawOrder {
inline constexpr int Background = -2'000'000;
inline constexpr int BackgroundFront = -1'900'000;
inline constexpr int TypedLetter = 30'000'000;
inline constexpr int PlanetTrail = 40'000'000;
inline constexpr int Planet = 41'000'000;
inline constexpr int PlanetFront = 42'000'000;
inline constexpr int HitText = 50'000'000;
}  // namespace DrawOrder

// Sort orders of the play scene's canvases that must stack in a fixed way: the flash
// covers the game and its interface; the pause menu (with the still of the game,
// flash included) covers the flash; the wipes between scenes (1000) cover everything.
namespace CanvasOrder {
inline constexpr int Flash = 900;
inline constexpr int PauseMenu = 950;
}  // namespace CanvasOrder
