// Keeps the texts of its object (a world text, a UI text, or both) in the current
// language's font and line spacing, and a keyed text in the current language at the
// language's size factor: from the object's first frame, and again whenever the
// language or the string table changes while the scene is open.
//
// Every text a scene file draws carries one, and components that show a string key
// at run time hand the key to it, so a change of language finds them.
#pragma once

#include "platform/object.h"

#include <functional>
#include <string>

namespace engine {
class GameObject;
}

class LanguageText : public engine::Cloneable<LanguageText> {
public:
    /// Turns a looked-up text into what is shown (rich-text cues, say).
    using Format = std::function<std::string(std::string)>;

    /// The object's LanguageText, added when it has none.
    static LanguageText& on(engine::GameObject& object);

    /// Shows `key`'s text (formatted) from now on, in every language. A key the table
    /// lacks leaves the text as it is; an empty key only keeps the font.
    void setKey(std::string key, Format format = {});
    const std::string& key() const { return key_; }

    /// Puts the language's font and the key's text on the object's texts now. A text
    /// changed by someone else since the key last put it is left as they made it.
    void apply();

    void start() override { apply(); }
    void lateUpdate() override;

private:
    std::string key_;
    Format format_;
    std::string shown_;    ///< what the key put there last
    bool keyShown_ = false;
    float appliedScale_ = 1, appliedSpacing_ = 1;
    int version_ = -1;
};
