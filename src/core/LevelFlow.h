// Where the game goes when a run ends or a portal is entered: the scene a portal
// destination leads to, the direction of the wipe, and the play modes it changes
// (speed trial, its multiplier, practice, the world map's entrance).
//
// Choose() decides and sets the modes in GCS; Go() carries the decision out through
// the scene's interface (its wipe, PlayInterface.h) and the loading scene. The play controller and the
// level select both travel through here, so a menu portal and a level's end portal
// behave alike.
#pragma once

#include "base/GameConstants.h"
#include "core/PlayInterface.h"

#include <string>
#include <string_view>

/// What a destination depends on in the run that ends.
struct LevelFlowState {
    std::string levelName;        ///< the current level's scene name
    std::string portalArguments;  ///< the level name of a GoToLevel portal
    EndLevelType endLevelType = EndLevelType::None;
    bool bossLevel = false;
    bool soloLevel = false;
    /// A level file from outside the game: it has no next level, so it is played again.
    bool customLevel = false;
    /// The last story level entered as the stored progress gives it (-1: none), for
    /// the portal to the last level played.
    int savedCurrentLevel = -1;
    /// For a world portal (a destination naming a level index): the stored attempts
    /// of that level's world and the overall progress stage, which decide the level
    /// it opens (WorldEntry.h).
    int worldAttempts = 0;
    int overallStage = -1;
};

/// How a travel reaches its scene.
enum class TravelHow {
    Wipe,        ///< GCS.sceneToLoad = scene, wipe to black, the loading scene loads it
    DirectLoad,  ///< GCS.sceneToLoad = scene, loaded at once (reduced build, web menu)
    Reload,      ///< the scene is loaded again at once; GCS.sceneToLoad is left as it is
    Stay,        ///< refused: nothing changes
};

struct Travel {
    TravelHow how = TravelHow::Wipe;
    std::string scene;
    WipeDirection direction = WipeDirection::StartsFromRight;
    bool operator==(const Travel&) const = default;
};

namespace LevelFlow {

/// Sentinel for "the recorded destination" (PortalTravelAction's argument).
inline constexpr int kRecordedDestination = -999;

/// A destination of 0 or more is a world portal: its value is a level index, and the
/// portal opens that level's world as WorldEntry::Enter decides, as a speed trial when
/// the portal's arguments are WorldEntry::SpeedTrialPortal.
///
/// Decides where `destination` leads from the run described by `state`, and makes
/// the mode changes it implies.
Travel Choose(int destination, const LevelFlowState& state);

/// Carries a travel out. A scene that is not registered is reported as an error and
/// the level select is loaded instead; in the reduced build every wipe is a direct load.
void Go(const Travel& travel);

/// The travel of quitting to the level select (the web build's menu directly).
Travel QuitToMainMenu();

/// The level after / before `level` in GCNS.levelScenes: after the last level the
/// level select, before the first level the first level itself; the level select for
/// a name outside the list.
std::string NextScene(std::string_view level);
std::string PreviousScene(std::string_view level);

}  // namespace LevelFlow
