// Command-line tools for level makers and scripts (stable output formats).
//
//   vorlo floors FILE.vorlo
//   vorlo floors --level NAME
//   vorlo floors --path STRING [--bpm N] [--pitch P] [--big-tiles]
//       One JSON object per line per floor: seqID, direction, x, y, entryangle,
//       exitangle, angleLength, entryTime, entryTimePitchAdj, speed, isCCW, changeDir,
//       isportal, levelnumber, sfxnum, floorIcon. Numbers are the stored values
//       widened to double with 17 significant digits.
//   vorlo check FILE.vorlo
//       Exit 0 and one summary line for a good level; otherwise exit 1 and one line
//       per problem, "FILE:LINE:COLUMN: error: message".
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

/// `vorlo floors …`; `args` are the words after "floors". Returns the exit code.
int runFloorsCommand(const std::vector<std::string>& args);
int runFloorsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// `vorlo check …`; `args` are the words after "check". Returns the exit code.
int runCheckCommand(const std::vector<std::string>& args);
int runCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
