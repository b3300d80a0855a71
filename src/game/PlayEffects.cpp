// The play loop's calls into the look (fx/PlayLook.h), the interface controller
// (menus/scrUIController.h) and the heads-up texts (PlayHud.h). Each finds its piece
// in the running scene and does nothing without it.
#include "game/PlayEffects.h"

#include "core/LevelScene.h"
#include "game/PlayHud.h"
#include "core/scrController.h"
#include "fx/PlayLook.h"
#include "fx/ffxBase.h"
#include "fx/scrBackgroundBars.h"
#include "level/scrFloor.h"
#include "base/GameConstants.h"
#include "menus/scrUIController.h"
#include "platform/render/ui_graphics.h"
#include "platform/scene.h"
#include "text/KrString.h"

// Passes what happens in a run on to whatever draws it and keeps no state of its own. Camera,
// flash and failure bar calls go straight to PlayLook; the background bars, countdown and
// percentage are looked up afresh in the controller's scene, and the interface through its current
// instance, so no pointer is held between calls. BuildLook has to run first for the heads-up
// texts, since it makes the components the later lookups search for.
void PlayEffects::FollowChosenPlanet(scrController& c) { PlayLook::FollowChosenPlanet(c); }
void PlayEffects::RotateCamera(scrController&, float degrees) { PlayLook::RotateCamera(degrees); }
void PlayEffects::FlashBackground(scrController&, engine::Color from) { PlayLook::FlashBackground(from); }
void PlayEffects::ViewChosenPlanetInstant(scrController& c) { PlayLook::ViewChosenPlanetInstant(c); }
void PlayEffects::ZoomOut(scrController&) { PlayLook::ZoomOut(); }
void PlayEffects::CameraToWorldOrigin(scrController&) { PlayLook::CameraToWorldOrigin(); }
void PlayEffects::CameraToWorldPortal(scrController& c, bool instant) { PlayLook::CameraToWorldPortal(c, instant); }
void PlayEffects::SetGrayscale(scrController&, bool on) { PlayLook::SetGrayscale(on); }
void PlayEffects::Flash(scrController&, engine::Color colour, float alpha) {
    // This switch gates only the coloured overlay flash; FlashBackground and DamageFlash are
    // passed on whatever its value.
    if (GCS::d_flash) PlayLook::Flash(colour, alpha);
}
// The flash switch is the flash's own business: the damage still moves its fade.
void PlayEffects::DamageFlash(scrController&) { PlayLook::DamageFlash(); }
void PlayEffects::BarsHit(scrController& c) {
    if (scrBackgroundBars* bars = scrBackgroundBars::instance(c.scene())) bars->Flash(BarStatus::hit);
}
void PlayEffects::BarsDamage(scrController& c) {
    if (scrBackgroundBars* bars = scrBackgroundBars::instance(c.scene())) bars->Damage();
}
void PlayEffects::FailBarDamage(scrController&) { PlayLook::FailBarDamage(); }
void PlayEffects::FailBarRewind(scrController&) { PlayLook::FailBarRewind(); }
void PlayEffects::ShowHitText(scrController&, HitMargin m, engine::Vec2 position, float angle) {
    PlayLook::ShowHitText(m, position, angle);
}
void PlayEffects::ShowOverload(scrController& c) {
    // Only sets a flag on the countdown; the words appear when its next update asks TextNow.
    if (scrCountdown* cd = FindCountdown(c.scene())) cd->ShowOverload();
}
void PlayEffects::ShowPercent(scrController& c) {
    // Leaves the text alone if ShowMessage has already put a custom message there.
    if (scrPercentageComplete* p = FindPercentage(c.scene())) p->UpdatePercent();
}
void PlayEffects::ShowCongratulations(scrController&, bool allPurePerfect) {
    scrUIController* ui = scrUIController::instance();
    // Written once, directly into the text BuildPlayHud handed to the interface; until that
    // hand-over the pointer may be null, hence the double check.
    if (ui && ui->txtCongrats)
        ui->txtCongrats->text = KrString::Get(allPurePerfect ? "status.allPurePerfect" : "status.congratulations");
}
void PlayEffects::RunFloorEffects(scrController& c, scrFloor& floor, bool hifi) {
    // The low-fidelity build plays its game worlds without floor effects.
    if (GCS::lofiVersion && c.gameworld) return;
    // Reached by every floor outside game worlds, and inside them unless the low-fidelity switch
    // is on.
    ffxBase::FireAll(floor.gameObject(), hifi);
}
void PlayEffects::SetToBlack(scrController&) {
    if (scrUIController* ui = scrUIController::instance()) ui->SetToBlack();
}
void PlayEffects::FadeFromBlack(scrController&, float seconds) {
    if (scrUIController* ui = scrUIController::instance()) ui->FadeFromBlack(seconds);
}
void PlayEffects::PrepareWipeFromBlack(scrController&) {
    if (scrUIController* ui = scrUIController::instance()) ui->PrepareWipeFromBlack();
}
bool PlayEffects::TransitionShowing() {
    scrUIController* ui = scrUIController::instance();
    // Without an interface the answer is false, so a caller never sees a transition that nothing
    // could end.
    return ui && ui->transitionShowing();
}

void PlayEffects::BuildLook(engine::Scene& scene, const LevelSceneData& level) {
    PlayLook::Build(scene, level);
    // Makes the countdown and percentage that ShowOverload and ShowPercent look for.
    BuildPlayHud(scene);
}

std::string PlayEffects::Text(std::string_view key) { return KrString::Get(key); }
