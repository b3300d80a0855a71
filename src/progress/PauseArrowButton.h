// One entry of the settings list: a label, its value, and a left and a right arrow
// that change the value. Focus tints the entry, shows its arrows and swells it once;
// a change of value swells the arrow on the side pressed. Animations run on
// unscaled time.
#pragma once

#include "base/GameConstants.h"
#include "progress/PauseButton.h"
#include "progress/SettingsEntry.h"

#include <vector>

class PauseArrowButton : public GeneralPauseButton {
public:
    /// A switched-off entry is never shown.
    bool active = true;
    /// Platforms on which the entry is hidden.
    std::vector<Platform> excludePlatforms;

    engine::UIImage* rectangle = nullptr;  ///< the frame: its outline is the border
    engine::UIImage* fill = nullptr;
    engine::UIText* label = nullptr;
    engine::UIText* valueLabel = nullptr;
    engine::GameObject* leftArrow = nullptr;
    engine::GameObject* rightArrow = nullptr;
    /// Whether the arrows show on focus (an entry confirmed with a press has none).
    bool arrows = true;
    PauseMenu* pauseMenu = nullptr;
    /// The row of the settings list this entry shows (set when the menu builds it).
    const SettingsEntry* setting = nullptr;
    /// The panel beside the entry while it is focused, its text, and its warning line
    /// (each null when the row has none).
    engine::GameObject* info = nullptr;
    engine::UIText* infoText = nullptr;
    engine::UIText* infoWarningText = nullptr;

    /// The arrows' image size (canvas units), read when the entry starts.
    engine::Vec2 buttonImageStartSize{};

    void start() override;

    void SetFocus(bool focus) override;
    /// The arrow on that side grows and shrinks back once.
    void PlayArrowAnimation(bool isRight);

    /// Whether a window point is on the left or right arrow (only shown when focused).
    bool leftArrowContains(engine::Vec2 points) const;
    bool rightArrowContains(engine::Vec2 points) const;
    /// Whether the entry is hidden on `platform`.
    bool excludes(Platform platform) const;

private:
    const PauseMenuLook& look() const;
    engine::Tween swell_;
    engine::Tween arrowTweens_[2];
};
