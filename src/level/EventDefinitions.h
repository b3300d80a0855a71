// Definitions of level event kinds and of the song and level settings, read from the
// resource "LevelEditorProperties" (content/LevelEditorProperties.json).
//
// Each kind lists its properties as PropertyInfo records (type, default, limits,
// unit, label key). The level file reader and writer type event values by them and
// the inspector builds its rows from them.
#pragma once

#include "level/LevelEventTypes.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Vorlo {

/// A value of an Enum property: the integer value in its enumeration.
struct EnumValue {
    int value = 0;
    bool operator==(const EnumValue&) const = default;
};

/// One property value: nothing (untyped property), Bool, Int, Float, String/File/Color, Enum.
using PropertyValue = std::variant<std::monostate, bool, int32_t, float, std::string, EnumValue>;

struct LevelEventInfo;

struct PropertyInfo {
    std::string name;
    int32_t order = 0;
    PropertyType type = PropertyType::NotAssigned;
    const EnumType* enumType = nullptr;
    std::string unit;
    std::string customLocalizationKey;
    const LevelEventInfo* levelEventInfo = nullptr;  ///< none for settings properties
    PropertyValue value_default;
    int32_t int_min = std::numeric_limits<int32_t>::min();
    int32_t int_max = std::numeric_limits<int32_t>::max();
    float float_min = -std::numeric_limits<float>::infinity();
    float float_max = std::numeric_limits<float>::infinity();
    /// "File" properties are strings that name a file (the inspector offers a file picker).
    bool isFile = false;

    PropertyInfo() = default;
    /// Builds the record from one definition object; `owner` is null for settings.
    PropertyInfo(const nlohmann::ordered_json& definition, const LevelEventInfo* owner);

    /// The value clamped to [float_min, float_max]; a NaN gives the default.
    float Validate(float value) const;
    /// The value clamped to [int_min, int_max].
    int32_t Validate(int32_t value) const;
};

struct LevelEventInfo {
    std::string name;
    LevelEventType type = LevelEventType::None;
    /// Properties in resource order (the order of event data, inspector rows and written members).
    std::vector<PropertyInfo> propertiesInfo;
    LevelEventExecutionTime executionTime = LevelEventExecutionTime::OnBar;

    const PropertyInfo* property(std::string_view propertyName) const;
};

/// Text of a value as the log shows it ("160", "True", "Linear", …).
std::string DescribeValue(const PropertyValue& value, const PropertyInfo& info);

/// The registry of event definitions and the seven settings records.
///
/// The editor owns it and loads it at start; until the editor exists the shared
/// instance below (loaded from the content folder on first use) stands in for it.
class EventRegistry {
public:
    /// Settings fields, in the resource's fixed order.
    enum Setting { SongFile, Bpm, Offset, Volume, Artist, SongName, Author, SettingCount };

    /// Reads the resource text; false (registry empty) when it does not have the
    /// required shape. Problems that leave the rest usable are logged as warnings.
    bool LoadEditorProperties(std::string_view text, std::string* error = nullptr);

    /// The definition registered under this exact (case-sensitive) name.
    const LevelEventInfo* find(std::string_view name) const;
    /// Definitions in registry order.
    const std::vector<std::unique_ptr<LevelEventInfo>>& levelEventsInfo() const { return events_; }
    /// Record of a settings field (empty record when the resource lacks it).
    const PropertyInfo& setting(Setting s) const { return settings_[size_t(s)]; }

    /// Looks up the localized text of a key (String defaults). Thin stand-in until the
    /// string table exists: returns the key itself.
    static inline std::function<std::string(const std::string& key)> localize;

    /// The shared registry, loaded from content/LevelEditorProperties.json on first use.
    static const EventRegistry& shared();
    /// Replaces the shared registry (tests); null restores loading from the content folder.
    static void setShared(std::shared_ptr<const EventRegistry> registry);

private:
    std::vector<std::unique_ptr<LevelEventInfo>> events_;
    std::array<PropertyInfo, SettingCount> settings_;
};

}  // namespace Vorlo
