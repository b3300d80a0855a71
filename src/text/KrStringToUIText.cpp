/*
 * Looks up the key's text when the object starts, writes it to the UI text or, if there is none,
 * the world text, then passes that component to the matching Apply. Apply multiplies the size
 * already there, so calling it again on the same text scales it again.
 */
#include "text/KrStringToUIText.h"

#include "platform/log.h"
#include "platform/render/text_mesh.h"
#include "platform/render/ui_graphics.h"
#include "text/KrString.h"

#include <cmath>

void KrStringToUIText::start() {
    if (auto* ui = gameObject().getComponent<engine::UIText>()) {
        if (!key.empty()) ui->text = KrString::Get(key);
        Apply(*ui, changeFontForLanguage, false, cjkScale);
    } else if (auto* mesh = gameObject().getComponent<engine::TextMesh>()) {
        if (!key.empty()) mesh->text = KrString::Get(key);
        Apply(*mesh, changeFontForLanguage, false, cjkScale, gameObject().name);
    } else {
        engine::log::errorf("KrStringToUIText: the object \"{}\" has no text to show the key \"{}\"",
                            gameObject().name, key);
    }
}

void KrStringToUIText::Apply(engine::UIText& text, bool changeFontForLanguage, bool, float scale) {
    if (!changeFontForLanguage) return;
    const FontData& fd = KrString::fontData();
    // cjkScale is 0 unless set, and multiplying by that would leave a text of size zero.
    if (scale == 0) scale = 1;
    text.font = fd.font;
    text.lineSpacing = fd.lineSpacing;
    // A size of 24 at scale 1.2 is 28.8 and becomes 29.
    text.fontSize = std::round(scale * text.fontSize);
}

void KrStringToUIText::Apply(engine::TextMesh& text, bool changeFontForLanguage, bool, float scale,
                             const std::string& objectName) {
    if (!changeFontForLanguage) {
        KrString::print("change font for language is false!: " + objectName);
        return;
    }
    const FontData& fd = KrString::fontData();
    if (scale == 0) scale = 1;
    text.font = fd.font;
    text.lineSpacing = fd.lineSpacing;
    text.size = scale * text.size;
}
