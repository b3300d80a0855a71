// Building blocks of the menu scenes: the camera, a canvas, texts and boxes placed
// on it, and the two planets. Every text gets the current language's font.
#pragma once

#include "platform/math.h"
#include "platform/object.h"
#include "platform/render/canvas.h"
#include "platform/render/text_layout.h"

#include <string>
#include <string_view>

namespace engine {
class Scene;
class Camera;
class UIText;
class UIImage;
class Sprite;
}  // namespace engine

namespace MenuArt {

inline const engine::Color kBackground = engine::Color::hex(0x12142a);
inline const engine::Color kRed = engine::Color::hex(0xe64646);
inline const engine::Color kBlue = engine::Color::hex(0x4682eb);
inline const engine::Color kGold = engine::Color::hex(0xf2c14e);
inline const engine::Color kText = engine::Color::hex(0xf4f5ff);
inline const engine::Color kDim = engine::Color::hex(0x8a8fb8);

/// A camera of orthographic size 5; tagged "MainCamera" when `main`. A low `depth`
/// draws it below the cameras of a scene loaded beside it.
engine::Camera& camera(engine::Scene& scene, engine::Color background, float depth = 0, bool main = true);
/// A screen-space canvas at the 1280×720 reference.
engine::GameObject& canvas(engine::Scene& scene, std::string name, int sortOrder = 0,
                           engine::GameObject* parent = nullptr);
/// An element under `parent` placed against `anchor`.
engine::GameObject& element(engine::GameObject& parent, std::string name, engine::RectTransform::Anchor anchor,
                            engine::Vec2 position, engine::Vec2 size);
/// A text element showing `text` in the language's font (size scaled as the language asks).
engine::UIText& text(engine::GameObject& parent, const std::string& text, engine::RectTransform::Anchor anchor,
                     engine::Vec2 position, engine::Vec2 size, float fontSize,
                     engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);
/// A rounded box element.
engine::UIImage& box(engine::GameObject& parent, std::string name, engine::RectTransform::Anchor anchor,
                     engine::Vec2 position, engine::Vec2 size, engine::Color colour, float cornerRadius = 8);
/// A planet disc in the world with a soft glow.
engine::GameObject& planet(engine::Scene& scene, std::string name, engine::Color colour, engine::Vec2 at,
                           float radius = 0.45f);

}  // namespace MenuArt
