// What floors and the level maker read from the scene's play controller, conductor
// and preference store.
//
// The level model may not include those, so this process-wide record carries the few
// values and calls it needs from them: the play scene's builder and the conductor fill
// it, and unset calls answer neutrally.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class scrFloor;

/// Names a sprite of the art set; empty means none. Stand-in for the renderer's
/// sprite handle, which the floor view will resolve by name.
using Sprite = std::string;

/// The controller's icon and portal sprites: fixed names of the art set.
struct FloorIconSprites {
    Sprite sprPortal = "portal";
    Sprite sprIconRabbit = "iconRabbit";
    Sprite sprIconDoubleRabbit = "iconDoubleRabbit";
    Sprite sprIconSnail = "iconSnail";
    Sprite sprIconDoubleSnail = "iconDoubleSnail";
    Sprite sprIconSwirl = "iconSwirl";
    Sprite sprIconSwirlCW = "iconSwirlCW";
    Sprite sprIconSameSpeed = "iconSameSpeed";
};
inline const FloorIconSprites kFloorIconSprites{};

struct LevelHost {
    // --- Controller settings
    bool isbigtiles = false;       ///< path step and orbit radius 1.5 instead of 1
    bool gameworld = true;         ///< a level (true) or the world map (false)
    bool levelEditorMode = false;  ///< the level editor is open
    bool inMobileMenuScene = false;

    // --- Values CopyProperties hands to the conductor, its song and the controller
    float conductorAddOffset = 0;
    float conductorBpm = 100;
    float songPitch = 1;
    float songVolume = 1;
    std::string caption;

    // --- Calls into later layers; unset ones answer as noted
    std::function<int()> beatNumber;                                  ///< conductor beat; 0 when unset
    std::function<int(std::string_view key, int fallback)> prefInt;  ///< saved integer; fallback when unset
    std::function<std::string()> lettersTypedThisFrame;               ///< typing mode
    std::function<void(scrFloor& floor, const std::string& letters)> spawnTypedLetters;

    int currentBeat() const { return beatNumber ? beatNumber() : 0; }
    int preference(std::string_view key, int fallback) const { return prefInt ? prefInt(key, fallback) : fallback; }

    /// The process-wide record.
    static LevelHost& current();
    /// Restores the defaults (tests).
    static void reset() { current() = LevelHost{}; }
};
