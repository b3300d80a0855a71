// Typing mode's letters: what the player typed as the planet landed on a floor,
// standing on that floor for the rest of the run, so the path spells it out.
#pragma once

#include "platform/math.h"
#include "platform/object.h"

#include <string>

namespace engine {
class Scene;
class TextMesh;
}  // namespace engine

class scrTypedLetter : public engine::Component {
public:
    /// The letter text (on this object).
    engine::TextMesh* text = nullptr;
    /// Seconds since it appeared.
    float timer = 0;

    /// It lands a little large and settles over this long.
    static constexpr float PopDuration = 0.18f;
    static constexpr float PopScale = 1.35f;
    /// Em size in world units (a tile is one unit across).
    static constexpr float Size = 0.5f;

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

    /// A letter object showing `letters` at `position`, turned by `rotation` degrees.
    static scrTypedLetter& Spawn(engine::Scene& scene, engine::Vec2 position, float rotation, const std::string& letters);
    void update() override;
};
