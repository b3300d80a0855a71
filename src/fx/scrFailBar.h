// The failure bar: every rejected press fills it, the music drains it, and the run
// fails as an overload when it overflows.
//
// It drains by the song's advance, not by frame time, so a paused game or a song
// that has not started leaves it where it is. Its look is a slim bar at the top of
// the screen that appears only while it holds something.
#pragma once

#include "core/VorloBase.h"
#include "platform/math.h"

namespace engine {
class UIImage;
class UIGroup;
class RectTransform;
}  // namespace engine

class scrFailBar : public VorloBase {
public:
    float value = 0;
    float damageval = 0.5f;
    float cooldownval = 0.2f;
    bool isactive = true;
    bool activateBar = false;
    bool failCalled = false;

    /// Real seconds after start or rewind before the bar drains and can fail the run.
    static constexpr float ArmDelay = 1.f;

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    /// One rejected press.
    void Damage();
    /// Empties and rearms the bar.
    void Rewind();

    /// The bar of the play scene, or null.
    static scrFailBar* instance();
    /// Makes the bar with its look on a canvas of its own; returns the bar.
    static scrFailBar& Create(engine::Scene& scene);

private:
    void arm();
    void updateLook(float dt);

    float armTimer_ = 0;     // real seconds since start or rewind
    float shown_ = 0;        // the look's fill, following value smoothly
    float opacity_ = 0;      // the look fades in while the bar holds something
    float hitGlow_ = 0;      // brightens for a moment after damage
    engine::UIGroup* group_ = nullptr;
    engine::UIImage* fill_ = nullptr;
    engine::RectTransform* fillRect_ = nullptr;
    engine::UIImage* glow_ = nullptr;
};
