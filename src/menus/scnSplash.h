// The splash: a short animated title, then the level select. Any key skips it; it
// goes on by itself once more than four seconds have passed since the game started.
// Going on fades the screen to black and loads GCNS.sceneLevelSelect.
//
// The phone build's splash (a scene named "scnSplashMobile") goes to the mobile
// menu at once. In an autoplayed run the splash presses for the player.
//
// On the first start a notice about flashing lights shows over it and holds it until
// a key answers: R turns reduced flashing on, any other key keeps the setting; the
// same key goes on to the menu, and the answer is stored, so it is asked once. An
// autoplayed run presses through it without answering.
#pragma once

#include "platform/object.h"

#include <string>

namespace engine {
class UIImage;
}

class scnSplash : public engine::Component {
public:
    /// Full-screen black image faded in before leaving.
    engine::UIImage* fade = nullptr;
    float fadeDuration = 0.3f;
    std::string fadeEase = "Linear";
    /// Set once the splash has started going to the menu.
    bool finishedPlaying = false;
    /// The first-start notice about flashing (null: already answered).
    engine::GameObject* flashNotice = nullptr;
    /// The key that answers the notice with "reduce flashing".
    static constexpr int kReduceFlashingKey = 'r';
    /// Seconds after the start of the game when the splash goes on by itself.
    static constexpr double kWaitSeconds = 4;
    /// Seconds the splash shows before an autoplayed run presses.
    static constexpr double kAutoplayPressAfter = 1.5;

    void awake() override;
    void update() override;

    /// Fades to black, then loads the level select.
    void GoToMenu();
    /// Stores the notice's answer (`reduce`: reduced flashing on) and hides it.
    void AnswerFlashNotice(bool reduce);

private:
    double shownSince_ = -1;
};
