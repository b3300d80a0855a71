/*
 * Checks how the event registry turns JSON definitions into typed properties with defaults and
 * limits, and what it does with definitions it cannot use. Some tests read the fixture's registry;
 * others load one of their own from a test resource, inline text or the shipped file. Warnings are
 * written during loading, so a log capture has to exist before the load whose messages it counts.
 * The localize hook belongs to the class, not to one registry, so a test that sets it must clear
 * it again.
 */
#include "EventFixture.h"
#include "level/EventDefinitions.h"

#include <cmath>
#include <fstream>
#include <sstream>

using namespace Vorlo;

using EventDefinitions = EventFixture;

TEST_F(EventDefinitions, PropertiesAreTypedWithDefaultsAndLimits) {
    const LevelEventInfo* camera = registry->find("MoveCamera");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->type, LevelEventType::MoveCamera);
    EXPECT_EQ(camera->executionTime, LevelEventExecutionTime::OnBar) << "an unknown execution time gives OnBar";
    EXPECT_EQ(registry->find("Twirl")->executionTime, LevelEventExecutionTime::Special);
    EXPECT_EQ(registry->find("SetSpeed")->executionTime, LevelEventExecutionTime::OnBar) << "matched ignoring case";

    const PropertyInfo& duration = camera->propertiesInfo[0];
    EXPECT_EQ(duration.type, PropertyType::Int);
    EXPECT_EQ(std::get<int32_t>(duration.value_default), 2) << "2.5 rounds to even";
    EXPECT_EQ(duration.unit, "beats");
    // Compared by address: the property has to point at the event object the registry hands out,
    // not at a copy.
    EXPECT_EQ(duration.levelEventInfo, camera);
    // Values are clamped to the range 0 to 100, so 150 becomes 100 and -3 becomes 0.
    EXPECT_EQ(duration.Validate(int32_t(150)), 100);
    EXPECT_EQ(duration.Validate(int32_t(-3)), 0);

    EXPECT_EQ(std::get<bool>(camera->property("snap")->value_default), true);
    EXPECT_EQ(std::get<std::string>(camera->property("tint")->value_default), "ffffff");
    const PropertyInfo* ease = camera->property("ease");
    EXPECT_EQ(ease->type, PropertyType::Enum);
    ASSERT_NE(ease->enumType, nullptr);
    // An enum default is stored as a number; the enum type is needed to turn it back into a name.
    EXPECT_EQ(ease->enumType->nameOf(std::get<EnumValue>(ease->value_default).value), "OutQuad");
    // The property is kept and marked NotAssigned rather than dropped, so property() still finds
    // it.
    EXPECT_EQ(camera->property("where")->type, PropertyType::NotAssigned);
    const PropertyInfo* zoom = camera->property("zoom");
    EXPECT_EQ(zoom->float_min, -INFINITY);
    // NaN compares false with both limits, so clamping alone would let it through.
    EXPECT_EQ(zoom->Validate(std::nanf("")), 1.5f) << "NaN gives the default";

    const PropertyInfo* bpm = registry->find("SetSpeed")->property("beatsPerMinute");
    // The range is 1 to 1000: 0 is raised to 1 and 5000 lowered to 1000.
    EXPECT_EQ(bpm->Validate(0.f), 1.f);
    EXPECT_EQ(bpm->Validate(5000.f), 1000.f);

    EXPECT_EQ(registry->find("Fireworks"), nullptr) << "a name that is no event kind is skipped";
    EXPECT_EQ(registry->find("setspeed"), nullptr) << "registry keys are case-sensitive";
    ASSERT_EQ(registry->levelEventsInfo().size(), 3u);
    EXPECT_EQ(registry->levelEventsInfo()[2]->name, "MoveCamera") << "resource order";
    EXPECT_EQ(registry->setting(EventRegistry::Author).customLocalizationKey, "s.author");
    EXPECT_EQ(registry->setting(EventRegistry::Volume).int_max, 100);
}

TEST_F(EventDefinitions, LoadingWarnsAboutWhatItCannotUse) {
    engine::log::Capture capture;
    EventRegistry r;
    ASSERT_TRUE(r.LoadEditorProperties(readTestFile("test_editor_properties.json")));
    // Exactly one of each is expected, so a warning that is repeated fails too.
    EXPECT_EQ(capture.count(engine::LogLevel::Warning, "didn't recognize type: Vector"), 1);
    EXPECT_EQ(capture.count(engine::LogLevel::Warning,
                            "ParseEnum(): Returned default value OnBar because couldn't find string value sometime"), 1);
    EXPECT_EQ(capture.count(engine::LogLevel::Warning, "\"Fireworks\" is no event kind"), 1);
}

