/*
 * Keeps the language name in the preference store and falls back to the system's locale while none
 * is stored. Get does not store that fallback, so it follows the system setting until Set is
 * called.
 */
#include "text/LanguagePreference.h"

#include "platform/prefs.h"

#include <SDL.h>

#include <cctype>

namespace {
engine::Preferences& store() { return engine::Preferences::instance(); }
}  // namespace

bool LanguagePreference::IsStored() { return store().hasKey(key); }

std::string LanguagePreference::Get() {
    if (store().hasKey(key)) return store().getString(key);
    return SystemLanguageName();
}

void LanguagePreference::Set(std::string_view name) { store().setString(key, name); }

std::string LanguagePreference::SystemLanguageName() {
    struct Entry {
        const char* code;
        const char* name;
    };
    // Language codes of the preferred locale and the enumerator names they store as.
    static const Entry table[] = {
        {"en", "English"}, {"es", "Spanish"}, {"ko", "Korean"}, {"pt", "Portuguese"}, {"ja", "Japanese"},
        {"fr", "French"},  {"de", "German"},  {"it", "Italian"}, {"ru", "Russian"},   {"nl", "Dutch"},
        {"pl", "Polish"},  {"sv", "Swedish"}, {"tr", "Turkish"}, {"uk", "Ukrainian"}, {"vi", "Vietnamese"},
    };
    // SDL lists the locales in order of preference, so the first entry decides. The array is one
    // allocation, released by the single SDL_free below, which accepts null.
    SDL_Locale* locales = SDL_GetPreferredLocales();
    // English remains when SDL reports no locale; a reported language that the table lacks gives
    // "Unknown" instead.
    std::string result = "English";
    if (locales && locales[0].language) {
        std::string lang = locales[0].language;
        std::string country = locales[0].country ? locales[0].country : "";
        for (char& c : lang) c = char(std::tolower(static_cast<unsigned char>(c)));
        // "zh" with country "TW" gives ChineseTraditional; "zh" without a country gives
        // ChineseSimplified.
        if (lang == "zh") {
            // Traditional script where it is the written standard.
            result = (country == "TW" || country == "HK" || country == "MO") ? "ChineseTraditional"
                                                                              : "ChineseSimplified";
        } else {
            result = "Unknown";
            for (const Entry& e : table)
                if (lang == e.code) result = e.name;
        }
    }
    SDL_free(locales);
    return result;
}
