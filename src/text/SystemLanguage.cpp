/*
 * Converts between language enumerators and their names through one table, read by index in one
 * direction and searched in the other. Table order and enumerator values must therefore stay in
 * step.
 */
#include "text/SystemLanguage.h"

#include <array>

namespace {
// Indexed by the enumerator's value.
constexpr std::array<std::string_view, 43> kNames{
    "Afrikaans", "Arabic",     "Basque",        "Belarusian", "Bulgarian",  "Catalan",
    "Chinese",   "Czech",      "Danish",        "Dutch",      "English",    "Estonian",
    "Faroese",   "Finnish",    "French",        "German",     "Greek",      "Hebrew",
    "Hungarian", "Icelandic",  "Indonesian",    "Italian",    "Japanese",   "Korean",
    "Latvian",   "Lithuanian", "Norwegian",     "Polish",     "Portuguese", "Romanian",
    "Russian",   "SerboCroatian", "Slovak",     "Slovenian",  "Spanish",    "Swedish",
    "Thai",      "Turkish",    "Ukrainian",     "Vietnamese", "ChineseSimplified",
    "ChineseTraditional", "Unknown"};
}  // namespace

std::string_view SystemLanguageName(SystemLanguage language) {
    // A value past the end gives the last name, "Unknown".
    const auto i = static_cast<size_t>(language);
    return i < kNames.size() ? kNames[i] : kNames.back();
}

// The match is exact, so "korean" gives nothing, while "Unknown" is an entry and gives its
// enumerator, not nullopt.
std::optional<SystemLanguage> SystemLanguageFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<SystemLanguage>(i);
    return std::nullopt;
}
