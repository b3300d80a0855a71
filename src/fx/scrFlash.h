// The full-screen flash overlay.
//
// All state is static, so every caller (the controller, floor effects, menus) shares
// one fade: a start colour, an end colour, a clock and a duration. The component
// draws that fade over the world every frame; without it in the scene the calls
// still keep the state, and nothing is shown.
#pragma once

#include "platform/math.h"
#include "platform/object.h"

namespace engine {
class UIImage;
}

class scrFlash : public engine::Component {
public:
    static inline engine::Color colorStart = engine::Color::white();
    static inline engine::Color colorEnd = engine::Color::clear();
    static inline float colortimer = 0;
    static inline float colorduration = 0.4f;
    static constexpr float defaultcolorduration = 0.4f;

    /// Fades from `color` to transparent over `duration` seconds (-1: the default);
    /// nothing while the flash switch GCS::d_flash is off.
    static void Flash(engine::Color color, float duration = -1);
    /// Fades from the present end colour towards `color` over that many beats.
    static void FlashReverse(engine::Color color, float timeincrotchets);
    /// The screen stays black.
    static void FlashBlackStay();
    /// Clears the overlay at once.
    static void FlashKill();
    /// The damage flash: jumps half way and starts from half-opaque red (the red only
    /// while the flash switch is on).
    static void OnDamage();
    /// A green flash.
    static void OffDamage();
    /// The overlay colour the fade gives now.
    static engine::Color CurrentColor();
    /// Back to the initial values with nothing shown (a new scene).
    static void Reset();

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
    void update() override;

    /// Makes a canvas above the interface with the overlay image; returns the object.
    static engine::GameObject& Create(engine::Scene& scene);

private:
    engine::UIImage* image_ = nullptr;
};
