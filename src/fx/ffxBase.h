// The base of the effects placed on floors: a planet landing on the floor fires
// every effect there at once; beginEffect() fires one later, after `beatDelay`
// beats on the song's clock (so it waits through a pause, follows a speed trial's
// pitch and goes with its floor when the level restarts).
#pragma once

#include "core/VorloBase.h"

#include <functional>

class scrCamera;

class ffxBase : public VorloBase {
public:
    /// Beats beginEffect() waits.
    float beatDelay = 0;
    /// Only for a planet in high fidelity.
    bool hifiEffect = false;

    scrCamera* cam = nullptr;

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
    void update() override;

    /// What the effect does; nothing in the base.
    virtual void doEffect() {}
    /// Fires after beatDelay beats of song time (at once when 0).
    void beginEffect();
    /// A delayed firing is waiting.
    bool pending() const { return pendingAt_ >= 0; }

    /// Fires the effects of a landed floor's object in component order; skips disabled
    /// ones and, for a planet without high fidelity, the hifiEffect ones. Returns how
    /// many fired.
    static int FireAll(engine::GameObject& floor, bool hifi);

protected:
    /// The song position in seconds; the scaled clock without a conductor.
    double songTime() const;
    void fetch();

private:
    double pendingAt_ = -1;
};

/// Activates `root` and every object below it.
void ActivateTree(engine::GameObject& root);
/// Calls `fn` on `root` and every object below it, depth first.
void ForEachBelow(engine::GameObject& root, const std::function<void(engine::GameObject&)>& fn);
