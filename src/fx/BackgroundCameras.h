// The two background cameras of a play scene, made when its scenery needs them.
//
// "Bgcamstatic" stands still, clears the screen with its colour (which the game
// camera's colour fade drives, unless an effect set it) and draws the static
// background layer; "BGcam" keeps to the game camera and draws the background layer
// with filters of its own (the effects turn its grayscale and blur on and off). The
// game camera then draws the rest over them without clearing. The level's own sky
// (BackgroundView) moves to the still camera, under the still scenery, its parallax
// still following the game camera. A scene without scenery keeps the single camera
// that clears and draws everything.
#pragma once

namespace engine {
class Scene;
}

namespace BackgroundCameras {

/// Render layers of the two background cameras.
inline constexpr int StaticLayer = 31;
inline constexpr int FollowLayer = 30;

/// Makes the two cameras when the scene has none and hands them to the game camera.
/// Nothing without a game camera.
void Ensure(engine::Scene& scene);

}  // namespace BackgroundCameras
