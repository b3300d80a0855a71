// A play-like scene for the scenery: a song clock driven by a virtual clock, the
// game camera, the flash, a few floor objects, and scenery read from JSON text.
#pragma once

#include "fx_fixture.h"

#include "fx/EffectKinds.h"
#include "fx/Scenery.h"
#include "fx/scrCamera.h"
#include "platform/json_lenient.h"
#include "platform/render/camera.h"
#include "platform/scene.h"

#include <string>
#include <vector>

class SceneryFixture : public FxFixture {
protected:
    static constexpr int kFloors = 8;

    SceneryFixture() {
        static bool registered = (scenery::RegisterFxKinds(scenery::ComponentRegistry::instance()), true);
        (void)registered;
        cond = &addConductor(120);  // crotchet 0.5 s
        engine::GameObject& camObj = scene->createObject("Camera");
        camObj.addComponent<engine::Camera>().backgroundColor = engine::Color::hex(0x101020);
        cam = &camObj.addComponent<scrCamera>();
        scrFlash::Create(*scene);
        for (int i = 0; i < kFloors; ++i) floors.push_back(&scene->createObject("floor " + std::to_string(i)));
        step(1.0 / 60);
    }

    /// Reads `objectsJson` (the "objects" list) and builds it; returns the problems.
    std::vector<Vorlo::LevelProblem> place(const std::string& objectsJson) {
        auto parsed = engine::parseLenientJson(objectsJson);
        EXPECT_TRUE(parsed) << parsed.error.describe();
        std::vector<Vorlo::LevelProblem> problems;
        if (!parsed) return problems;
        scenery::SceneryLimits limits{size_t(kFloors), scenery::PlaySceneObjectNames()};
        scenery::SceneryDescription d = scenery::ReadScenery(*parsed.value, "/objects", limits, problems);
        scenery::BuildScenery(*scene, d, [&](int i) { return floors[size_t(i)]; });
        return problems;
    }

    /// One frame of `dt` seconds on the song's clock and the frame clock together.
    void step(double dt) {
        songTime += dt;
        cond->dspTime = songTime;
        frame(dt);
    }
    /// Frames of 1/fps until the song reaches `t`.
    void runTo(double t, double fps = 60) {
        while (songTime + 1e-9 < t) step(std::min(1.0 / fps, t - songTime));
    }

    scrConductor* cond = nullptr;
    scrCamera* cam = nullptr;
    std::vector<engine::GameObject*> floors;
    double songTime = 0;
};
