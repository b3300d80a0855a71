// The scene's interface controller: the heads-up texts other parts fill, and the
// full-screen black transition panel that hides every change of scene.
//
// A wipe to black grows the panel from one edge over TransitionDuration and then
// loads the loading scene; the next scene's wipe from black shrinks it towards the
// other edge, so the black band crosses both scenes in one direction (the direction
// is process-wide and survives the scene change). All panel tweens run on unscaled
// time: they finish while the game is paused.
//
// In debug mode (KrC.debug) F5 reads the string table again; it has no online copy.
#pragma once

#include "core/PlayInterface.h"
#include "platform/object.h"
#include "platform/tween.h"

#include <cstdint>
#include <string>

namespace engine {
class UIText;
class UIImage;
}  // namespace engine

class scrUIController : public engine::Component, public PlayInterface {
public:
    // --- Heads-up texts (null until a scene provides them)
    engine::UIText* txtLevelName = nullptr;
    engine::UIText* txtOffset = nullptr;
    engine::UIText* txtDebug = nullptr;
    engine::UIText* txtCountdown = nullptr;
    engine::UIText* txtCongrats = nullptr;
    engine::UIText* txtPercent = nullptr;

    /// The full-screen black image; made on awake when the scene gives none.
    engine::UIImage* transitionPanel = nullptr;
    /// Direction of the last wipe to black (kept across scene loads).
    static inline WipeDirection wipeDirection = WipeDirection::StartsFromRight;
    static constexpr float TransitionDuration = 0.3f;
    /// A wipe to black has started in this scene; later ones are ignored.
    bool triggeredWipeToBlack = false;

    /// The scene's controller: the one that woke last in a loaded scene, else the
    /// first found in the active scene; null when there is none.
    static scrUIController* instance();
    /// The scene's controller, made (with its panel) when the scene has none.
    static scrUIController& ForScene(engine::Scene& scene);

    void awake() override;
    void onDestroy() override;
    void update() override;

    /// Grows the black from `direction`'s edge, then loads the loading scene.
    void WipeToBlack(WipeDirection direction) override;
    bool wipeToBlackStarted() const override { return triggeredWipeToBlack; }
    /// Shrinks the black away towards the edge opposite wipeDirection's, then hides it.
    void WipeFromBlack();
    /// Opaque black over the whole screen, ready for WipeFromBlack.
    void PrepareWipeFromBlack() override;
    /// How a level enters: black now, WipeFromBlack on the next frame (once the
    /// level has drawn its first picture under the panel).
    void EnterWithWipe() override;
    /// Fades the black out over `duration` seconds, then hides it.
    void FadeFromBlack(float duration) override;
    /// Opaque black at once.
    void SetToBlack() override;
    /// Hidden at once (colour reset to opaque black for the next use).
    void SetToTransparent();
    /// Panel scale back to 1.
    void ResetScale();

    /// The panel is showing: a transition is in progress (pause is refused then).
    bool transitionShowing() const override;
    engine::UIText* levelNameText() const override { return txtLevelName; }
    engine::UIText* offsetText() const override { return txtOffset; }
    engine::UIText* congratulationsText() const override { return txtCongrats; }

    /// Seconds a wipe lasts now: TransitionDuration, divided by the speed-trial multiplier in a trial.
    static float transitionTime();

private:
    void setPanelShown(bool shown);
    void showPanel(float pivotX, float scaleX, float alpha);
    void killPanelTweens();
    engine::GameObject* panelObject() const;
    engine::Tween tween_;
    uint64_t wipeInAfterFrame_ = 0;
    bool wipeInPending_ = false;
};
