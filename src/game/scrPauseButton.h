// The on-screen pause button of a play scene, for players with a mouse or a touch
// screen: two bars in a faint rounded square at the top right of the interface canvas.
//
// Its hit area is the pause square of the press rule (the top-right square whose side
// is a fifth of the window's height), so a tap there pauses and is never a press;
// a mouse click pauses too (clicks are never presses outside the editor). The button
// brightens while the pointer is over it and hides while the game is paused, in the
// editor and with the heads-up display switched off.
#pragma once

#include "core/VorloBase.h"
#include "platform/math.h"

#include <vector>

namespace engine {
class GameObject;
class UIImage;
}  // namespace engine

class scrPauseButton : public VorloBase {
public:
    /// The square behind the bars, and the bars.
    engine::UIImage* frame = nullptr;
    std::vector<engine::UIImage*> bars;

    /// Opacity of the button at rest and under the pointer.
    static constexpr float kRestAlpha = 0.35f, kHoverAlpha = 0.85f;

    /// Whether a mouse or touch position (window points, origin top-left) is on the button.
    static bool Contains(engine::Vec2 points);

    void update() override;
    /// The button is shown now.
    bool shown() const { return shown_; }

    /// Makes the button under `canvas` (the play scene's interface canvas).
    static scrPauseButton& Create(engine::GameObject& canvas);

private:
    void show(bool on, bool hover);
    bool shown_ = true;
};
