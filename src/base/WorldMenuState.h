// What the level selects (the world map and the world menu) keep for the whole run of
// the game, across scene loads: how many worlds were open when a level select was
// last built (to greet a newly opened world), and the world menu's speed-trial switch.
// Clearing the saved progress resets them (Persistence::ClearData), as does reset().
#pragma once

struct WorldMenuState {
    /// Worlds open when a level select was last built; -1 before the first in this run.
    static inline int worldsUnlockedCount = -1;
    /// The count before that one (-1 when there was none).
    static inline int worldsUnlockedCountOld = -1;
    /// The world menu's speed-trial switch: its portals enter speed trials.
    static inline bool speedTrialsMode = false;

    static void reset() {
        worldsUnlockedCount = -1;
        worldsUnlockedCountOld = -1;
        speedTrialsMode = false;
    }
};
