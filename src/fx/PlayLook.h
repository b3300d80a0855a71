// The look of a play scene and the calls the play loop makes into it.
//
// Build adds everything that is seen: the game camera, the background, the floor
// views, the planets' looks, the judgment texts, the failure bar and the flash
// overlay, coloured by the level's colour scheme. The other functions are what the
// controller and the planets ask for when something happens in a run (a hit, a
// turn, damage, a failure); each does nothing when its component is absent, so the
// rhythm logic runs the same in a scene without a look.
#pragma once

#include "base/GameConstants.h"
#include "platform/math.h"

namespace engine {
class Scene;
}
struct LevelSceneData;
class scrController;

namespace PlayLook {

/// Colours of the lit path and the tiles, derived from a colour scheme.
struct TileColours {
    engine::Color tile, litLine, litHalo;
};
/// The tile colours for a level's scheme.
TileColours TileColoursFor(int colourScheme);

/// Adds the look of a play scene built from `level` (after its floors exist).
void Build(engine::Scene& scene, const LevelSceneData& level);

// --- Camera
void FollowChosenPlanet(scrController& c);
void RotateCamera(float degrees);
void FlashSpecialFloor();
void ViewChosenPlanetInstant(scrController& c);
void ZoomOut();
void CameraToWorldOrigin();
void CameraToWorldPortal(scrController& c, bool instant);
void SetGrayscale(bool on);

// --- Flash overlay
/// A flash of `colour` at opacity `alpha` over the default duration.
void Flash(engine::Color colour, float alpha);
void DamageFlash();

// --- Failure bar and judgment texts
void FailBarDamage();
void FailBarRewind();
void ShowHitText(HitMargin hitMargin, engine::Vec2 position, float angle);

}  // namespace PlayLook
