// The one-line JSON summary of a headless run, a stable format for tests and scripts:
//   {"level": "1-1", "result": "won", "floors": 97, "floorsReached": 97,
//    "accuracy": 1.0097, "speed": 1, "judgments": {"TooEarly": 0, …, "TooLate": 0},
//    "songSeconds": 61.2, "wallSeconds": 3.4}
#pragma once

#include <string>

class scrController;

/// The summary of the run `controller` is playing, as it stands now.
std::string PlaySummaryLine(const scrController& controller, const std::string& level, bool won, double wallSeconds);
