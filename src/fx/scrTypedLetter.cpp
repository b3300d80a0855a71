#include "fx/scrTypedLetter.h"

#include "fx/DrawOrder.h"
#include "platform/ease.h"
#include "platform/render/text_mesh.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "text/KrString.h"

scrTypedLetter& scrTypedLetter::Spawn(engine::Scene& scene, engine::Vec2 position, float rotation,
                                      const std::string& letters) {
    engine::GameObject& o = scene.createObject("TypedLetter");
    o.setPosition(position);
    o.setRotation(rotation);
    auto& t = o.addComponent<engine::TextMesh>();
    t.text = letters;
    t.font = KrString::fontData().font;  // other scripts fall back per character
    t.size = Size;
    t.bold = true;
    // Dark on the lit tile, with a light rim for tiles of any colour.
    t.color = engine::Color::hex(0x161830);
    t.outlineWidth = 0.03f;
    t.outlineColor = engine::Color::white().withAlpha(0.85f);
    t.richText = false;  // typed text is shown as typed
    // Over the tiles, under the planets.
    t.setOrderInLayer(DrawOrder::TypedLetter);
    auto& letter = o.addComponent<scrTypedLetter>();
    letter.text = &t;
    o.localScale = {PopScale, PopScale};
    return letter;
}

void scrTypedLetter::update() {
    if (timer >= PopDuration) return;
    timer += float(engine::Time::deltaTime);
    const float k = engine::evaluate(engine::Ease::OutCubic, std::min(timer / PopDuration, 1.f));
    const float s = PopScale + (1 - PopScale) * k;
    gameObject().localScale = {s, s};
}
