// The enumerations of level events and their property records, and the table of
// enumerations that an Enum property may name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class LevelEventType { None = 0, SetSpeed = 1, Twirl = 2, LevelSettings = 3, SongSettings = 4, MoveCamera = 5 };
enum class LevelEventExecutionTime { OnPrebar = 0, OnBar = 1, Special = 2 };

namespace Vorlo {

enum class PropertyType { NotAssigned = 0, Bool = 1, Int = 2, Float = 3, String = 4, Color = 5, Enum = 6 };
enum class ControlType { NotAssigned = 0, InputField = 1, ColorPicker = 2, Dropdown = 3, ToggleGroup = 4, File = 5 };

/// An enumeration by name: its value names, the i-th having the integer value i.
struct EnumType {
    std::string_view name;
    std::vector<std::string_view> values;

    /// Value of `valueName` (exact match), if any.
    std::optional<int> find(std::string_view valueName) const;
    /// Name of `value`, or empty text when out of range.
    std::string_view nameOf(int value) const;
};

/// The enumerations an Enum property may name ("LevelEventType", "FloorIcon", …); null when unknown.
const EnumType* FindEnumType(std::string_view name);

}  // namespace Vorlo

/// Name of an event kind ("SetSpeed" …).
std::string_view LevelEventTypeName(LevelEventType type);
/// The kind whose name equals `text` exactly.
std::optional<LevelEventType> LevelEventTypeFromExactName(std::string_view text);

/// Matches `text` against the value names of `type` ignoring letter case. When none
/// matches, logs "ParseEnum(): Returned default value <name of fallback> because
/// couldn't find string value <text>" and returns nothing.
std::optional<int> ParseEnumIgnoreCase(const Vorlo::EnumType& type, std::string_view text, int fallback);
