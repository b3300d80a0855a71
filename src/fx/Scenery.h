// The scenery of a level scene: its objects (what they draw, where, in which layer)
// and the components placed on them, read from the scene's "objects" list and built
// into a play scene.
//
// Reading checks everything against the component registry (SceneryKinds.h) and
// reports each problem with the JSON pointer of the value at fault; the level-scene
// reader turns pointers into lines and columns. Building trusts nothing either: an
// entry that is still wrong (an older file read without a check) is skipped with one
// warning and the rest of the scene is built.
#pragma once

#include "fx/SceneryKinds.h"
#include "level/LevelEvent.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Scene;
}

namespace scenery {

/// What an object draws.
struct SceneryDraw {
    enum class Kind { None, Shape, Image, Text, Particles };
    Kind kind = Kind::None;
    std::string shape;          ///< "circle", "ring", "arc", "rect", "glow"
    engine::Vec2 size{1, 1};    ///< shape size (diameter for round shapes), units
    float thickness = 0.1f;     ///< ring, arc
    float from = 0, sweep = 180;  ///< arc: start and extent, degrees counter-clockwise from +x
    float cornerRadius = 0;     ///< rect
    std::string image;          ///< a picture in content/art, by file name
    float pixelsPerUnit = 100;
    std::string textKey;        ///< a string-table key (shown as is when no key)
    float textSize = 0.5f;
    float emissionRate = 10;    ///< particles
    engine::Color colour = engine::Color::white();
};

struct SceneryComponent {
    const ComponentKind* kind = nullptr;
    std::vector<std::pair<std::string, FieldValue>> fields;  ///< every field, defaults filled in
    bool enabled = true;
    std::string pointer;
};

struct SceneryObject {
    std::string name;           ///< empty for a floor entry
    std::optional<int> floor;   ///< the entry adds to floor N's object
    std::string parent;
    engine::Vec2 position{};
    float rotation = 0;         ///< degrees, counter-clockwise
    engine::Vec2 scale{1, 1};
    std::string layer = "Default";
    int order = 0;
    bool active = true;
    std::vector<std::string> tags;
    SceneryDraw draw;
    std::vector<SceneryComponent> components;
    std::string pointer;
};

struct SceneryDescription {
    std::vector<SceneryObject> objects;
    bool empty() const { return objects.empty(); }
};

/// What reading needs to know of the scene around the objects.
struct SceneryLimits {
    size_t floorCount = 0;
    /// Names of objects the play scene has of its own ("Camera", "Controller", …).
    std::vector<std::string> sceneObjects;
};

/// The layers an object may draw in, back to front: "StaticBackground" (behind
/// everything, still), "Background" (moves with the camera, its own filters),
/// "Default" (with the path) and "Front" (over the planets).
const std::vector<std::string>& SceneryLayers();

/// The names a play scene holds besides its scenery (references may name them).
const std::vector<std::string>& PlaySceneObjectNames();

/// Reads the "objects" list at `pointer`; every problem is added to `problems`.
/// Entries with errors are left out of the result.
SceneryDescription ReadScenery(const nlohmann::ordered_json& objects, const std::string& pointer,
                               const SceneryLimits& limits, std::vector<Vorlo::LevelProblem>& problems);

/// Looks up objects by name while components are made (references between them).
class SceneryContext {
public:
    explicit SceneryContext(engine::Scene& scene) : scene_(scene) {}
    engine::GameObject* object(std::string_view name) const;
    void add(const std::string& name, engine::GameObject* o) { named_.emplace_back(name, o); }

private:
    engine::Scene& scene_;
    std::vector<std::pair<std::string, engine::GameObject*>> named_;
};

struct BuildOptions {
    /// Low visual quality: decorations and particles are left out (effects, texts and
    /// the rest of the scenery stay; the hifiEffect effects are skipped when fired).
    bool lowQuality = false;
};

/// Builds the scenery into `scene`; `floorObject(i)` gives floor i's object (null
/// when there is none). Returns the number of components made.
int BuildScenery(engine::Scene& scene, const SceneryDescription& description,
                 const std::function<engine::GameObject*(int)>& floorObject, const BuildOptions& options = {});

/// Reads and builds in one go, warning once about anything wrong (an unchecked file).
int BuildSceneryFromJson(engine::Scene& scene, const nlohmann::ordered_json& objects, const SceneryLimits& limits,
                         const std::function<engine::GameObject*(int)>& floorObject, const BuildOptions& options = {});

}  // namespace scenery
