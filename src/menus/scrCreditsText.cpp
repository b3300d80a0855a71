/*
 * Turns a flat list of entry names into one rich text string and hands it to the object's TextMesh
 * at start. Position in the list decides the styling, so the lists must keep strict role and name
 * pairs. The column and onMobileMenu fields are read in start only, so they have to be set before
 * it runs.
 */
#include "menus/scrCreditsText.h"

#include "platform/render/text_mesh.h"
#include "text/KrString.h"

std::string scrCreditsText::Build(const std::vector<std::string>& entries) {
    const int roleSize = KrString::language() == SystemLanguage::Japanese ? 28 : 40;
    std::string out;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& e = entries[i];
        // For example, "project" is looked up as "credits.project", while "levelSelect.subtitle"
        // already has a dot and is used unchanged.
        const std::string text = e.empty() ? std::string()
                                 : e.find('.') != std::string::npos ? KrString::Get(e)
                                                                     : KrString::Get("credits." + e);
        // A role ends with one newline so its name sits directly below; a name ends with two,
        // leaving a blank line before the next pair.
        if (i % 2 == 0) out += "<color=#ffffffaa><size=" + std::to_string(roleSize) + ">" + text + "</size></color>\n";
        else out += text + "\n\n";
    }
    return out;
}

const std::vector<std::string>& scrCreditsText::column1() {
    static const std::vector<std::string> c{"programmingAndGameDesign", "project", "artAndVisualDesign", "project",
                                            "music", "project", "programming", "project",
                                            "additionalProgramming", "project"};
    return c;
}

const std::vector<std::string>& scrCreditsText::column2() {
    static const std::vector<std::string> c{"koreanTranslation", "project", "chineseTranslation", "project",
                                            "spanishTranslation", "project", "portugueseBRTranslation", "project",
                                            "japaneseTranslation", "project"};
    return c;
}

const std::vector<std::string>& scrCreditsText::column2MobileMenu() {
    static const std::vector<std::string> c = [] {
        std::vector<std::string> v = column2();
        // The empty entry takes the role's place at index 10, which puts the subtitle at index 11,
        // an odd position, so it is drawn at full size like a name.
        v.push_back("");
        v.push_back("levelSelect.subtitle");
        return v;
    }();
    return c;
}

void scrCreditsText::start() {
    auto* t = gameObject().getComponent<engine::TextMesh>();
    if (!t) t = &gameObject().addComponent<engine::TextMesh>();
    t->font = KrString::fontData().font;
    t->size = fontSize;
    t->anchor = engine::TextAnchor::UpperCenter;  // both columns start at one line
    t->text = Build(column == 1 ? column1() : onMobileMenu ? column2MobileMenu() : column2());
}
