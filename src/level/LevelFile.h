// Reading and writing ".vorlo" files.
#pragma once

#include "level/LevelData.h"
#include "platform/json_lenient.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Vorlo {

/// A problem with a place in the file text (line 0 when none is known).
struct LevelFileProblem {
    LevelProblem::Severity severity = LevelProblem::Severity::Error;
    engine::TextPosition position;
    std::string message;
    /// "line L, column C: message" (or just the message without a place).
    std::string describe() const;
};

struct LevelFileResult {
    bool ok = false;  ///< the document was replaced
    std::vector<LevelFileProblem> problems;
    /// The first error, with the file name: for notifications and logs.
    std::string summary;
};

/// Largest level file read (bytes): a bigger one is refused before it is read.
inline constexpr size_t kMaxLevelFileBytes = size_t(64) << 20;

/// Parses level text and decodes it into `data`; on failure `data` is unchanged.
LevelFileResult ReadLevelText(std::string_view text, const std::string& fileName, LevelData& data,
                              const EventRegistry& registry = EventRegistry::shared());

/// Reads and decodes a level file into `data`; on failure `data` is unchanged.
LevelFileResult ReadLevelFile(const std::string& path, LevelData& data,
                              const EventRegistry& registry = EventRegistry::shared());

/// Validates a level file as `vorlo check` does: everything ReadLevelFile reports,
/// plus a song file that is missing beside the level and events on floors the path
/// does not have. `data` receives the document when it decodes. Problems are in
/// file order where their place is known.
LevelFileResult CheckLevelFile(const std::string& path, LevelData& data,
                               const EventRegistry& registry = EventRegistry::shared());

/// Number of floors a path string makes (the first floor included).
size_t CountFloors(std::string_view pathData);

/// Writes `content` to `path` so that a crash leaves the old or the new file, never a
/// torn one: a temporary file beside it, flushed to disk, then renamed over it.
/// Returns false (with a reason in `error`) when any step fails; the old file stays.
bool WriteFileAtomically(const std::string& path, std::string_view content, std::string* error = nullptr);

/// Encodes `data` and writes it atomically.
bool WriteLevelFile(const std::string& path, const LevelData& data, std::string* error = nullptr);

}  // namespace Vorlo
