// Pausing a play scene, with one owner for each part.
//
// Pausing::Set is the one routine that stops and restarts the process's time scale and
// sound, and clears the input's pause-menu state on resuming; the controller, the pause
// menu and the scenes entered from it all call it. The controller publishes its pause
// (PauseControl) in the scene's context, and the pause menu reads and toggles it
// there; what shows while paused is the scene's PauseView (the pause menu over a still
// of the game, given by the game layer). The view is told of every change (shown,
// hidden, the offset stepped); the menu's per-frame check of isPaused() reads the
// owner's state rather than a copy, so a resume from any path is seen the same frame.
#pragma once

namespace engine {
class Scene;
}

namespace Pausing {
/// Paused: time stands still and sound waits. Resumed: both run at full speed again
/// and no pause menu is reading keys.
void Set(bool paused);
}  // namespace Pausing

/// The controller's pause, as the systems above it see it.
class PauseControl {
public:
    virtual ~PauseControl() = default;
    virtual bool isPaused() const = 0;
    /// Pauses or resumes (refused during a transition); returns the pause afterwards.
    virtual bool TogglePause(bool goToSettings) = 0;
};

/// What a paused play scene shows.
class PauseView {
public:
    virtual ~PauseView() = default;
    /// The scene has a pause menu (it reads its own keys while paused).
    virtual bool Present(engine::Scene& scene) const = 0;
    /// Shows the menu over a still of the game (its settings list when `goToSettings`).
    virtual void ShowPaused(engine::Scene& scene, bool goToSettings) = 0;
    /// Hides the menu when it shows.
    virtual void HidePaused(engine::Scene& scene) = 0;
    /// The input offset changed while paused (the [ and ] keys): the menu shows the new value.
    virtual void InputOffsetChanged(engine::Scene& scene) = 0;
};
