// The string table: one table of keys with one column per language, read from a
// CSV file that we write ("Translations", content/strings/Translations.csv).
//
// Layout: the first row names the columns; below it, the key stands in the first
// column and each language's text in column code + 1 (English 0, Korean 1,
// ChineseSimplified 2, ChineseTraditional 3, Spanish 4, Portuguese 5, Japanese 6,
// French 7). Keys and texts are trimmed of surrounding white space; an empty cell
// reads as a single space. Broken rows are reported with their line and left out;
// a row with more cells than the header is broken too (an unquoted comma would shift
// every language after it), a shorter one has empty cells at its end. A repeated key
// keeps its first row. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class StringTable {
public:
    /// Column codes of the table (column = code + 1).
    enum class Code { English = 0, Korean = 1, ChineseSimplified = 2, ChineseTraditional = 3, Spanish = 4,
                      Portuguese = 5, Japanese = 6, French = 7 };
    static constexpr int kCodeCount = 8;
    static constexpr std::string_view kSection = "Translations";

    /// The code named like `name` ("Korean" …); nothing for a name without a column.
    static std::optional<Code> CodeFromName(std::string_view name);
    static std::string_view CodeName(Code code);

    /// Reads the table from `path`. Without a readable file the table is empty, logs
    /// "Localization: No Localization doc found, open localization settings." and
    /// returns false.
    bool load(const std::string& path);
    /// Reads the table from text (`name` is used in messages). Replaces the table.
    void loadText(std::string_view text, std::string_view name);
    /// Reads the file last loaded again (the table has no online copy) and reselects
    /// the selected language. Returns whether the file was read.
    bool refetch();

    /// Whether a table was read.
    bool hasDocument() const { return hasDocument_; }
    /// Makes `code` the language that has() and text() answer for.
    void selectLanguage(Code code) { selected_ = code; }
    Code selectedLanguage() const { return selected_; }

    /// The key has a text in the selected language.
    bool has(std::string_view key) const;
    /// The key's text in the selected language; empty when has() is false.
    const std::string& text(std::string_view key) const;
    /// The key's text in another language, or the key itself when absent there.
    std::string textIn(std::string_view key, Code code) const;

    /// Keys in table order.
    const std::vector<std::string>& keys() const { return keys_; }
    const std::string& path() const { return path_; }

    /// The table of the game, read from documentPath() on first use.
    static StringTable& shared();
    /// content/strings/Translations.csv unless `overridePath` is set.
    static std::string documentPath();
    static inline std::string overridePath;
    /// Forgets the shared table so the next use reads the file again (tests).
    static void resetShared();

private:
    const std::string* cell(std::string_view key, Code code) const;

    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, size_t, Hash, std::equal_to<>> rowOf_;
    std::vector<std::string> keys_;
    std::vector<std::vector<std::string>> texts_;  ///< per row: one text per column code
    std::vector<bool> hasColumn_ = std::vector<bool>(kCodeCount, false);
    Code selected_ = Code::English;
    bool hasDocument_ = false;
    std::string path_;
};
