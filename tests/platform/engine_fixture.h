// A test with its own engine and one empty scene, stepped frame by frame at 60 fps
// unless a test gives another step. Time is reset before and after each test.
#pragma once

#include "platform/engine.h"

#include <gtest/gtest.h>

namespace enginetest {

inline constexpr double kFrame = 1.0 / 60;

class EngineSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::reset();
        scene = &engine.createEmptyScene("s");
    }
    void TearDown() override { engine::Time::reset(); }
    void frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
    engine::Engine engine;
    engine::Scene* scene = nullptr;
};

}  // namespace enginetest
