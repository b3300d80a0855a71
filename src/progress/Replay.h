// A replay: everything needed to play a finished or failed run again exactly, and
// to tell what it was. The presses are song times with the input offset already
// removed (the moment each press was judged at), so playing them back judges each
// press exactly as the run did, at any frame rate.
//
// The file is text, one value a line, versioned by its first line:
//
//   vorlo-replay 1
//   game 0.1
//   level 1-1
//   content 9f0c…            (LevelShare::LevelContentHash of the level and its song)
//   date 2026-12-25T12:00:00Z
//   offset 0.1               (input offset in force, seconds)
//   speed 1                  (speed multiplier of a speed trial; 1 otherwise)
//   start 0                  (floor the run started on: a checkpoint, or 0)
//   practice 0
//   perfectonly 0
//   margins 60 45 30         (counted, perfect and pure hit margins, degrees)
//   result won               (won or failed)
//   accuracy 1.0097
//   presses 3
//   2.4
//   3.03
//   3.6
//
// Unknown keys before "presses" are skipped, so a later version can add lines
// that this one reads past; a higher format number is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Replay {
    static constexpr int kFormatVersion = 1;
    /// Largest replay file read, and most presses in one.
    static constexpr size_t kMaxBytes = size_t(32) << 20;
    static constexpr size_t kMaxPresses = 1'000'000;

    std::string gameVersion;
    std::string level;        ///< level name ("1-1") or the .vorlo file's path
    std::string contentHash;  ///< LevelContentHash of the level when recorded
    std::string date;         ///< UTC, ISO 8601 ("2026-12-25T12:00:00Z")
    double inputOffset = 0;   ///< seconds
    double speed = 1;
    int startFloor = 0;
    bool practice = false;
    bool perfectOnly = false;
    float marginCounted = 60, marginPerfect = 45, marginPure = 30;  ///< degrees
    bool won = false;
    double accuracy = 0;
    std::vector<double> presses;  ///< song times (offset removed), in press order
};

struct ReplayReadResult {
    std::optional<Replay> replay;
    std::string error;  ///< "NAME:LINE: message" when nothing was read
};

/// The level as a replay names it: a built-in level by its name, a level file by its
/// absolute path, so the replay finds it again from any working folder.
std::string ReplayLevelName(const std::string& level);
/// Two level names (as given or as a replay stores them) are the same level.
bool SameReplayLevel(const std::string& a, const std::string& b);

/// The replay as file text (parses back to the same values).
std::string FormatReplay(const Replay& r);
/// Reads replay text; `fileName` names it in the error.
ReplayReadResult ParseReplay(std::string_view text, const std::string& fileName);
/// Reads a replay file (at most kMaxBytes).
ReplayReadResult ReadReplayFile(const std::string& path);
/// Writes a replay file atomically; false with the reason in `error`.
bool WriteReplayFile(const std::string& path, const Replay& r, std::string* error = nullptr);
