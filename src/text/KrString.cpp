/*
 * Looks up localized texts and picks the fonts that go with the current language. Setup runs
 * lazily from the lookups: it turns the saved preference into language_, selects that language in
 * the shared string table and caches its font data. ChangeLanguage and reset clear initialized_ so
 * that it runs again; these two and DownloadStringsFromWeb raise textsVersion_ as their last step.
 * Other functions classify characters to choose a font for a string or to insert spaces.
 */
#include "text/KrString.h"

#include "base/KrConstants.h"
#include "platform/log.h"
#include "platform/render/text_mesh.h"
#include "platform/render/ui_graphics.h"
#include "platform/render/utf8.h"
#include "text/LanguagePreference.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

// Keys already reported missing: one warning per key for the whole run.
std::unordered_set<std::string>& reportedMissing() {
    static std::unordered_set<std::string> keys;
    return keys;
}

bool isOffered(SystemLanguage l) {
    return std::find(KrString::AvailableLanguages.begin(), KrString::AvailableLanguages.end(), l) !=
           KrString::AvailableLanguages.end();
}

// Relies on next moving pos past the character it returns. It stops at the first match, and empty
// text gives false.
template <class Pred> bool anyCodePoint(std::string_view s, Pred pred) {
    size_t pos = 0;
    while (pos < s.size())
        if (pred(engine::utf8::next(s, pos))) return true;
    return false;
}

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x3000; }

}  // namespace

StringTable& KrString::table() { return StringTable::shared(); }

void KrString::Setup() {
    if (initialized_) return;
    const std::string stored = LanguagePreference::Get();
    SystemLanguage chosen = FallbackLanguage;
    // Plain "Chinese" is mapped before the general lookup and skips the isOffered test.
    if (stored == "Chinese") {
        chosen = SystemLanguage::ChineseSimplified;
    } else if (auto l = SystemLanguageFromName(stored); l && isOffered(*l)) {
        chosen = *l;
    } else if (LanguagePreference::IsStored()) {
        // A setting saved by another build, or edited by hand: play on in English.
        engine::log::warningf("The saved language \"{}\" is not offered; using English", stored);
    }
    language_ = chosen;
    // The table must follow language_, or fonts and texts would disagree. A language without a
    // table code gets the English texts.
    table().selectLanguage(StringTable::CodeFromName(SystemLanguageName(chosen)).value_or(StringTable::Code::English));
    initialized_ = true;
    fontData_ = GetFontDataForLanguage(language_);
}

const FontData& KrString::fontData() {
    Setup();
    return fontData_;
}

// exists tells a missing key from one whose text is empty. With forceMobile, the key plus
// MobileKeySuffix is tried first, then the plain key.
std::string KrString::GetWithCheck(std::string_view key, bool& exists) {
    Setup();
    exists = false;
    const StringTable& t = table();
    if (KrC::forceMobile()) {
        std::string mobileKey = std::string(key) + std::string(MobileKeySuffix);
        if (t.has(mobileKey)) {
            exists = true;
            return t.text(mobileKey);
        }
    }
    if (t.has(key)) {
        exists = true;
        return t.text(key);
    }
    return {};
}

std::string KrString::Get(std::string_view key) {
    bool exists = false;
    std::string text = GetWithCheck(key, exists);
    if (exists) return text;
    // The set ignores the language, so a key already reported stays quiet after ChangeLanguage.
    if (reportedMissing().insert(std::string(key)).second)
        engine::log::warningf("The string table has no text for \"{}\" in {}", key, SystemLanguageName(language_));
    return "missing key " + std::string(key);
}

// Asks the table directly: no mobile variant is tried, and no "missing key" text is substituted
// here.
std::string KrString::GetIn(std::string_view key, SystemLanguage language) {
    Setup();
    auto code = StringTable::CodeFromName(SystemLanguageName(language));
    return table().textIn(key, code.value_or(StringTable::Code::English));
}

void KrString::SetKrString(engine::UIText& text, std::string_view key) {
    SetLocalizedFont(text);
    text.text = Get(key);
}

void KrString::SetLocalizedFont(engine::UIText& text) {
    const FontData& fd = fontData();
    // The scaling multiplies the present size, so applying it twice would compound: with a
    // fontScale of 0.75, 20 becomes 15, then 11. A matching font marks the text as already done.
    if (text.font == fd.font) return;
    text.fontSize = std::round(text.fontSize * fd.fontScale);
    text.lineSpacing *= fd.lineSpacing;
    text.font = fd.font;
}

void KrString::SetLocalizedFont(engine::TextMesh& text) {
    const FontData& fd = fontData();
    if (text.font == fd.font) return;
    text.size *= fd.fontScale;
    text.lineSpacing *= fd.lineSpacing;
    text.font = fd.font;
}

