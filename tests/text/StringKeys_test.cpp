// The string table the game ships: every key the code looks up has a real text in
// every offered language, and the table itself reads without a problem.
#include "base/GameConstants.h"
#include "platform/log.h"
#include "progress/PauseMenu.h"
#include "text/KrString.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kRepo = fs::path(VORLO_CONTENT_DIR).parent_path();

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Key literals handed to a lookup, with the file that uses them.
std::map<std::string, std::string> keysUsedByTheCode() {
    // A string literal that is the whole key given to a lookup (SetKrString's is its
    // second argument), a key set on a KrStringToUIText, and the label keys of the
    // editor's property file. Keys composed at run time are listed in composedKeys().
    const std::regex call(
        R"((?:KrString::(?:Get|GetWithCheck)|PlayEffects::Text|ctx\.text)\(\s*"([^"]+)\"\s*[,)]|)"
        R"(KrString::SetKrString\([^;"]*,\s*"([^"]+)\"\s*\)|)"
        R"(\.key\s*=\s*"([^"]+)\"\s*;)");
    std::map<std::string, std::string> keys;
    for (const auto& entry : fs::recursive_directory_iterator(kRepo / "src")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string text = readFile(entry.path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it)
            for (int g = 1; g <= 3; ++g)
                if ((*it)[g].matched) keys.emplace((*it)[g].str(), entry.path().lexically_relative(kRepo).string());
    }
    const std::regex jsonKey(R"re("key"\s*:\s*"([^"]+)")re");
    const std::string props = readFile(kRepo / "content" / "LevelEditorProperties.json");
    for (auto it = std::sregex_iterator(props.begin(), props.end(), jsonKey); it != std::sregex_iterator(); ++it)
        keys.emplace((*it)[1].str(), "content/LevelEditorProperties.json");
    return keys;
}

// Keys composed at run time from a name or a number.
std::map<std::string, std::string> composedKeys() {
    std::map<std::string, std::string> keys;
    for (std::string_view level : GCNS::levelScenes) keys.emplace(std::string(level) + ".title", "level titles");
    for (int w = 1; w <= GCNS::numOfWorlds; ++w) keys.emplace("world" + std::to_string(w) + ".description", "worlds");
    for (int m = 0; m <= int(HitMargin::TooLate); ++m)
        keys.emplace("HitMargin." + std::string(HitMarginName(HitMargin(m))), "judgments");
    // The settings list is data: its rows name their label and info keys.
    for (const SettingsEntry& row : PauseMenu::SettingsList()) {
        keys.emplace(row.label, "pause menu entries");
        if (row.info) keys.emplace(row.info, "pause menu entries");
    }
    for (const char* failure : {"ErrorFileNotFound", "ErrorLoadingMP3", "ErrorLoadingOggVorbis", "ErrorFormatNotSupported"})
        keys.emplace(std::string("songLoad.") + failure, "song load failures");
    return keys;
}

StringTable shippedTable() {
    StringTable t;
    t.load(StringTable::documentPath());
    return t;
}

TEST(ShippedStrings, TheTableReadsWithoutAProblem) {
    engine::log::Capture log;
    StringTable t = shippedTable();
    EXPECT_TRUE(t.hasDocument());
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 0);
    for (const auto& [level, message] : log.messages()) ADD_FAILURE() << message;
}

TEST(ShippedStrings, EveryKeyTheCodeUsesHasATextInEveryLanguage) {
    std::map<std::string, std::string> keys = keysUsedByTheCode();
    ASSERT_TRUE(keys.count("splash.pressAnyKey")) << "the scan finds the keys of the splash";
    ASSERT_TRUE(keys.count("editor.settings.bpm")) << "the scan reads the editor's property labels";
    keys.merge(composedKeys());

    StringTable t = shippedTable();
    for (const auto& [key, where] : keys)
        for (SystemLanguage language : KrString::AvailableLanguages) {
            auto code = StringTable::CodeFromName(SystemLanguageName(language));
            ASSERT_TRUE(code);
            t.selectLanguage(*code);
            EXPECT_TRUE(t.has(key) && t.text(key) != " ")
                << "\"" << key << "\" (" << where << ") has no text in " << SystemLanguageName(language);
        }
}

TEST(ShippedStrings, OtherLanguagesAreTranslatedNotCopied) {
    // Cells that may read as in English: the word is the same in that language.
    const std::map<std::string, std::set<std::string>> sameWord{
        {"editor.settings.bpm", {"Korean", "ChineseSimplified", "ChineseTraditional", "Spanish", "Portuguese", "Japanese"}},
        {"levelSelect.mode.normal", {"Spanish", "Portuguese"}},
        {"editor.settings.volume", {"Portuguese"}},
        {"pauseMenu.settings.volume", {"Portuguese"}},
        {"status.failHint.menu", {"Portuguese"}},
        {"pauseMenu.discord", {"Korean", "ChineseSimplified", "ChineseTraditional", "Spanish", "Portuguese", "Japanese"}},
        {"pauseMenu.qq", {"Korean", "ChineseSimplified", "ChineseTraditional", "Spanish", "Portuguese", "Japanese"}},
        {"4-X.title", {"Spanish", "Portuguese"}},
        {"5-4.title", {"Spanish", "Portuguese"}},
        {"6-X.title", {"Spanish", "Portuguese"}},
        {"editor.dialog.ok", {"Portuguese", "Japanese"}},
        {"editor.beatsPerMinute", {"Spanish"}},
        {"editor.unit.bpm", {"Korean", "ChineseSimplified", "ChineseTraditional", "Portuguese", "Japanese"}},
        {"editor.unit.ms", {"Korean", "Spanish", "Portuguese"}},
        {"editor.unit.percent", {"Korean", "ChineseSimplified", "ChineseTraditional", "Spanish", "Portuguese", "Japanese"}},
    };
    StringTable t = shippedTable();
    for (const std::string& key : t.keys()) {
        const std::string english = t.textIn(key, StringTable::Code::English);
        for (SystemLanguage language : KrString::AvailableLanguages) {
            if (language == SystemLanguage::English) continue;
            const std::string name(SystemLanguageName(language));
            const std::string text = t.textIn(key, *StringTable::CodeFromName(name));
            auto allowed = sameWord.find(key);
            if (allowed != sameWord.end() && allowed->second.count(name)) continue;
            EXPECT_NE(text, english) << "\"" << key << "\" in " << name << " is the English text";
        }
    }
}

TEST(ShippedStrings, PlaceholdersSurviveTranslation) {
    // Callers replace these; a translation that drops or renames one breaks the text.
    // "[name]" but not the "[[" "]]" of a highlighted span.
    const std::regex placeholder(R"((?:^|[^\[])(\[[A-Za-z]+\])(?!\]))");
    StringTable t = shippedTable();
    for (const std::string& key : t.keys()) {
        auto holes = [&](StringTable::Code code) {
            std::multiset<std::string> out;
            const std::string text = t.textIn(key, code);
            for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it)
                out.insert((*it)[1].str());
            return out;
        };
        const auto english = holes(StringTable::Code::English);
        for (SystemLanguage language : KrString::AvailableLanguages) {
            auto code = *StringTable::CodeFromName(SystemLanguageName(language));
            EXPECT_EQ(holes(code), english) << "\"" << key << "\" in " << SystemLanguageName(language);
        }
    }
}

}  // namespace
