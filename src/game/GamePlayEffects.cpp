// Each entry finds its piece in the running scene and does nothing without it.
#include "game/GamePlayEffects.h"

#include "core/LevelScene.h"
#include "core/scrController.h"
#include "fx/PlayLook.h"
#include "fx/ffxBase.h"
#include "fx/scrBackgroundBars.h"
#include "level/scrFloor.h"
#include "game/PlayHud.h"
#include "platform/scene.h"
#include "progress/PauseMenu.h"
#include "progress/PauseMenuBackdrop.h"

namespace {

// Most calls go straight to PlayLook, while the bars, the countdown and the percentage are looked
// up in the controller's scene on each call. No pointer is kept between calls, so none can outlast
// the scene it came from.
class Look final : public PlayEffectsPort {
public:
    void FollowChosenPlanet(scrController& c) override { PlayLook::FollowChosenPlanet(c); }
    void RotateCamera(scrController&, float degrees) override { PlayLook::RotateCamera(degrees); }
    void FlashSpecialFloor(scrController&) override { PlayLook::FlashSpecialFloor(); }
    void ViewChosenPlanetInstant(scrController& c) override { PlayLook::ViewChosenPlanetInstant(c); }
    void ZoomOut(scrController&) override { PlayLook::ZoomOut(); }
    void CameraToWorldOrigin(scrController&) override { PlayLook::CameraToWorldOrigin(); }
    void CameraToWorldPortal(scrController& c, bool instant) override { PlayLook::CameraToWorldPortal(c, instant); }
    void SetGrayscale(scrController&, bool on) override { PlayLook::SetGrayscale(on); }
    void Flash(scrController&, engine::Color colour, float alpha) override {
        // With the switch off the call ends here and PlayLook never hears of the flash, unlike the
        // damage flash below, which is passed on regardless.
        if (GCS::d_flash) PlayLook::Flash(colour, alpha);
    }
    // The flash switch is the flash's own business: the damage still moves its fade.
    void DamageFlash(scrController&) override { PlayLook::DamageFlash(); }
    void BarsHit(scrController& c) override {
        if (scrBackgroundBars* bars = scrBackgroundBars::instance(c.scene())) bars->Flash(BarStatus::hit);
    }
    void BarsDamage(scrController& c) override {
        if (scrBackgroundBars* bars = scrBackgroundBars::instance(c.scene())) bars->Damage();
    }
    void FailBarDamage(scrController&) override { PlayLook::FailBarDamage(); }
    void FailBarRewind(scrController&) override { PlayLook::FailBarRewind(); }
    void ShowHitText(scrController&, HitMargin m, engine::Vec2 position, float angle) override {
        PlayLook::ShowHitText(m, position, angle);
    }
    void ShowOverload(scrController& c) override {
        if (scrCountdown* cd = FindCountdown(c.scene())) cd->ShowOverload();
    }
    void ShowMissed(scrController& c) override {
        if (scrCountdown* cd = FindCountdown(c.scene())) cd->ShowMissed();
    }
    void ShowPercent(scrController& c) override {
        if (scrPercentageComplete* p = FindPercentage(c.scene())) p->UpdatePercent();
    }
    // The scene's kind matters as well as the build: with `lofiVersion` set, floors still fire
    // where the controller is not in a game world.
    void RunFloorEffects(scrController& c, scrFloor& floor, bool hifi) override {
        // The low-fidelity build plays its game worlds without floor effects.
        if (GCS::lofiVersion && c.gameworld) return;
        ffxBase::FireAll(floor.gameObject(), hifi);
    }
};

// Finds the menu anew on each call, so one view serves whichever scene it is handed.
class PauseMenuView final : public PauseView {
public:
    bool Present(engine::Scene& scene) const override { return PauseMenu::Find(scene) != nullptr; }
    void ShowPaused(engine::Scene& scene, bool goToSettings) override {
        // Opening goes through the screenshot component, not the menu, because the menu is shown
        // over the still it captures. A scene that has a menu but lacks this component therefore
        // shows nothing.
        if (auto* shot = scene.findComponent<TakeScreenshot>()) shot->ShowPauseMenu(goToSettings);
    }
    void HidePaused(engine::Scene& scene) override {
        // A menu that is not showing is left alone, so hiding twice, or hiding when it was never
        // opened, has no effect.
        if (PauseMenu* menu = PauseMenu::Find(scene); menu && menu->showing()) menu->Hide();
    }
    void InputOffsetChanged(engine::Scene& scene) override {
        // The label is refreshed even while the menu is hidden, so it is right the next time the
        // menu opens.
        if (PauseMenu* menu = PauseMenu::Find(scene)) menu->UpdateInputOffsetLabel();
    }
};

}  // namespace

PauseView& GamePauseView() {
    // Built on the first call and shared by later ones, so the reference stays valid across scene
    // changes and callers must not delete it.
    static PauseMenuView view;
    return view;
}

PlayEffectsPort& GamePlayEffects() {
    static Look look;
    return look;
}

void BuildPlayLook(engine::Scene& scene, const LevelSceneData& level) {
    // The look goes in first and takes the level's data; the display needs only the scene.
    PlayLook::Build(scene, level);
    BuildPlayHud(scene);
}
