// What the play loop asks of the camera, the flash overlay, the background bars,
// the floor effects and the interface when something happens in a run.
//
// The play loop decides; these calls only show. The look is a port: the game layer
// gives each play scene its implementation (PlayContext.h), and a scene without one
// (a test scene, a tool) shows nothing, so the rhythm logic runs the same with or
// without anything drawn. The interface's part (wipes, fades, the congratulation
// text) goes to the scene's interface (PlayInterface.h) when it has one.
#pragma once

#include "base/GameConstants.h"
#include "platform/math.h"

#include <string>
#include <string_view>

class scrController;
class scrFloor;

/// The look of play as the rhythm model sees it. Every entry does nothing by default.
class PlayEffectsPort {
public:
    virtual ~PlayEffectsPort() = default;
    // --- Camera
    virtual void FollowChosenPlanet(scrController&) {}
    virtual void RotateCamera(scrController&, float /*degrees*/) {}
    virtual void FlashSpecialFloor(scrController&) {}
    virtual void ViewChosenPlanetInstant(scrController&) {}
    virtual void ZoomOut(scrController&) {}
    virtual void CameraToWorldOrigin(scrController&) {}
    virtual void CameraToWorldPortal(scrController&, bool /*instant*/) {}
    virtual void SetGrayscale(scrController&, bool /*on*/) {}
    // --- Flash overlay
    virtual void Flash(scrController&, engine::Color /*colour*/, float /*alpha*/) {}
    virtual void DamageFlash(scrController&) {}
    // --- Background bars
    virtual void BarsHit(scrController&) {}
    virtual void BarsDamage(scrController&) {}
    // --- Failure bar
    virtual void FailBarDamage(scrController&) {}
    virtual void FailBarRewind(scrController&) {}
    // --- Texts
    virtual void ShowHitText(scrController&, HitMargin, engine::Vec2 /*position*/, float /*angle*/) {}
    virtual void ShowOverload(scrController&) {}
    virtual void ShowMissed(scrController&) {}
    virtual void ShowPercent(scrController&) {}
    // --- Floor effects attached to a landed floor
    virtual void RunFloorEffects(scrController&, scrFloor&, bool /*hifi*/) {}
};

namespace PlayEffects {

// --- Camera
/// After an accepted press: glide from where the camera is to the new pivot and pulse.
void FollowChosenPlanet(scrController& c);
/// Landing on a floor turns the camera by `degrees` (added to its target).
void RotateCamera(scrController& c, float degrees);
/// Landing on a special floor (a change of speed): the background flashes softly in the
/// world's own accent and fades back.
void FlashSpecialFloor(scrController& c);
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
/// The countdown text says the run failed because a floor was missed.
void ShowMissed(scrController& c);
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

/// The localized text of `key` in the current language.
std::string Text(std::string_view key);

}  // namespace PlayEffects
