// Built-in level scenes as data: one JSON file per scene under content/levels
// (format documented in content/levels/README.md), read with the lenient reader.
//
// A file holds the level maker's settings (path string, caption, offset, tempo,
// pitch, volume), the song by name, the controller's settings (level or world map,
// boss or solo level, countdown, big tiles …) and additions to single floors
// (checkpoints, camera turns, landability). Reading never throws and never leaves a
// half-filled record: on any error the record is unchanged and every problem found
// carries its line and column.
#pragma once

#include "core/scrController.h"
#include "level/LevelFile.h"

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Additions an authored scene makes to one floor.
struct LevelSceneFloor {
    int seqID = 0;
    std::optional<bool> ischeckpoint;
    std::optional<float> rotatecamera;  ///< degrees
    std::optional<bool> isLandable;
    std::optional<bool> isspecial;
    std::optional<int> sfxnum;
};

struct LevelSceneData {
    static constexpr int kFormatVersion = 1;

    std::string name;  ///< scene name ("1-1"), from the file name
    // --- Level maker
    std::string leveldata;
    std::string caption;
    float addoffset = 0;  ///< seconds of song before the level's time 0
    float bpm = 100;
    float pitch = 1;
    float volume = 1;
    // --- Song: a built-in song name (the generated songs folder), or none
    std::string song;
    // --- Controller
    ControllerSettings controller;
    int colourScheme = 0;  ///< index into KrConstants' world colour schemes
    std::vector<LevelSceneFloor> floors;
    /// The scenery ("objects"): read and built by the scenery reader the game installs
    /// (see SetSceneryChecker); null when the scene has none.
    std::shared_ptr<const nlohmann::ordered_json> objects;

    /// Number of floors the path makes.
    size_t floorCount() const;
};

/// Checks a scene's "objects" list (at JSON pointer "/objects") for a path of
/// `floorCount` floors, adding each problem with its pointer. The game installs the
/// scenery reader here at start; without one, objects are kept unchecked.
using SceneryChecker = void (*)(const nlohmann::ordered_json& objects, size_t floorCount,
                                std::vector<Vorlo::LevelProblem>& problems);
void SetSceneryChecker(SceneryChecker checker);

/// Parses a level scene's text; on failure `out` is unchanged. `fileName` names the
/// file in the summary.
Vorlo::LevelFileResult ReadLevelSceneText(std::string_view text, const std::string& fileName, LevelSceneData& out);

/// Reads a level scene file; the scene name is the file name without ".json".
Vorlo::LevelFileResult ReadLevelSceneFile(const std::string& path, LevelSceneData& out);

/// `vorlo check SCENE.json`: everything reading reports, plus a song the game does
/// not have (not described in content/songs/songs.json). Writes one summary line for
/// a good scene and returns 0; otherwise one "FILE:LINE:COLUMN: error: message" line
/// per problem and returns 1.
int RunLevelSceneCheck(const std::string& path, std::ostream& out);

/// Whether `path` names a level scene file (rather than a ".vorlo" level): its
/// extension is ".json".
bool IsLevelSceneFile(std::string_view path);

/// A song or scene name that stays inside its folder: letters, digits, "-", "_" and
/// "." only, not starting with ".", at most 64 bytes.
bool IsSafeContentName(std::string_view name);
