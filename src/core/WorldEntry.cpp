/*
 * Checks that a world may be entered, then picks the portal destination and builds the level name.
 */
#include "core/WorldEntry.h"

#include "base/GameConstants.h"

namespace WorldEntry {

std::string WorldName(int world) { return world == BonusWorld ? std::string("B") : std::to_string(world + 1); }

Entry Enter(int world, bool speedTrial, int worldAttempts, int overallStage, bool benchmark) {
    Entry e;
    // A refusal returns the default Entry: not accepted, with an empty level.
    if (world < 0 || world >= GCNS::numOfWorlds) return e;
    if (world == BonusWorld && speedTrial && overallStage == 7) return e;
    e.accepted = true;
    e.destination = speedTrial ? PortalDestination::GoToLevelSpeedTrial : PortalDestination::GoToLevel;
    const std::string name = WorldName(world);
    // Benchmark replaces only the level; the refusals and destination above still apply.
    if (benchmark) e.level = "1-X";
    else if (worldAttempts <= 0 && !speedTrial) e.level = name + "-1";
    else e.level = name + "-X";
    return e;
}

}  // namespace WorldEntry
