// The difficulty text of a menu scene: I narrows the counted hit margin by 3 degrees,
// O widens it by 3, within HitWindow's counted range. Each change is saved under
// "difficulty" at once, logged, and shown as the new number in blue (the text is
// invisible until the first change).
//
// The saved margin is what a play scene judges with when the custom-margin switch
// (GCS::d_customhitmargins) is on; the keys change the margin of this run at once.
#pragma once

#include "platform/object.h"

namespace engine {
class UIText;
}

class scrDifficultyText : public engine::Component {
public:
    /// Degrees per key press.
    static constexpr float Step = 3.f;
    /// The text shown (the object's own UIText unless set).
    engine::UIText* text = nullptr;

    void awake() override;
    void update() override;

    /// Moves the margin by `degrees`, kept within the range; saves it when it moved,
    /// then shows and logs it (so a press at a limit shows the limit).
    void Change(float degrees);
};
