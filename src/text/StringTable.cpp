/*
 * Parses the CSV text into two parallel vectors, keys_ and texts_, with rowOf_ mapping each key to
 * its index in both. Lookups go through cell(), which returns null for a missing column or key;
 * has(), text() and textIn() turn that null into false, an empty string or the key itself. The
 * shared table is created and loaded on first use.
 */
#include "text/StringTable.h"
#include "base/DataFolders.h"

#include "platform/files.h"
#include "platform/log.h"
#include "text/CsvReader.h"

#include <array>
#include <memory>

namespace {

// The order must match the values of StringTable::Code, because a code is used directly as the
// index here and a found index is cast back to a code.
constexpr std::array<std::string_view, StringTable::kCodeCount> kCodeNames{
    "English", "Korean", "ChineseSimplified", "ChineseTraditional", "Spanish", "Portuguese", "Japanese", "French"};

std::string_view trim(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

std::unique_ptr<StringTable>& sharedSlot() {
    static std::unique_ptr<StringTable> table;
    return table;
}

}  // namespace

std::optional<StringTable::Code> StringTable::CodeFromName(std::string_view name) {
    for (size_t i = 0; i < kCodeNames.size(); ++i)
        if (kCodeNames[i] == name) return Code(i);
    return std::nullopt;
}

std::string_view StringTable::CodeName(Code code) { return kCodeNames[size_t(code)]; }

bool StringTable::load(const std::string& path) {
    path_ = path;
    std::optional<std::string> text = engine::files::readText(path);
    if (!text) {
        *this = StringTable{};
        path_ = path;
        engine::log::warning("Localization: No Localization doc found, open localization settings.");
        return false;
    }
    loadText(*text, path);
    return true;
}

void StringTable::loadText(std::string_view text, std::string_view name) {
    rowOf_.clear();
    keys_.clear();
    texts_.clear();
    // Columns are marked afresh on each load, so a new file with fewer columns does not keep the
    // old file's languages.
    hasColumn_.assign(kCodeCount, false);
    hasDocument_ = true;

    csv::Document doc = csv::parse(text);
    for (const csv::Problem& p : doc.problems) engine::log::warningf("{}:{}: {}", name, p.line, p.message);
    if (doc.rows.empty()) {
        engine::log::warningf("{}: the string table has no header row", name);
        return;
    }
    const csv::Row& header = doc.rows.front();
    const size_t columns = header.cells.size();
    // The header's first cell belongs to the keys, so four cells enable codes 0 to 2 and cell()
    // returns null for the rest. Position decides the language; a differing heading merely causes
    // a warning.
    for (size_t code = 0; code < size_t(kCodeCount) && code + 1 < columns; ++code) {
        hasColumn_[code] = true;
        if (trim(header.cells[code + 1]) != kCodeNames[code])
            engine::log::warningf("{}:{}: column {} is headed \"{}\"; it is read as {}", name, header.line, code + 2,
                                  trim(header.cells[code + 1]), kCodeNames[code]);
    }
    for (size_t r = 1; r < doc.rows.size(); ++r) {
        const csv::Row& row = doc.rows[r];
        if (row.cells.size() > columns) {
            engine::log::warningf("{}:{}: the row has {} cells but the header has {}; the row is left out", name,
                                  row.line, row.cells.size(), columns);
            continue;
        }
        std::string key(trim(row.cells.front()));
        if (key.empty()) continue;  // spacer rows between groups of keys
        if (rowOf_.count(key)) {
            engine::log::warningf("{}:{}: the key \"{}\" is repeated; its first row is kept", name, row.line, key);
            continue;
        }
        // Each row gets a slot for every code, even for columns the file lacks, so cell() can
        // index by code directly.
        std::vector<std::string> texts(kCodeCount);
        for (size_t code = 0; code < size_t(kCodeCount); ++code) {
            if (!hasColumn_[code]) continue;
            std::string_view cell = code + 1 < row.cells.size() ? trim(row.cells[code + 1]) : std::string_view{};
            // The single space keeps a blank cell distinct from the empty string that text()
            // returns for an absent key.
            texts[code] = cell.empty() ? std::string(" ") : std::string(cell);
        }
        // The size before the push is the index the new row will have. The key is copied into the
        // map first, because the next line moves it away.
        rowOf_.emplace(key, keys_.size());
        keys_.push_back(std::move(key));
        texts_.push_back(std::move(texts));
    }
}

bool StringTable::refetch() {
    if (path_.empty()) return false;
    // A load that fails resets the whole table, selection included, so the selection is saved here
    // and put back in either case.
    const Code selected = selected_;
    const bool ok = load(path_);
    selected_ = selected;
    return ok;
}

const std::string* StringTable::cell(std::string_view key, Code code) const {
    if (!hasColumn_[size_t(code)]) return nullptr;
    // The transparent hash and comparison let a string_view be looked up without building a
    // std::string.
    auto it = rowOf_.find(key);
    if (it == rowOf_.end()) return nullptr;
    // The pointer leads into texts_, so it must not be kept across a reload.
    return &texts_[it->second][size_t(code)];
}

bool StringTable::has(std::string_view key) const { return cell(key, selected_) != nullptr; }

const std::string& StringTable::text(std::string_view key) const {
    // Static, because the function returns a reference that has to outlive the call.
    static const std::string empty;
    const std::string* c = cell(key, selected_);
    return c ? *c : empty;
}

std::string StringTable::textIn(std::string_view key, Code code) const {
    const std::string* c = cell(key, code);
    return c ? *c : std::string(key);
}

StringTable& StringTable::shared() {
    auto& slot = sharedSlot();
    // The result of load() is not checked: after a failed read the empty table stays in the slot,
    // and later calls do not try the file again.
    if (!slot) {
        slot = std::make_unique<StringTable>();
        slot->load(documentPath());
    }
    return *slot;
}

std::string StringTable::documentPath() {
    // Read when the shared table is first loaded, so an override set later takes effect after
    // resetShared().
    if (!overridePath.empty()) return overridePath;
    return (DataFolders::content() / "strings" / (std::string(kSection) + ".csv")).string();
}

void StringTable::resetShared() { sharedSlot().reset(); }
