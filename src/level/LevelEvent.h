// A level event: a change attached to one floor (a new tempo, a twirl, …) with one
// value per property of its kind's definition.
#pragma once

#include "level/EventDefinitions.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Vorlo {

/// A problem found while reading a level: where (a JSON pointer into the file,
/// "/actions/3/eventType") and what. Errors make the whole reading fail; warnings
/// leave a usable result.
struct LevelProblem {
    enum class Severity { Warning, Error };
    Severity severity = Severity::Error;
    std::string pointer;
    std::string message;
};

class LevelEvent {
public:
    static constexpr int32_t NoFloor = -1;

    int32_t floor = NoFloor;
    LevelEventType eventType = LevelEventType::None;
    /// One entry per property of the definition, in its order.
    std::vector<std::pair<std::string, PropertyValue>> data;
    /// The kind's definition; null for an event of kind None.
    const LevelEventInfo* info = nullptr;

    LevelEvent() = default;
    /// A new event with every property at its default (`Init`).
    LevelEvent(int32_t floor, LevelEventType type, const EventRegistry& registry = EventRegistry::shared());

    /// Reads one element of "actions". Problems go to `problems` with pointers below
    /// `pointer`; it returns false when the element cannot be read as an event (an
    /// unknown Enum value, a kind without a definition, a value of the wrong form).
    /// A kind that matches no name gives kind None: kept as read, written back as read.
    bool Decode(const nlohmann::ordered_json& tree, const std::string& pointer, std::vector<LevelProblem>& problems,
                const EventRegistry& registry = EventRegistry::shared());

    /// The members of the event on one line, without braces.
    std::string Encode() const;

    /// The value of a property, or null.
    const PropertyValue* get(std::string_view name) const;
    PropertyValue* get(std::string_view name);

    /// The element as read, for an event of kind None (written back unchanged).
    const nlohmann::ordered_json& unread() const { return unread_; }

private:
    nlohmann::ordered_json unread_;
};

}  // namespace Vorlo
