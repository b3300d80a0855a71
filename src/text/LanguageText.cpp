#include "text/LanguageText.h"

#include "platform/render/text_mesh.h"
#include "platform/render/ui_graphics.h"
#include "text/KrString.h"

#include <cmath>

LanguageText& LanguageText::on(engine::GameObject& object) {
    if (auto* t = object.getComponent<LanguageText>()) return *t;
    return object.addComponent<LanguageText>();
}

void LanguageText::setKey(std::string key, Format format) {
    key_ = std::move(key);
    format_ = std::move(format);
    keyShown_ = false;  // the new key's text goes on whatever is shown
    apply();
}

void LanguageText::apply() {
    version_ = KrString::textsVersion();
    const FontData& fd = KrString::fontData();
    std::string text;
    bool haveText = false;
    if (!key_.empty()) {
        text = KrString::GetWithCheck(key_, haveText);
        if (haveText && format_) text = format_(std::move(text));
    }
    // The language's size factor is for its table's texts; a text shown as written
    // (a name, a number) keeps the size it was made with. Sizes and spacing are
    // scaled from what the last change set, so a size the scene or a component chose
    // survives any number of changes.
    const float targetScale = haveText ? fd.fontScale : 1.f;
    const float scale = targetScale / appliedScale_;
    const float spacing = fd.lineSpacing / appliedSpacing_;
    bool wrote = false;
    auto put = [&](std::string& shown) {
        if (!haveText) return;
        if (keyShown_ && shown != shown_) return;  // changed at run time by someone else
        shown = text;
        wrote = true;
    };
    if (auto* mesh = gameObject().getComponent<engine::TextMesh>()) {
        mesh->font = fd.font;
        mesh->size *= scale;
        mesh->lineSpacing *= spacing;
        put(mesh->text);
    }
    if (auto* ui = gameObject().getComponent<engine::UIText>()) {
        ui->font = fd.font;
        // UI sizes are whole canvas units.
        ui->fontSize = std::max(1.f, std::round(ui->fontSize * scale));
        ui->lineSpacing *= spacing;
        put(ui->text);
    }
    appliedScale_ = targetScale;
    appliedSpacing_ = fd.lineSpacing;
    if (wrote) {
        shown_ = std::move(text);
        keyShown_ = true;
    }
}

void LanguageText::lateUpdate() {
    if (version_ != KrString::textsVersion()) apply();
}
