// The player's language choice as the preference store keeps it: the enumerator's name
// under "language" (a stored format later builds keep reading). The string table owns
// the key; the settings code reads and writes it through here.
#pragma once

#include <string>
#include <string_view>

struct LanguagePreference {
    static constexpr std::string_view key = "language";

    /// The stored language name, or the system language's.
    static std::string Get();
    static void Set(std::string_view languageName);
    /// A language was stored (the player chose one).
    static bool IsStored();
    /// Name of the system's preferred interface language ("English", "Korean" …).
    static std::string SystemLanguageName();
};
