// The key/value preference store: int, float and text values under text keys,
// each read with a default, written to disk only by an explicit flush.
//
// The file is plain text, one entry a line, readable and editable by hand:
//
//   vorlo-preferences 1
//   f<TAB>offset<TAB>0.125
//   i<TAB>globalVolume<TAB>10
//   s<TAB>lastUsedFolder<TAB>/home/ann/levels
//   end<TAB>3
//
// Backslash, tab, carriage return, newline and other control bytes in keys and
// values are escaped (\\ \t \r \n \xHH). The closing "end" line with the entry
// count tells a complete file from a truncated one.
//
// Flush replaces the file atomically (files::writeAtomic), so a crash or a kill
// during a flush leaves the old or the new content. A damaged or truncated file is
// moved aside (".damaged-<time>") with a warning and the store starts empty. When
// the folder cannot be written, values stay in memory and a warning says that they
// will not be saved; the game goes on. Main thread only.
#pragma once

#include "platform/files.h"

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Preferences {
public:
    static constexpr std::string_view kFileName = "prefs.txt";

    /// Opens the store kept in `file` (its folder is created) and reads it now.
    explicit Preferences(files::Path file);
    /// A store in memory only: never read from or written to disk.
    Preferences();
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    /// The store of this process (the most recently constructed live one), or null.
    static Preferences* current();
    /// current(), or else a process-wide store in memory (with a warning, once).
    static Preferences& instance();
    /// Where the game keeps its store: files::dataFolder() / kFileName.
    static files::Path defaultFile();

    // --- Values. A key holds one type; reading it as another type gives the default.
    int getInt(std::string_view key, int defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0) const;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();
    std::vector<std::string> keys() const;

    /// Writes pending changes. True when the file holds every value afterwards (also
    /// when nothing changed); false when they could not be saved (kept in memory).
    bool flush();
    /// Changes not yet flushed.
    bool dirty() const { return dirty_; }
    /// Backed by a file that is being written (false after a failed save until one works).
    bool persistent() const { return !file_.empty() && !readOnly_ && !saveFailing_; }
    const files::Path& file() const { return file_; }

    /// The file text for these values (what flush writes).
    std::string serialise() const;
    /// Reads file text; on failure returns false with a reason ("line 3: ...").
    static bool parse(std::string_view text, std::map<std::string, std::variant<int, float, std::string>, std::less<>>& out,
                      std::string& reason);

private:
    using Value = std::variant<int, float, std::string>;
    void load();
    void removeStaleTemporaries();
    void warnUnsaved(const std::string& why);

    files::Path file_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
    bool readOnly_ = false;  ///< never write (the file could not be read, or no folder)
    bool saveFailing_ = false;
    bool warned_ = false;
    Preferences* previous_ = nullptr;
};

}  // namespace engine
