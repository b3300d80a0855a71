// Feeds arbitrary bytes to the scenery reader and builds what it accepts into a
// scene, then runs a few frames: any input gives problems or a scene, never a crash.
// Seed corpus: tests/data/fx/scenery_corpus.
#include "fx/EffectKinds.h"
#include "fx/Scenery.h"
#include "platform/engine.h"
#include "platform/json_lenient.h"
#include "platform/log.h"
#include "platform/scene.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        engine::log::setQuiet(true);
        scenery::RegisterFxKinds(scenery::ComponentRegistry::instance());
        return true;
    }();
    (void)ready;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = engine::parseLenientJson(text);
    if (!parsed) return 0;
    const nlohmann::ordered_json& root = *parsed.value;
    const nlohmann::ordered_json& objects = root.is_object() && root.contains("objects") ? root["objects"] : root;
    scenery::SceneryLimits limits{16, scenery::PlaySceneObjectNames()};
    std::vector<Vorlo::LevelProblem> problems;
    scenery::SceneryDescription d = scenery::ReadScenery(objects, "/objects", limits, problems);
    for (const auto& p : problems)
        if (p.message.empty()) __builtin_trap();  // every problem says what is wrong
    engine::Engine eng;
    engine::Scene& scene = eng.createEmptyScene("fuzz");
    std::vector<engine::GameObject*> floors;
    for (int i = 0; i < 16; ++i) floors.push_back(&scene.createObject("floor"));
    scenery::BuildScenery(scene, d, [&](int i) { return i >= 0 && i < 16 ? floors[size_t(i)] : nullptr; });
    for (int f = 0; f < 3; ++f) eng.step(1.0 / 60);
    return 0;
}