TEST_F(EventDefinitions, StringDefaultsAreLocalizedAndEnumDefaultsChecked) {
    // Set before loading, because defaults are translated during the load. Other keys come back
    // unchanged.
    EventRegistry::localize = [](const std::string& key) { return key == "editor.camera.label" ? "Camera" : key; };
    EventRegistry r;
    ASSERT_TRUE(r.LoadEditorProperties(readTestFile("test_editor_properties.json")));
    // Cleared before the checks so that it cannot reach other tests. The lookup below still gives
    // "Camera" because the translated text was stored in the property.
    EventRegistry::localize = nullptr;
    EXPECT_EQ(std::get<std::string>(r.find("MoveCamera")->property("label")->value_default), "Camera");

    engine::log::Capture capture;
    // The same registry is loaded a second time, and find() then gives the new MoveCamera. The
    // empty settings list has the right shape, so it brings a warning and not a refusal.
    ASSERT_TRUE(r.LoadEditorProperties(R"({"levelEvents": [{"name": "MoveCamera", "executionTime": "OnBar",
        "properties": [{"name": "e", "type": "Enum:Ease", "default": "Wobbly"}, {"name": "f", "type": "Enum:Nothing"}]}],
        "settings": {"properties": []}})"));
    const LevelEventInfo* camera = r.find("MoveCamera");
    // "Wobbly" names no Ease value, so the default falls back to the value 0.
    EXPECT_EQ(std::get<EnumValue>(camera->property("e")->value_default).value, 0);
    EXPECT_EQ(capture.count(engine::LogLevel::Warning, "Default value for type: Ease doesn't exist; it should for enums."), 1);
    EXPECT_EQ(camera->property("f")->type, PropertyType::NotAssigned);
    EXPECT_EQ(capture.count(engine::LogLevel::Warning, "should hold 7 properties, not 0"), 1);
}

TEST_F(EventDefinitions, AResourceWithoutTheRequiredShapeIsRefused) {
    // In order: no JSON at all, a list at the top, no levelEvents, settings without properties,
    // and levelEvents as an object instead of a list.
    const char* cases[] = {
        "", "[]", R"({"settings": {"properties": []}})", R"({"levelEvents": [], "settings": {}})",
        R"({"levelEvents": {}, "settings": {"properties": []}})",
    };
    for (const char* text : cases) {
        EventRegistry r;
        std::string error;
        EXPECT_FALSE(r.LoadEditorProperties(text, &error)) << text;
        EXPECT_FALSE(error.empty());
        // A refused resource leaves no events behind, not even part of them.
        EXPECT_TRUE(r.levelEventsInfo().empty());
    }
}

TEST(ShippedEditorProperties, MeetTheEditorsRequirements) {
    engine::log::Capture capture;
    // A file that cannot be opened gives empty text, which the load refuses, so the ASSERT below
    // catches that as well.
    std::ifstream in(std::string(VORLO_CONTENT_DIR) + "/LevelEditorProperties.json");
    std::stringstream text;
    text << in.rdbuf();
    EventRegistry r;
    std::string error;
    ASSERT_TRUE(r.LoadEditorProperties(text.str(), &error)) << error;
    EXPECT_EQ(capture.count(engine::LogLevel::Warning), 0) << "the shipped resource loads cleanly";
    ASSERT_NE(r.find("Twirl"), nullptr);
    // A missing SetSpeed gives null here and fails the ASSERT instead of crashing the test.
    const PropertyInfo* bpm = r.find("SetSpeed") ? r.find("SetSpeed")->property("beatsPerMinute") : nullptr;
    ASSERT_NE(bpm, nullptr);
    EXPECT_EQ(bpm->type, PropertyType::Float);
    EXPECT_GT(bpm->float_min, 0.f) << "the inspector never offers a tempo of 0";
    // The name must survive the way to the enum value and back, which ties the file's spelling to
    // the code's.
    for (const auto& e : r.levelEventsInfo()) EXPECT_EQ(LevelEventTypeName(e->type), e->name);
    // Listed in the order of EventRegistry::Setting, as the loop uses one index for both. A new
    // setting needs its name here too, or the loop reads past the end.
    const char* names[] = {"songFilename", "bpm", "offset", "volume", "artist", "song", "author"};
    for (int s = 0; s < EventRegistry::SettingCount; ++s) {
        const PropertyInfo& p = r.setting(EventRegistry::Setting(s));
        EXPECT_EQ(p.name, names[s]);
        EXPECT_FALSE(p.customLocalizationKey.empty()) << p.name << " needs a label key";
        EXPECT_NE(p.type, PropertyType::NotAssigned) << p.name;
    }
    EXPECT_TRUE(r.setting(EventRegistry::SongFile).isFile);
    EXPECT_GT(r.setting(EventRegistry::Bpm).float_min, 0.f);
}
