// The scene's interface as the rhythm model and the level flow see it: the black
// transition panel that hides every change of scene, and the heads-up texts the play
// loop writes (the level's caption, the input offset). The interface controller of
// the menus (scrUIController) is the implementation; core only talks through here.
#pragma once

#include <string_view>

namespace engine {
class UIText;
}  // namespace engine

/// Which edge the black grows from in a wipe to black.
enum class WipeDirection { StartsFromLeft = 0, StartsFromRight = 1 };

class PlayInterface {
public:
    virtual ~PlayInterface() = default;

    /// The scene's interface: the one that woke last in a loaded scene, else the
    /// first found in the active scene; null when there is none.
    static PlayInterface* current();

    /// Grows the black from `direction`'s edge, then loads the loading scene.
    virtual void WipeToBlack(WipeDirection direction) = 0;
    /// A wipe to black has started in this scene; later ones are ignored.
    virtual bool wipeToBlackStarted() const = 0;
    /// Opaque black over the whole screen, ready for the wipe from black.
    virtual void PrepareWipeFromBlack() = 0;
    /// How a level enters: black now, the wipe from black on the next frame.
    virtual void EnterWithWipe() = 0;
    /// Fades the black out over `seconds`, then hides it.
    virtual void FadeFromBlack(float seconds) = 0;
    /// Opaque black at once.
    virtual void SetToBlack() = 0;
    /// The panel is showing: a transition is in progress (pause is refused then).
    virtual bool transitionShowing() const = 0;

    /// The heads-up texts the play loop fills; null when the scene shows none.
    virtual engine::UIText* levelNameText() const = 0;
    virtual engine::UIText* offsetText() const = 0;
    virtual engine::UIText* congratulationsText() const = 0;

protected:
    /// The implementation's awake and destroy: the newest awake one is current.
    void becomeCurrent();
    void stopBeingCurrent();
};
