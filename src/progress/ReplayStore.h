// The replays kept beside the progress: $XDG_DATA_HOME/vorlo/replays/, one file per
// finished or failed run, named LEVELKEY_STAMP.vorloreplay, the newest kKeepPerLevel
// of each level kept. LEVELKEY is the level's name, or for a level file its name with
// anything but letters, digits, "-" and "." replaced, after "file-".
#pragma once

#include "progress/Replay.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ReplayStore {

inline constexpr size_t kKeepPerLevel = 50;
inline constexpr const char* kExtension = ".vorloreplay";

/// The folder (not created here).
std::filesystem::path folder();

/// The file-name key of a level (see above).
std::string LevelKey(const std::string& level);

/// Stores `replay` in `dir` under a new name and removes the oldest of its level
/// beyond kKeepPerLevel. Returns the file written, or nothing (reason in `error`).
std::optional<std::filesystem::path> Save(const Replay& replay, const std::filesystem::path& dir,
                                          std::string* error = nullptr);

struct Entry {
    std::filesystem::path path;
    Replay replay;
};
/// The readable replays of `level` in `dir`, newest first (unreadable ones skipped).
std::vector<Entry> List(const std::string& level, const std::filesystem::path& dir);

}  // namespace ReplayStore
