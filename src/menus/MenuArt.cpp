/*
 * Creates the objects that menu screens are made of and returns references, so callers can adjust
 * what the parameters do not cover. text() and box() both go through element(), which places a
 * child under its parent, and then add their own component. The camera, canvas and planet are
 * created directly in the scene.
 */
#include "menus/MenuArt.h"

#include "platform/render/camera.h"
#include "platform/render/shapes.h"
#include "platform/render/sprite.h"
#include "platform/render/ui_graphics.h"
#include "platform/scene.h"
#include "text/KrString.h"

namespace MenuArt {

engine::Camera& camera(engine::Scene& scene, engine::Color background, float depth, bool main) {
    engine::GameObject& o = scene.createObject(main ? "Main Camera" : "Camera");
    if (main) o.addTag("MainCamera");
    auto& cam = o.addComponent<engine::Camera>();
    cam.orthographicSize = 5;
    cam.backgroundColor = background;
    cam.depth = depth;
    return cam;
}

engine::GameObject& canvas(engine::Scene& scene, std::string name, int sortOrder, engine::GameObject* parent) {
    engine::GameObject& o = scene.createObject(std::move(name), parent);
    auto& c = o.addComponent<engine::Canvas>();
    c.sortOrder = sortOrder;
    // Positions and sizes passed to the helpers below are in units of this reference size.
    c.referenceResolution = {1280, 720};
    return o;
}

engine::GameObject& element(engine::GameObject& parent, std::string name, engine::RectTransform::Anchor anchor,
                            engine::Vec2 position, engine::Vec2 size) {
    // Created in the parent's own scene. The pivot is left alone, so a caller that wants to place
    // by a corner or by the centre sets it on the result.
    engine::GameObject& o = parent.scene().createObject(std::move(name), &parent);
    auto& rt = o.addComponent<engine::RectTransform>();
    rt.setAnchor(anchor);
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return o;
}

engine::UIText& text(engine::GameObject& parent, const std::string& value, engine::RectTransform::Anchor anchor,
                     engine::Vec2 position, engine::Vec2 size, float fontSize, engine::TextAnchor alignment) {
    engine::GameObject& o = element(parent, "Text", anchor, position, size);
    auto& t = o.addComponent<engine::UIText>(value);
    t.fontSize = fontSize;
    t.alignment = alignment;
    t.color = kText;
    // Keeps the text from catching pointer hits meant for what lies under it.
    t.raycastTarget = false;
    // Comes after fontSize, because the font step may scale the size for the language and a later
    // assignment would undo that.
    KrString::SetLocalizedFont(t);
    return t;
}

engine::UIImage& box(engine::GameObject& parent, std::string name, engine::RectTransform::Anchor anchor,
                     engine::Vec2 position, engine::Vec2 size, engine::Color colour, float cornerRadius) {
    engine::GameObject& o = element(parent, std::move(name), anchor, position, size);
    auto& img = o.addComponent<engine::UIImage>();
    img.color = colour;
    img.cornerRadius = cornerRadius;
    return img;
}

engine::GameObject& planet(engine::Scene& scene, std::string name, engine::Color colour, engine::Vec2 at, float radius) {
    engine::GameObject& o = scene.createObject(std::move(name));
    o.localPosition = at;
    // The glow is a child, so it follows the disc when that moves. Its sizes grow with the radius:
    // 0.45 gives 0.99 and 0.405.
    auto& glow = scene.createObject("Glow", &o).addComponent<engine::Sprite>(
        engine::Shape{engine::GlowShape{radius * 2.2f, radius * 0.9f, 2}});
    glow.color = colour.withAlpha(0.35f);
    glow.setOrderInLayer(0);
    auto& disc = o.addComponent<engine::Sprite>(engine::Shape{engine::CircleShape{radius}});
    disc.color = colour;
    // One above the glow's order, so the disc is drawn over it.
    disc.setOrderInLayer(1);
    return o;
}

}  // namespace MenuArt
