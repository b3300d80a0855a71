// Scripted presses for headless runs: a text file of press times in seconds on the
// song's time axis (the axis of the floors' entryTime, before the input offset is
// removed), one a line. Blank lines and lines starting with "#" are skipped.
//
//   # three presses, the second 30 ms late
//   2.4
//   3.03
//   3.6
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct PressTimesResult {
    bool ok = false;
    std::vector<double> times;  ///< ascending
    std::string error;          ///< "FILE:LINE: message" when not ok
};

/// Largest press-times file read, and most presses in one.
inline constexpr size_t kMaxPressTimesBytes = size_t(16) << 20;
inline constexpr size_t kMaxPressTimes = 1'000'000;

/// Reads press times from text; `fileName` names it in the error.
PressTimesResult ParsePressTimes(std::string_view text, const std::string& fileName);
/// Reads a press-times file.
PressTimesResult ReadPressTimesFile(const std::string& path);
