// The heads-up texts of a play scene: the countdown before play ("get ready", 3, 2,
// 1, go), the congratulation and completion texts after a run, the hint of what to
// do after a failed run, the fading debug message line, and the on-screen pause
// button (scrPauseButton.h).
//
// scrCountdown decides the countdown text every frame from the controller's state
// and the conductor's beat; scrPercentageComplete the completion text. BuildPlayHud
// makes the canvas and hands the texts to the scene's interface controller.
#pragma once

#include "core/VorloBase.h"

#include <string>
#include <string_view>

namespace engine {
class Scene;
class UIGroup;
class UIText;
}  // namespace engine

class scrCountdown : public VorloBase {
public:
    engine::UIText* text = nullptr;

    /// The text the countdown shows now ("" for none); it also marks "go" as shown.
    std::string TextNow();
    /// The countdown says the failure bar overflowed.
    void ShowOverload();
    /// Clears the text.
    void CancelGo();

    void update() override;

private:
    bool overload_ = false;
    double goClearAt_ = -1;  ///< unscaled time at which the "go" text clears
};

class scrPercentageComplete : public VorloBase {
public:
    engine::UIText* text = nullptr;
    float percent = 0;
    bool custommessage = false;

    /// Shows how far the run got ("new best" when above the saved completion).
    void UpdatePercent();
    /// Shows `msg` instead of the percentage from now on.
    void ShowMessage(std::string_view msg);
};

/// After a failed run, once the planets are gone: a press tries again, Escape opens
/// the menu. The hint fades in and rises a little into place.
class scrFailHint : public VorloBase {
public:
    /// Seconds after the planets die before the hint starts to show, and of its fade.
    static constexpr double kDelay = 0.35, kFadeIn = 0.7;
    /// Points the hint rises while it fades in.
    static constexpr float kRise = 14;

    engine::UIGroup* group = nullptr;

    /// Opacity now, 0 (hidden) … 1.
    float alpha() const { return alpha_; }
    void update() override;

private:
    double failedAt_ = -1;  ///< unscaled time the run entered its failed state
    float alpha_ = 0;
    engine::Vec2 restAt_{};  ///< where the hint rests once shown
    bool restKnown_ = false;
};

/// Shows the debug message line at its fading opacity.
class scrDebugHUDText : public engine::Component {
public:
    engine::UIText* text = nullptr;
    void update() override;
};

/// Adds the countdown, result and debug texts to the scene's interface (whose own
/// canvas shows the caption).
void BuildPlayHud(engine::Scene& scene);

/// The scene's countdown / percentage text, or null.
scrCountdown* FindCountdown(engine::Scene& scene);
scrPercentageComplete* FindPercentage(engine::Scene& scene);
scrFailHint* FindFailHint(engine::Scene& scene);
