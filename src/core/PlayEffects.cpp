// The play loop's calls into the look go through the scene's effects port; the
// interface's part goes to the scene's interface.
#include "core/PlayEffects.h"

#include "core/PlayInterface.h"
#include "core/scrController.h"
#include "platform/render/ui_graphics.h"
#include "text/KrString.h"

namespace {
// Looks the port up anew on each call, through the controller's context. A scene without a look
// gets the port whose methods are empty, so the forwards below need no null check.
PlayEffectsPort& look(scrController& c) { return c.context().effects(); }
}  // namespace

void PlayEffects::FollowChosenPlanet(scrController& c) { look(c).FollowChosenPlanet(c); }
void PlayEffects::RotateCamera(scrController& c, float degrees) { look(c).RotateCamera(c, degrees); }
void PlayEffects::FlashSpecialFloor(scrController& c) { look(c).FlashSpecialFloor(c); }
void PlayEffects::ViewChosenPlanetInstant(scrController& c) { look(c).ViewChosenPlanetInstant(c); }
void PlayEffects::ZoomOut(scrController& c) { look(c).ZoomOut(c); }
void PlayEffects::CameraToWorldOrigin(scrController& c) { look(c).CameraToWorldOrigin(c); }
void PlayEffects::CameraToWorldPortal(scrController& c, bool instant) { look(c).CameraToWorldPortal(c, instant); }
void PlayEffects::SetGrayscale(scrController& c, bool on) { look(c).SetGrayscale(c, on); }
void PlayEffects::Flash(scrController& c, engine::Color colour, float alpha) { look(c).Flash(c, colour, alpha); }
void PlayEffects::DamageFlash(scrController& c) { look(c).DamageFlash(c); }
void PlayEffects::BarsHit(scrController& c) { look(c).BarsHit(c); }
void PlayEffects::BarsDamage(scrController& c) { look(c).BarsDamage(c); }
void PlayEffects::FailBarDamage(scrController& c) { look(c).FailBarDamage(c); }
void PlayEffects::FailBarRewind(scrController& c) { look(c).FailBarRewind(c); }
void PlayEffects::ShowHitText(scrController& c, HitMargin m, engine::Vec2 position, float angle) {
    look(c).ShowHitText(c, m, position, angle);
}
void PlayEffects::ShowOverload(scrController& c) { look(c).ShowOverload(c); }
void PlayEffects::ShowMissed(scrController& c) { look(c).ShowMissed(c); }
void PlayEffects::ShowPercent(scrController& c) { look(c).ShowPercent(c); }
void PlayEffects::RunFloorEffects(scrController& c, scrFloor& floor, bool hifi) { look(c).RunFloorEffects(c, floor, hifi); }

// From here on the controller is ignored: these functions act on whichever interface
// PlayInterface::current() returns at the time of the call, not on one looked up from the
// controller.
void PlayEffects::ShowCongratulations(scrController&, bool allPurePerfect) {
    PlayInterface* ui = PlayInterface::current();
    // Both checks are needed, since there may be no interface, and an interface that shows no
    // congratulation text returns null for it. In either case nothing is written.
    if (ui && ui->congratulationsText())
        ui->congratulationsText()->text =
            KrString::Get(allPurePerfect ? "status.allPurePerfect" : "status.congratulations");
}
// Without an interface this does nothing, so the screen is not covered; the fade and the wipe
// preparation below behave the same way.
void PlayEffects::SetToBlack(scrController&) {
    if (PlayInterface* ui = PlayInterface::current()) ui->SetToBlack();
}
void PlayEffects::FadeFromBlack(scrController&, float seconds) {
    if (PlayInterface* ui = PlayInterface::current()) ui->FadeFromBlack(seconds);
}
void PlayEffects::PrepareWipeFromBlack(scrController&) {
    if (PlayInterface* ui = PlayInterface::current()) ui->PrepareWipeFromBlack();
}
// No interface counts as no transition, so the answer is false rather than an error.
bool PlayEffects::TransitionShowing() {
    PlayInterface* ui = PlayInterface::current();
    return ui && ui->transitionShowing();
}

// Callers get localized text through this header alone, without including KrString themselves.
std::string PlayEffects::Text(std::string_view key) { return KrString::Get(key); }
