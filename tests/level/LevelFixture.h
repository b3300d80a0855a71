// A scene with a level maker, for building floor chains headlessly.
#pragma once

#include "base/GameConstants.h"
#include "base/KrConstants.h"
#include "level/LevelHost.h"
#include "level/scrLevelMaker.h"
#include "platform/log.h"
#include "platform/scene.h"

#include <gtest/gtest.h>

#include <string>

class LevelFixture : public ::testing::Test {
protected:
    LevelFixture() : scene("level test") {
        engine::log::setQuiet(true);
        GCS::reset();
        LevelHost::reset();
        maker = &scene.createObject("LevelMaker").addComponent<scrLevelMaker>();
    }
    ~LevelFixture() override {
        GCS::reset();
        LevelHost::reset();
    }

    /// Builds `path` and computes entry times (then angle lengths) at that tempo.
    const std::vector<scrFloor*>& build(const std::string& path, float bpm = 100, float pitch = 1) {
        maker->leveldata = path;
        maker->MakeLevel();
        maker->CalculateFloorEntryTimes(bpm, pitch);
        maker->CalculateFloorAngleLengths();
        return maker->listFloors;
    }
    scrFloor& floorAt(size_t k) { return *maker->listFloors.at(k); }

    engine::Scene scene;
    scrLevelMaker* maker = nullptr;
};
