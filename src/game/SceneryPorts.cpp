/*
 * Connects the scenery reader to the level scenes: one path checks a level's objects, the other
 * builds them into a scene. Both use the same object names and a floor count as limits.
 */
#include "game/SceneryPorts.h"

#include "core/LevelScene.h"
#include "fx/EffectKinds.h"
#include "fx/Scenery.h"
#include "level/scrFloor.h"
#include "level/scrLevelMaker.h"
#include "menus/MenuKinds.h"
#include "platform/scene.h"
#include "progress/Persistence.h"

namespace {

void checkScenery(const nlohmann::ordered_json& objects, size_t floorCount, std::vector<Vorlo::LevelProblem>& problems) {
    scenery::SceneryLimits limits{floorCount, scenery::PlaySceneObjectNames()};
    scenery::ReadScenery(objects, "/objects", limits, problems);
}

}  // namespace

void InstallScenery() {
    // The static's initializer runs once, on the first call; later calls find it set and register
    // nothing again.
    static const bool installed = [] {
        scenery::ComponentRegistry& r = scenery::ComponentRegistry::instance();
        scenery::RegisterFxKinds(r);
        scenery::RegisterMenuKinds(r);
        SetSceneryChecker(&checkScenery);
        return true;
    }();
    (void)installed;
}

void BuildSceneScenery(engine::Scene& scene, const LevelSceneData& level) {
    if (!level.objects) return;
    InstallScenery();
    scrLevelMaker* lm = scrLevelMaker::instance(scene);
    // Without a level maker the count is 0, and the floor lookup below gives null for every index.
    const size_t floors = lm ? lm->listFloors.size() : 0;
    scenery::SceneryLimits limits{floors, scenery::PlaySceneObjectNames()};
    scenery::BuildOptions options;
    options.lowQuality = Persistence::GetVisualQuality() == int(VisualQuality::Low);
    // Maps a floor index to its object. With 3 floors, 0 to 2 are found, while -1 and 3 give null.
    scenery::BuildSceneryFromJson(scene, *level.objects, limits, [lm](int i) -> engine::GameObject* {
        if (!lm || i < 0 || size_t(i) >= lm->listFloors.size()) return nullptr;
        return &lm->listFloors[size_t(i)]->gameObject();
    }, options);
}
