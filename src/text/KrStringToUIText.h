// Puts a localized text and the language's font on the UI text or world text of its
// object when the object starts.
#pragma once

#include "platform/object.h"

#include <string>

namespace engine {
class UIText;
class TextMesh;
}  // namespace engine

class KrStringToUIText : public engine::Cloneable<KrStringToUIText> {
public:
    /// The text's key; empty keeps the text and only sets the font.
    std::string key;
    /// Size factor applied in every language; 0 counts as 1.
    float cjkScale = 0;
    bool enlargeForMobile = false;  ///< kept for scene data; has no effect
    bool changeFontForLanguage = true;

    void start() override;

    /// Language font and line spacing (set, not multiplied) and size × scale, rounded to
    /// whole units, when `changeFontForLanguage`.
    static void Apply(engine::UIText& text, bool changeFontForLanguage, bool enlargeForMobile, float scale);
    /// The same for a world text; its size is in world units, so it is scaled but not rounded.
    static void Apply(engine::TextMesh& text, bool changeFontForLanguage, bool enlargeForMobile, float scale,
                      const std::string& objectName);
};
