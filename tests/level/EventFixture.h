// The event definitions of tests/data/level/test_editor_properties.json, installed as
// the shared registry for the duration of a test.
#pragma once

#include "level/EventDefinitions.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

// A file that cannot be opened gives an empty string and no error, so a wrong VORLO_TEST_DATA
// shows up only when the text is used.
inline std::string readTestFile(const std::string& name) {
    std::ifstream in(std::string(VORLO_TEST_DATA) + "/level/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class EventFixture : public ::testing::Test {
protected:
    EventFixture() {
        engine::log::setQuiet(true);
        auto r = std::make_shared<Vorlo::EventRegistry>();
        std::string error;
        EXPECT_TRUE(r->LoadEditorProperties(readTestFile("test_editor_properties.json"), &error)) << error;
        registry = r;
        Vorlo::EventRegistry::setShared(r);
    }
    // The registry is shared by the whole process; left in place, it would hand this test's
    // definitions to the next one.
    ~EventFixture() override { Vorlo::EventRegistry::setShared(nullptr); }

    std::shared_ptr<const Vorlo::EventRegistry> registry;
};
