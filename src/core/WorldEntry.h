// Which level a world portal opens: the world's first level until the world has been
// attempted, its boss level ("-X") after that and always in a speed trial. The bonus
// world's speed trial is closed at overall progress stage 7 (all main speed trials done,
// the bonus world not yet beaten). Pure: the caller hands in the stored values.
#pragma once

#include <string>

namespace WorldEntry {

/// The world index of the bonus world "B".
inline constexpr int BonusWorld = 6;
/// Portal arguments that mark a world portal floor as the entrance of its speed trial.
inline constexpr const char* SpeedTrialPortal = "speedTrial";

struct Entry {
    bool accepted = false;
    /// PortalDestination::GoToLevel or GoToLevelSpeedTrial.
    int destination = 0;
    /// The level to load ("3-1", "3-X", "B-X").
    std::string level;
    bool operator==(const Entry&) const = default;
};

/// The world's name on portals and in level names: "1" … "6", "B" for the bonus world.
std::string WorldName(int world);

/// The entry of world `world` (zero-based, 0 … 6); refused for a world the game lacks
/// and for the bonus world's speed trial at overall stage 7. `benchmark` opens "1-X".
Entry Enter(int world, bool speedTrial, int worldAttempts, int overallStage, bool benchmark = false);

}  // namespace WorldEntry
