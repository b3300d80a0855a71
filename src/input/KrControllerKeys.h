// The play controller's extra keys, decoded from one frame's input: the world map's
// number keys and the debug keys. The controller acts on the answer; these functions
// only read the input state, so they can be asked any number of times per frame.
#pragma once

namespace engine {
class Input;
}

/// A debug key's action; at most one acts per frame.
enum class KrDebugKey {
    None,
    AutoPlay,           ///< A: flip auto-play
    Restart,            ///< R: restart the level (not in the reduced build)
    HitSounds,          ///< M: flip the hit sounds
    ScrubBack,          ///< ,: one floor back
    ScrubForward,       ///< .: one floor forward
    ScrubToCheckpoint,  ///< /: to the custom checkpoint
    PortalTravel,       ///< N (game world): land on an end portal and travel on
    PreviousLevel,      ///< P (game world): load the previous level
    Stationary,         ///< Z: flip the stationary orbit
    Background,         ///< \: show or hide the background
};

/// What the number keys ask of the world map this frame.
struct KrWorldMapKey {
    /// Back-quote or 0 went down: go to the map's origin.
    bool origin = false;
    /// 0 … 6 for the keys 1 … 7 (the lowest that went down), or -1.
    int world = -1;
};

struct KrControllerKeys {
    /// The debug key acting this frame: only with debugMode and a Shift key held; of the
    /// keys that went down, the first in the order of KrDebugKey acts. N and P count only
    /// in a game world; R in the reduced build is taken but gives None.
    static KrDebugKey DebugKeyThisFrame(const engine::Input& input, bool debugMode, bool inGameWorld,
                                        bool lofiVersion);
    /// The world map's number keys (outside a game world, in any mode).
    static KrWorldMapKey WorldMapKeyThisFrame(const engine::Input& input);
};
