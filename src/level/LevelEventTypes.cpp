/*
 * Maps enumeration names to integers and back through one built-in table. FindEnumType picks an
 * enumeration by name, and the EnumType it returns answers both directions by position in its name
 * list. The LevelEventType helpers go through the same table, so they accept and give its
 * spellings. Exact and case-insensitive matching are separate functions, and only the second logs
 * a miss.
 */
#include "level/LevelEventTypes.h"

#include "platform/log.h"

#include <array>
#include <cctype>

namespace Vorlo {

std::optional<int> EnumType::find(std::string_view valueName) const {
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] == valueName) return int(i);
    return std::nullopt;
}

std::string_view EnumType::nameOf(int value) const {
    return value >= 0 && size_t(value) < values.size() ? values[size_t(value)] : std::string_view{};
}

const EnumType* FindEnumType(std::string_view name) {
    // Built on the first call and kept for the process, so returned pointers stay valid. Position
    // is value: "Twirl" must stay third to match LevelEventType::Twirl = 2.
    static const std::array<EnumType, 6> types{{
        {"LevelEventType", {"None", "SetSpeed", "Twirl", "LevelSettings", "SongSettings", "MoveCamera"}},
        {"LevelEventExecutionTime", {"OnPrebar", "OnBar", "Special"}},
        {"HitMargin", {"TooEarly", "VeryEarly", "EarlyPerfect", "Perfect", "LatePerfect", "VeryLate", "TooLate"}},
        {"FloorIcon", {"None", "Snail", "DoubleSnail", "Rabbit", "DoubleRabbit", "Swirl", "SwirlCW", "SameSpeed", "ForceNone"}},
        {"TileFlashStyle", {"Rando", "Christmas", "PureWhite", "OnlyTopWhite", "AlwaysOn", "AlwaysBlack", "RandomGlowSprites"}},
        {"Ease", {"Linear", "InSine", "OutSine", "InOutSine", "InQuad", "OutQuad", "InOutQuad", "InCubic", "OutCubic", "InOutCubic"}},
    }};
    for (const EnumType& t : types)
        if (t.name == name) return &t;
    return nullptr;
}

}  // namespace Vorlo

std::string_view LevelEventTypeName(LevelEventType type) {
    // The result is dereferenced without a test, so the table must keep its "LevelEventType"
    // entry.
    return Vorlo::FindEnumType("LevelEventType")->nameOf(int(type));
}

std::optional<LevelEventType> LevelEventTypeFromExactName(std::string_view text) {
    if (auto v = Vorlo::FindEnumType("LevelEventType")->find(text)) return LevelEventType(*v);
    return std::nullopt;
}

std::optional<int> ParseEnumIgnoreCase(const Vorlo::EnumType& type, std::string_view text, int fallback) {
    // std::tolower is undefined for negative values other than EOF, hence the casts to unsigned
    // char.
    auto equalIgnoringCase = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    };
    for (size_t i = 0; i < type.values.size(); ++i)
        if (equalIgnoringCase(type.values[i], text)) return int(i);
    engine::log::warning("ParseEnum(): Returned default value " + std::string(type.nameOf(fallback)) +
                         " because couldn't find string value " + std::string(text));
    // The fallback is only named in the log; the caller gets nothing and must choose a value
    // itself.
    return std::nullopt;
}
