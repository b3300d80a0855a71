/*
 * Reads the JSON definitions of level events and level settings into typed records that can be
 * looked up by name. LoadEditorProperties() checks the overall structure, then builds one record
 * per event kind and lets the PropertyInfo constructor decode each property's type, default and
 * range. Those records later clamp values and turn them into text. shared() loads the content
 * folder's file on first use and hands the same registry to everyone, unless setShared() has put
 * another in place. EventRegistry::localize must be set before loading, since text defaults are
 * translated while the records are built.
 */
#include "level/EventDefinitions.h"
#include "base/DataFolders.h"

#include "platform/json_lenient.h"
#include "platform/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <mutex>
#include <sstream>

using nlohmann::ordered_json;

namespace Vorlo {
namespace {

// A missing key and a value that is not a string give the same empty result, so callers cannot
// tell them apart.
std::string textOf(const ordered_json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

// The caller must have checked that the value is a number. Rounding gives 2 for 2.5 and 4 for 3.5.
// Clamping comes before the cast because converting an out-of-range double to an integer is
// undefined; 1e12 ends as 2147483647.
int32_t toInt32(const ordered_json& v) {
    double d = v.get<double>();
    d = std::nearbyint(d);  // halves to even
    d = std::clamp(d, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max()));
    return int32_t(d);
}

}  // namespace

// The owner is kept as a plain pointer and must outlive this record; it is null for level
// settings. A default of the wrong JSON type is replaced by the type's fallback value and does not
// reject the property.
PropertyInfo::PropertyInfo(const ordered_json& definition, const LevelEventInfo* owner) : levelEventInfo(owner) {
    name = textOf(definition, "name");
    std::string word = textOf(definition, "type");
    unit = textOf(definition, "unit");
    customLocalizationKey = textOf(definition, "key");
    // The returned pointers lead into the definition itself and are used only during construction;
    // null means the key is absent.
    auto find = [&](const char* key) -> const ordered_json* {
        auto it = definition.find(key);
        return it == definition.end() ? nullptr : &*it;
    };
    const ordered_json* def = find("default");
    const ordered_json* min = find("min");
    const ordered_json* max = find("max");
    auto number = [](const ordered_json* v) { return v && v->is_number(); };

    if (word == "Float") {
        type = PropertyType::Float;
        value_default = number(def) ? float(def->get<double>()) : 0.f;
        // A bound that is missing or not a number leaves the field's initial limit in place.
        if (number(min)) float_min = float(min->get<double>());
        if (number(max)) float_max = float(max->get<double>());
    } else if (word == "Bool") {
        type = PropertyType::Bool;
        value_default = def && def->is_boolean() ? def->get<bool>() : false;
    } else if (word == "Int") {
        type = PropertyType::Int;
        value_default = number(def) ? toInt32(*def) : int32_t(0);
        if (number(min)) int_min = toInt32(*min);
        if (number(max)) int_max = toInt32(*max);
    } else if (word == "Color") {
        type = PropertyType::Color;
        value_default = def && def->is_string() ? def->get<std::string>() : std::string("ffffff");
    } else if (word == "File") {
        // Files share the String type and differ by the isFile flag; their default is taken
        // literally, not as a localization key.
        type = PropertyType::String;
        isFile = true;
        value_default = def && def->is_string() ? def->get<std::string>() : std::string{};
    } else if (word == "String") {
        type = PropertyType::String;
        // The default is a localization key, translated once here, so a later change of language
        // does not alter it. Without a localize hook the key itself becomes the text.
        std::string key = def && def->is_string() ? def->get<std::string>() : std::string{};
        value_default = key.empty() ? key : (EventRegistry::localize ? EventRegistry::localize(key) : key);
    } else if (word.rfind("Enum:", 0) == 0) {
        // Drops the five characters of "Enum:", so "Enum:LevelEventExecutionTime" looks up
        // "LevelEventExecutionTime".
        std::string enumName = word.substr(5);
        enumType = FindEnumType(enumName);
        if (!enumType) {
            engine::log::warning("didn't recognize type: " + word);
        } else {
            type = PropertyType::Enum;
            std::optional<int> v;
            if (def && def->is_string()) v = enumType->find(def->get<std::string>());
            if (!v)
                engine::log::warning("Default value for type: " + enumName + " doesn't exist; it should for enums.");
            // A missing or unknown default becomes the value 0 after the warning.
            value_default = EnumValue{v.value_or(0)};
        }
    } else {
        // Only warns: type and value_default keep their initial values, and LoadEditorProperties()
        // still stores the property.
        engine::log::warning("didn't recognize type: " + word);
    }
}

float PropertyInfo::Validate(float value) const {
    // NaN has to be replaced first, because its comparisons are all false and std::clamp would
    // return it unchanged. The replacement is clamped as well.
    if (std::isnan(value)) {
        const float* d = std::get_if<float>(&value_default);
        value = d ? *d : 0.f;
    }
    return std::clamp(value, float_min, float_max);
}

int32_t PropertyInfo::Validate(int32_t value) const { return std::clamp(value, int_min, int_max); }

// Names must match exactly, including case. The pointer leads into propertiesInfo and becomes
// invalid when that vector grows.
const PropertyInfo* LevelEventInfo::property(std::string_view propertyName) const {
    for (const PropertyInfo& p : propertiesInfo)
        if (p.name == propertyName) return &p;
    return nullptr;
}

std::string DescribeValue(const PropertyValue& value, const PropertyInfo& info) {
    struct Visitor {
        const PropertyInfo& info;
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(int32_t i) const { return std::to_string(i); }
        // Gives the shortest text that reads back as the same float, "0.1" for 0.1, where
        // std::to_string would write "0.100000".
        std::string operator()(float f) const { return fmt::format("{}", f); }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(EnumValue e) const {
            return info.enumType ? std::string(info.enumType->nameOf(e.value)) : std::to_string(e.value);
        }
    };
    return std::visit(Visitor{info}, value);
}

// Replaces all earlier content, so pointers from find() do not survive a reload. Errors in the
// outer structure end the load with an empty registry and false; a bad single entry is skipped and
// the rest still loads.
bool EventRegistry::LoadEditorProperties(std::string_view text, std::string* error) {
    events_.clear();
    settings_ = {};
    auto fail = [&](std::string message) {
        events_.clear();
        settings_ = {};
        if (error) *error = std::move(message);
        return false;
    };
    auto parsed = engine::parseLenientJson(text);
    if (!parsed) return fail(parsed.error.describe());
    const ordered_json& root = *parsed.value;
    if (!root.is_object()) return fail("the definitions are not a JSON object");
    auto events = root.find("levelEvents");
    if (events == root.end() || !events->is_array()) return fail("the array \"levelEvents\" is missing");
    auto settings = root.find("settings");
    if (settings == root.end() || !settings->is_object()) return fail("the object \"settings\" is missing");
    auto settingProps = settings->find("properties");
    if (settingProps == settings->end() || !settingProps->is_array())
        return fail("the array \"properties\" of \"settings\" is missing");

    const EnumType& executionTimes = *FindEnumType("LevelEventExecutionTime");
    for (const ordered_json& e : *events) {
        if (!e.is_object()) continue;
        // Allocated on its own so that its address stays fixed: the properties point back to it,
        // and neither the growth of events_ nor the move at the end of the loop shifts it.
        auto info = std::make_unique<LevelEventInfo>();
        info->name = textOf(e, "name");
        auto type = LevelEventTypeFromExactName(info->name);
        if (!type || *type == LevelEventType::None) {
            engine::log::warningf("LevelEditorProperties: \"{}\" is no event kind; its definition is skipped", info->name);
            continue;
        }
        // Searches the events stored so far, so the first of two equal names wins.
        if (find(info->name)) {
            engine::log::warningf("LevelEditorProperties: \"{}\" is defined twice; the first definition is kept", info->name);
            continue;
        }
        info->type = *type;
        std::string when = textOf(e, "executionTime");
        if (auto v = ParseEnumIgnoreCase(executionTimes, when, int(LevelEventExecutionTime::OnBar)))
            info->executionTime = LevelEventExecutionTime(*v);
        if (auto props = e.find("properties"); props != e.end() && props->is_array()) {
            for (const ordered_json& p : *props) {
                if (!p.is_object()) continue;
                // Built before the duplicate test, which needs its name; a dropped duplicate can
                // therefore still log warnings about its type or default.
                PropertyInfo record(p, info.get());
                record.order = 0;
                if (info->property(record.name)) {
                    engine::log::warningf("LevelEditorProperties: {} has two properties \"{}\"", info->name, record.name);
                    continue;
                }
                info->propertiesInfo.push_back(std::move(record));
            }
        }
        events_.push_back(std::move(info));
    }
    // A wrong SetSpeed definition is only reported; the load still succeeds.
    if (const LevelEventInfo* speed = find("SetSpeed")) {
        const PropertyInfo* bpm = speed->property("beatsPerMinute");
        if (!bpm || bpm->type != PropertyType::Float)
            engine::log::warning("LevelEditorProperties: SetSpeed needs the Float property \"beatsPerMinute\"");
    }
    size_t n = 0;
    for (const ordered_json& p : *settingProps) {
        if (n == SettingCount) break;
        // The slot advances only for objects, so in a list of object, null, object the third entry
        // lands in slot 1. Missing entries leave the remaining slots at their defaults.
        if (p.is_object()) settings_[n++] = PropertyInfo(p, nullptr);
    }
    if (settingProps->size() != SettingCount)
        engine::log::warningf("LevelEditorProperties: \"settings\" should hold {} properties, not {}", int(SettingCount),
                              settingProps->size());
    return true;
}

const LevelEventInfo* EventRegistry::find(std::string_view name) const {
    for (const auto& e : events_)
        if (e->name == name) return e.get();
    return nullptr;
}

namespace {

// A static inside a function is created on first use, so the lock and the slot work even when
// called during the start-up of other static objects.
std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<const EventRegistry>& sharedSlot() {
    static std::shared_ptr<const EventRegistry> slot;
    return slot;
}

}  // namespace

// The lock is held during the whole load and is not recursive, so the localize hook must not call
// shared() or setShared(). The returned reference outlasts the lock; after a setShared() it stays
// valid only if something else still owns that registry.
const EventRegistry& EventRegistry::shared() {
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    if (!slot) {
        auto registry = std::make_shared<EventRegistry>();
        std::string path = (DataFolders::content() / "LevelEditorProperties.json").string();
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!in) engine::log::errorf("cannot read {}", path);
        else if (!registry->LoadEditorProperties(text.str(), &error)) engine::log::errorf("{}: {}", path, error);
        // Stored even when reading or parsing failed, so a bad file is logged once and callers get
        // an empty registry instead of a new attempt each time.
        slot = std::move(registry);
    }
    return *slot;
}

// Passing null empties the slot, and the next shared() loads the file again.
void EventRegistry::setShared(std::shared_ptr<const EventRegistry> registry) {
    std::lock_guard lock(sharedMutex());
    sharedSlot() = std::move(registry);
}

}  // namespace Vorlo