FontData KrString::GetFontDataForLanguage(SystemLanguage language) {
    const KrConstants& c = KrConstants::data();
    switch (language) {
        case SystemLanguage::Chinese:
        case SystemLanguage::ChineseSimplified: return {engine::Font::family(c.chineseSimplifiedFont), 1.0f, 0.82f};
        case SystemLanguage::ChineseTraditional: return {engine::Font::family(c.chineseTraditionalFont), 1.0f, 0.82f};
        case SystemLanguage::Japanese: return {engine::Font::family(c.japaneseFont), 1.0f, 0.65f};
        case SystemLanguage::Korean: return {engine::Font::family(c.koreanFont), 0.75f, 1.1f};
        default: return {engine::Font::family(c.latinFont), 1.0f, 1.0f};
    }
}

void KrString::ChangeLanguage(SystemLanguage language) {
    KrConstants::data().forceLanguage = false;
    LanguagePreference::Set(SystemLanguageName(language));
    print("changed language to: " + std::string(SystemLanguageName(language)));
    // Setup returns at once while initialized_ is set. The preference is saved above because Setup
    // reads it back to choose the language.
    initialized_ = false;
    Setup();
    ++textsVersion_;
}

void KrString::print(std::string_view message) { engine::log::info(message); }

std::string KrString::languageSuffix() {
    Setup();
    if (language_ == SystemLanguage::English) return {};
    return "_" + std::string(SystemLanguageName(language_));
}

// "Rank" and "S" look up the key "enum.Rank.S"; an absent one gives Get's "missing key" text.
std::string KrString::GetEnumValue(std::string_view typeName, std::string_view valueName) {
    return Get("enum." + std::string(typeName) + "." + std::string(valueName));
}

void KrString::DownloadStringsFromWeb() {
    print("download strings from web");
    Setup();
    if (table().refetch())
        print("The string table has no online copy: read it again from " + table().path());
    // Reselect the current language in the table just read.
    table().selectLanguage(StringTable::CodeFromName(SystemLanguageName(language_)).value_or(StringTable::Code::English));
    // The table may have changed, so keys reported earlier may be reported again.
    reportedMissing().clear();
    ++textsVersion_;
}

bool KrString::StringHasChineseCharacters(std::string_view s) { return anyCodePoint(s, IsCharacterChinese); }

bool KrString::StringHasJapaneseCharacters(std::string_view s) {
    // The range covers hiragana and katakana; a Japanese text written only in kanji does not
    // match.
    return anyCodePoint(s, [](char32_t c) { return c >= 0x3040 && c <= 0x30FF; });
}

bool KrString::StringHasKoreanCharacters(std::string_view s) {
    return anyCodePoint(s, [](char32_t c) { return (c >= 0x3132 && c <= 0x318D) || (c >= 0xAC01 && c <= 0xE8CA); });
}

bool KrString::CharIsCJKPunctuation(char32_t c) {
    switch (c) {
        case 0xFF0C:  // ，
        case 0xFF01:  // ！
        case 0xFF1F:  // ？
        case 0xFF1B:  // ；
        case 0xFF1A:  // ：
        case 0xFF08:  // （
        case 0xFF09:  // ）
        case 0xFF3B:  // ［
        case 0xFF3D:  // ］
        case 0x3010:  // 【
        case 0x3011:  // 】
        case 0x3002:  // 。
            return true;
        default: return false;
    }
}

engine::Font KrString::GetAppropiateFontForString(std::string_view s) {
    const KrConstants& c = KrConstants::data();
    // Order matters: Japanese text usually mixes kana with Chinese characters, so kana must be
    // tested first. Text matching none of the three gets the Latin font.
    if (StringHasKoreanCharacters(s)) return engine::Font::family(c.koreanFont);
    if (StringHasJapaneseCharacters(s)) return engine::Font::family(c.japaneseFont);
    if (StringHasChineseCharacters(s)) return engine::Font::family(c.chineseSimplifiedFont);
    return engine::Font::family(c.latinFont);
}

std::string KrString::AddSpacesToChineseString(std::string_view s) {
    std::u32string cps = engine::utf8::decode(s);
    std::string out;
    out.reserve(s.size() * 2);
    for (size_t i = 0; i < cps.size(); ++i) {
        engine::utf8::append(out, cps[i]);
        // No space goes after the last character, and cps[i + 1] below would be out of range.
        if (i + 1 == cps.size()) break;
        const char32_t a = cps[i], b = cps[i + 1];
        // Punctuation is tested only in the next character, which keeps it attached to what
        // precedes it: "中文。" becomes "中 文。". The isSpace tests avoid doubling a space already
        // there.
        if ((IsCharacterChinese(a) || IsCharacterChinese(b)) && !CharIsCJKPunctuation(b) && !isSpace(a) && !isSpace(b))
            out += ' ';
    }
    return out;
}

void KrString::reset() {
    language_ = SystemLanguage::English;
    initialized_ = false;
    fontData_ = FontData{};
    reportedMissing().clear();
    // Raised rather than zeroed, so a version remembered from before the reset still differs.
    ++textsVersion_;
}
