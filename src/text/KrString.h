// Localized interface texts: every text on screen is looked up by key in the
// current language, which is chosen at the first lookup from the saved setting
// (else the system language), and each language has its font, line spacing and
// size factor.
//
// The first lookup or font request sets everything up; ChangeLanguage sets it up
// again. A key without a text shows "missing key " and the key, with one warning
// per key. Texts already on screen follow a change of language when they carry a
// LanguageText (every text of a scene file does); others keep what they were given
// until their scene is loaded again. Main thread only.
#pragma once

#include "platform/render/font.h"
#include "text/StringTable.h"
#include "text/SystemLanguage.h"

#include <array>
#include <string>
#include <string_view>

namespace engine {
class UIText;
class TextMesh;
}  // namespace engine

/// A language's font and how its texts are set.
struct FontData {
    engine::Font font;
    float lineSpacing = 1;
    float fontScale = 1;
};

class KrString {
public:
    /// The languages offered to the player, in the order the settings list them.
    static constexpr std::array<SystemLanguage, 7> AvailableLanguages{
        SystemLanguage::English,           SystemLanguage::Spanish,            SystemLanguage::Korean,
        SystemLanguage::ChineseSimplified, SystemLanguage::ChineseTraditional, SystemLanguage::Portuguese,
        SystemLanguage::Japanese};
    static constexpr SystemLanguage FallbackLanguage = SystemLanguage::English;
    /// Tried first (key + suffix) on a phone build; on the desktop only with KrC.forceMobile.
    static constexpr std::string_view MobileKeySuffix = ".mobile";
    // Per-language files and edition suffixes; no lookup uses them.
    static constexpr std::string_view StringsFolder = "Strings/";
    static constexpr std::string_view StringsFilePrefix = "KrStrings_";
    static constexpr std::string_view BoothButtonKeySuffix = ".boothButton";
    static constexpr std::string_view ZovaveruKeySuffix = ".zovaveru";
    static constexpr std::string_view NintendoSwitchKeySuffix = ".nx";

    /// The current language (English before set-up).
    static SystemLanguage language() { return language_; }
    static bool initialized() { return initialized_; }
    /// Counts the changes of language and of the table: a text that saw another value
    /// is out of date (LanguageText).
    static int textsVersion() { return textsVersion_; }
    /// The current language's font data (sets up first).
    static const FontData& fontData();

    /// Chooses the language and selects its column; nothing once set up.
    static void Setup();
    /// The key's text, or "missing key " + key.
    static std::string Get(std::string_view key);
    /// The key's text with exists = true, or "" with exists = false.
    static std::string GetWithCheck(std::string_view key, bool& exists);
    /// The key's text in another offered language (the settings list names each
    /// language in itself); the key when that language lacks it.
    static std::string GetIn(std::string_view key, SystemLanguage language);
    /// Gives a UI text the language's font, then the text of `key`.
    static void SetKrString(engine::UIText& text, std::string_view key);
    /// Gives a UI text the language's font: size × fontScale (rounded), line spacing ×
    /// lineSpacing. A text that already has the font is left as it is.
    static void SetLocalizedFont(engine::UIText& text);
    /// The same for a text in the world: its size × fontScale.
    static void SetLocalizedFont(engine::TextMesh& text);
    static FontData GetFontDataForLanguage(SystemLanguage language);
    /// Stores the language, logs "changed language to: NAME" and sets up again.
    static void ChangeLanguage(SystemLanguage language);
    static void print(std::string_view message);
    /// "" for English, else "_" + the language's name.
    static std::string languageSuffix();
    /// Get("enum." + typeName + "." + valueName).
    static std::string GetEnumValue(std::string_view typeName, std::string_view valueName);
    /// Reads the string table again (from disk: there is no online copy) and reselects
    /// the current language.
    static void DownloadStringsFromWeb();

    // --- Character tests (code points)
    static bool IsCharacterChinese(char32_t c) { return c > 19967; }
    static bool StringHasChineseCharacters(std::string_view s);
    static bool StringHasJapaneseCharacters(std::string_view s);
    static bool StringHasKoreanCharacters(std::string_view s);
    static bool CharIsCJKPunctuation(char32_t c);
    /// The font of the script the text is written in (Korean, then Japanese, then Chinese, else Latin).
    static engine::Font GetAppropiateFontForString(std::string_view s);
    /// Puts a space between neighbours when either is Chinese and the second is not
    /// CJK punctuation (never next to white space already there).
    static std::string AddSpacesToChineseString(std::string_view s);

    /// Back to the state before set-up (tests).
    static void reset();

private:
    static StringTable& table();
    static inline SystemLanguage language_ = SystemLanguage::English;
    static inline bool initialized_ = false;
    static inline FontData fontData_{};
    static inline int textsVersion_ = 0;
};
