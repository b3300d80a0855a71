// What the play loop asks of the camera, the flash overlay, the background bars,
// the floor effects and the interface when something happens in a run.
//
// The play loop decides; these calls only show. Each one finds its component in the
// controller's scene and does nothing when the scene has none (a test scene, a tool),
// so the rhythm logic runs the same with or without anything drawn.
#pragma once

#include "base/GameConstants.h"
#include "platform/math.h"

#include <string>
#include <string_view>

class scrController;
class scrFloor;
struct LevelSceneData;
namespace engine {
class Scene;
}

namespace PlayEffects {

// --- Camera
/// After an accepted press: glide from where the camera is to the new pivot and pulse.
void FollowChosenPlanet(scrController& c);
/// Landing on a floor turns the camera by `degrees` (added to its target).
void RotateCamera(scrController& c, float degrees);
/// Fades the background from `from` to the colour scheme's.
void FlashBackground(scrController& c, engine::Color from);
/// The camera jumps onto the chosen planet (scrubbing).
void ViewChosenPlanetInstant(scrController& c);
/// The failure zoom-out.
void ZoomOut(scrController& c);
/// World map: the camera returns to the origin / refocuses on the chosen planet at a portal.
void CameraToWorldOrigin(scrController& c);
void CameraToWorldPortal(scrController& c, bool instant);
/// Grayscale of the camera during a checkpoint start.
void SetGrayscale(scrController& c, bool on);

// --- Flash overlay
/// Full-screen flash of `colour` at `alpha`, fading out.
void Flash(scrController& c, engine::Color colour, float alpha);
/// The red flash of a rejected press.
void DamageFlash(scrController& c);

// --- Background bars
void BarsHit(scrController& c);
void BarsDamage(scrController& c);

// --- Failure bar
void FailBarDamage(scrController& c);
/// Empties and rearms the bar.
void FailBarRewind(scrController& c);

// --- Texts
/// The judgment text of one press at a position, tilted by its error.
void ShowHitText(scrController& c, HitMargin hitMargin, engine::Vec2 position, float angle);
/// The countdown text says the bar overflowed.
void ShowOverload(scrController& c);
/// The completion percentage after a failed boss or solo run.
void ShowPercent(scrController& c);
/// The congratulation text of a won level.
void ShowCongratulations(scrController& c, bool allPurePerfect);

// --- Floor effects attached to a landed floor
void RunFloorEffects(scrController& c, scrFloor& floor, bool hifi);

// --- Interface (wipes, fades)
/// Covers the screen at once with the transition panel.
void SetToBlack(scrController& c);
/// Fades the transition panel out over `seconds`.
void FadeFromBlack(scrController& c, float seconds);
/// The screen starts black and the level wipes in from it.
void PrepareWipeFromBlack(scrController& c);
/// A wipe is covering or uncovering the screen.
bool TransitionShowing();

/// Adds the look of a play scene: camera, planets' look, tiles, background, texts.
void BuildLook(engine::Scene& scene, const LevelSceneData& level);

/// The localized text of `key` in the current language.
std::string Text(std::string_view key);

}  // namespace PlayEffects
