// Judgment texts: a short-lived text over the planet for each judged press.
//
// The pool makes every text when the scene is built (20 per judgment) and only
// reuses them: showing one sets a few numbers and a flag, so judging a press never
// allocates. A text fades after half a second, tilts by its press's timing error,
// and is free again one second after it appeared. A newer judgment hurries the
// texts still showing out of sight, so that texts of presses in quick succession
// never stand over each other unreadably: the newest is the one to read.
#pragma once

#include "base/GameConstants.h"
#include "platform/math.h"
#include "platform/object.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class TextMesh;
}

class scrHitText : public engine::Component {
public:
    HitMargin hitMargin = HitMargin::Perfect;
    /// The text element (on a child of this object).
    engine::TextMesh* text = nullptr;
    /// The object moved and shown as a whole (this component's own).
    engine::GameObject* canvas = nullptr;
    /// Free for reuse.
    bool dead = true;
    /// Seconds since shown.
    float timer = 0;

    /// Seconds a text stays in use.
    static constexpr float Lifetime = 1.f;
    /// The fade starts after this and would end this much later (the text is freed first).
    static constexpr float FadeDelay = 0.5f, FadeDuration = 1.f;
    /// A tilted text reaches its full tilt (error × 20 degrees) after this.
    static constexpr float TiltDuration = 2.f;
    /// A text a newer judgment replaces fades out over this and is freed.
    static constexpr float HurryDuration = 0.12f;

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

    /// Prepares the text for one judgment: text, colour, font; hidden and free.
    void Init(HitMargin margin);
    /// Shows the text at `position` (world), tilted by `angle` (radians of timing
    /// error) unless the judgment is Perfect.
    /// `delay`: seconds before it appears (the visual offset; negative: it starts that far on).
    void Show(engine::Vec2 position, float angle, float delay = 0);
    /// A newer judgment appears `after` seconds from now: this text fades out then.
    void Supersede(float after);
    /// Hides the text and frees it.
    void Hide();
    void update() override;

    /// The text a judgment shows: the localized "HitMargin.<name>", or the built-in
    /// English text when the string table lacks the key.
    static std::string TextFor(HitMargin margin);
    /// The colour of a judgment from the constants record.
    static engine::Color ColourFor(HitMargin margin);

private:
    void apply();
    float baseRotation_ = 0;  // the camera's rotation when shown
    float tilt_ = 0;          // degrees reached at TiltDuration
    float supersededAt_ = kNever;  // timer value at which a newer text appears
    static constexpr float kNever = 1e9f;
    engine::Vec2 origin_;
};

/// Every judgment text of a scene, made once.
class scrHitTextPool : public engine::Component {
public:
    static constexpr int PerJudgment = 20;

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void awake() override;
    void onDestroy() override;

    /// Shows the first free text of that judgment; false when all are in use.
    bool Show(HitMargin margin, engine::Vec2 position, float angle);
    /// Texts in use.
    int inUse() const;
    /// Hides every text (a restart of the run).
    void HideAll();
    const std::vector<scrHitText*>& texts(HitMargin margin) const { return texts_[size_t(margin)]; }

    /// The pool of the play scene, or null.
    static scrHitTextPool* instance();

private:
    std::array<std::vector<scrHitText*>, 7> texts_;
};
