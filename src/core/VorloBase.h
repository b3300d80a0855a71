// Base of most game components: shortcuts to the scene's managers, one-coordinate
// position helpers, and the level-index operations over GCNS::levelScenes.
//
// The managers (conductor, controller, level maker) are single per scene; each
// keeps a static `instance` that it publishes when it wakes and withdraws when it
// goes away, so the shortcuts cost a pointer read. Absent managers read as null and
// every helper here copes with that (a tool scene has no controller).
#pragma once

#include "platform/object.h"

#include <functional>
#include <string>
#include <string_view>

class scrConductor;
class scrController;
class scrLevelMaker;

/// Update order of the play loop within a frame: the song clock first (its own
/// scrConductor::kUpdateOrder, before everything), then what follows the song's sound
/// (after the floors' views), then the planets (which read the clock), then the
/// controller (which reads both), then the camera.
namespace PlayUpdateOrder {
inline constexpr int SongReaders = -299;
inline constexpr int Planets = -200;
inline constexpr int Controller = -100;
inline constexpr int Camera = -50;
}  // namespace PlayUpdateOrder

/// What the play loop knows of the level editor: the editor sets it while its scene
/// lives and clears it when it goes (the play loop sits below the editor).
struct LevelEditorPresence {
    bool open = false;
    /// The editor's current level file; empty until saved or opened.
    std::string levelPath;
    /// Called on every accepted press of a playtest (the mascot blinks); the planet
    /// now pivoting is the red one.
    std::function<void(bool redPivots)> onHit;
    /// The menu's ways out of the editor: leave for the level select, or calibrate and
    /// come back to the level reopened from its file. Each asks first about unsaved changes.
    std::function<void()> quit, calibrate;
};

class VorloBase : public engine::Component {
public:
    static inline LevelEditorPresence levelEditor;

    // --- Managers of the scene (null when absent)
    scrConductor* conductor() const;
    scrController* controller() const;
    scrLevelMaker* lm() const;
    /// The level editor is open (its scene is the running one).
    bool isLevelEditor() const { return levelEditor.open; }
    /// The mobile menu exists. The desktop build has none.
    bool isMobileMenu() const { return false; }
    /// The editor's current level file; empty without an editor.
    std::string levelPath() const { return levelEditor.levelPath; }

    // --- One coordinate of the object's world / local position
    float xGlobal() const;
    void setXGlobal(float x);
    float yGlobal() const;
    void setYGlobal(float y);
    float x() const;
    void setX(float x);
    float y() const;
    void setY(float y);

    /// The controller's d_speed (1 without a controller).
    float d_speed() const;

    // --- Level-index operations
    /// The controller's levelName (empty without a controller).
    std::string currentLevel() const;
    /// Index of currentLevel in GCNS::levelScenes; 0 with a warning when absent.
    int GetCurrentLevelIndex() const;
    /// −1 plus the number of world starts ≤ levelNum, at least 0.
    static int GetWorldZeroIndexed(int levelNum);
    int GetCurrentWorld() const { return GetWorldZeroIndexed(GetCurrentLevelIndex()); }
    /// The level before / after the current one; empty at either end of the list.
    std::string GetPreviousLevelName() const;
    std::string GetNextLevelName() const;
    /// currentLevel contains "-X".
    bool IsCurrentLevelBossLevel() const;
    /// For 7: currentLevel is "B-X"; otherwise it is the world's number followed by "-X".
    bool IsInWorldLevelX(int worldOneIndexed) const;
    /// Loads the level select scene (GCNS::sceneLevelSelect).
    void GoToLevelSelect() const;
    /// Name of the first loaded scene that is not the loading scene, or "".
    static std::string sceneName();

    /// Pure versions of the level-index operations for a given level name.
    static int LevelIndexOf(std::string_view levelName, bool warn = true);
    static bool IsBossLevelName(std::string_view levelName);
    static bool IsInWorldLevelX(std::string_view levelName, int worldOneIndexed);
};
