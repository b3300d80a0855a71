// The heads-up texts of a play scene: the countdown before play ("get ready", 3, 2,
// 1, go), the congratulation and completion texts after a run, the hints of what a
// key does after a failed or won run, the fading debug message line, and the
// on-screen pause button (scrPauseButton.h).
//
// scrCountdown decides the countdown text every frame from the controller's state
// and the conductor's beat; scrPercentageComplete the completion text. BuildPlayHud
// makes the canvas and hands the texts to the scene's interface controller.
#pragma once

#include <SDL_keycode.h>

#include <optional>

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
    /// The countdown says the run failed on a floor missed (no press in time).
    void ShowMissed();
    /// Clears the text.
    void CancelGo();

    void update() override;

private:
    bool overload_ = false, missed_ = false;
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

class scrController;

/// What a key does now that the run is over, fading in and rising a little into place.
/// After a failed run, once the planets are gone: a press tries again, Escape opens the
/// menu. After a won level that is not a world's end, once the portal's flash has
/// passed: a press goes on (the next level, or the same level again). Neither shows in
/// the editor, nor after a win in an autoplayed run, which goes on by itself at once.
class scrRunEndHint : public VorloBase {
public:
    enum class After { Fail, Win };
    /// Seconds after the planets die before the fail hint starts to show, and of its fade.
    static constexpr double kDelay = 0.35, kFadeIn = 0.7;
    /// Seconds after landing on the portal before the won hint starts to show.
    static constexpr double kWinDelay = 0.6;
    /// Points the hint rises while it fades in.
    static constexpr float kRise = 14;

    After after = After::Fail;
    engine::UIGroup* group = nullptr;
    /// The won hint's line: it says what a press does once the run is won.
    engine::UIText* line = nullptr;
    /// The offset the run suggests, with the key that accepts it (empty when none).
    engine::UIText* adviceLine = nullptr;
    /// Accepts the suggested offset; a reserved key, so it is never a press.
    static constexpr SDL_Keycode kAcceptAdviceKey = SDLK_TAB;

    /// The string key of what a press does after `c`'s run was won.
    static const char* WonHintKey(const scrController& c);

    /// Opacity now, 0 (hidden) … 1.
    float alpha() const { return alpha_; }
    void update() override;

private:
    bool due(const scrController* c) const;
    void offerAdvice(const scrController& c);
    void acceptAdvice();

    std::optional<float> advice_;  ///< seconds the offset moves when accepted

    double endedAt_ = -1;  ///< unscaled time the run entered the state this hint follows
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
scrRunEndHint* FindFailHint(engine::Scene& scene);
scrRunEndHint* FindWonHint(engine::Scene& scene);
