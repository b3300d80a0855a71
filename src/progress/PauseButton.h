// The buttons of the pause menu's main row, and the base they share with the
// settings entries.
//
// A main button is a rounded tile (`rectangle`, its frame, with `fill` and `icon`
// inside) and a `label` under it. Focus tints it and lifts it once; while focused it
// pulses; a confirmation flashes it white. Every animation runs on unscaled time.
#pragma once

#include "platform/object.h"
#include "platform/tween.h"

#include <array>
#include <string>
#include <vector>

namespace engine {
class RectTransform;
class UIImage;
class UIText;
}  // namespace engine

class PauseMenu;
struct PauseMenuLook;

/// A navigable element of the pause menu.
class GeneralPauseButton : public engine::Component {
public:
    /// Position in the menu's `currentButtons`.
    int index = 0;
    engine::RectTransform* rectTransform = nullptr;
    /// The frame that animates (may differ from the element's own rectangle).
    engine::RectTransform* rectangleRT = nullptr;

    /// Shows the element focused or not.
    virtual void SetFocus(bool focus) = 0;
    /// Confirms the element (the menu acts on it by its object name).
    virtual void Select();

    /// The menu this element belongs to (the nearest parent's PauseMenu).
    PauseMenu* menu() const;
    /// Whether a mouse or touch position (window points) is on the element.
    bool containsWindowPoint(engine::Vec2 points) const;
};

class PauseButton : public GeneralPauseButton {
public:
    /// What confirming the button does (the menu runs it, PauseMenu::act).
    enum class Action { None, Continue, Previous, Next, Settings, Calibration, Quit, Levels, Editor };
    Action action = Action::None;
    engine::GameObject* button = nullptr;  ///< the element itself
    engine::UIImage* fill = nullptr;
    engine::UIImage* rectangle = nullptr;  ///< the frame: its outline is the border
    /// The icon's parts, tinted together.
    std::vector<engine::UIImage*> icon;
    engine::UIText* label = nullptr;
    /// String key of the label.
    std::string krString;

    /// The frame's resting height (canvas units), read when the button starts.
    float initialY = 0;
    bool focused = false;

    /// Label position under the tile, canvas units.
    static constexpr float kLabelY = -48;

    void start() override;
    /// The pulse of a focused button.
    void update() override;

    void SetFocus(bool focus) override;
    /// The confirmation flash: white at once, then back to the focused colours.
    void ShowAsSelected();

    // --- Colours as shown (the animations write these)
    engine::Color fillColor() const;
    engine::Color labelColor() const;
    engine::Color iconColor() const;
    engine::Color borderColor() const;

private:
    const PauseMenuLook& look() const;
    void setFill(engine::Color c);
    void setLabel(engine::Color c);
    void setIcon(engine::Color c);
    void setBorder(engine::Color c);
    void stopColourAnimations();
    void stopMoves();

    std::array<engine::Tween, 4> colourTweens_;  // fill, label, icon, border
    std::array<engine::Tween, 2> moves_;         // frame, label
};
