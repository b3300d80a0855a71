// How hard a level is, as one number computed from its floors, and the table of
// every level scene that `vorlo difficulty` prints.
//
//   score = 2 × presses per second + 1 / (shortest press interval in seconds)
//           + 0.25 × twirls + 0.25 × speed changes + 0.1 × odd-angle floors
//
// Timing is taken at speed 1 (pitch 1). An odd-angle floor is one whose path turns by
// something other than a multiple of 90 degrees on entering it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

class scrFloor;

struct LevelDifficulty {
    int presses = 0;              ///< floors after the first
    double seconds = 0;           ///< from the first press to the last
    double pressesPerSecond = 0;
    double shortestInterval = 0;  ///< seconds between the two closest presses (0: fewer than two)
    int twirls = 0;
    int speedChanges = 0;
    int oddAngles = 0;
    double score = 0;
};

/// The difficulty of a built chain whose entry times are set (speed 1).
LevelDifficulty ComputeDifficulty(const std::vector<scrFloor*>& floors);

/// `vorlo difficulty [FOLDER]`: one table row per level scene of FOLDER (default: the
/// game's content/levels), in level order. Returns the exit code.
int runDifficultyCommand(const std::vector<std::string>& args);
int runDifficultyCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
