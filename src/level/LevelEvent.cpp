/*
 * Converts a single level event between JSON and its list of named property values. The definition
 * found in the registry drives both directions: the constructor and Decode fill data in the order
 * of its properties, and Encode walks data in that same order, using each property's type to
 * choose the text form. An event whose kind is not recognised takes a separate path, in which
 * Decode stores the whole tree and Encode writes it out again from there. Both readInt32 and
 * readFloat refuse numbers that do not fit, which Decode turns into errors.
 */
#include "level/LevelEvent.h"

#include "level/LevelTextFormat.h"
#include "platform/json_lenient.h"
#include "platform/log.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

using nlohmann::ordered_json;

namespace Vorlo {
namespace {

constexpr const char* kEventType = "eventType";
constexpr const char* kFloor = "floor";

// A whole number in the int32 range; a fraction is rounded, halves to even.
std::optional<int32_t> readInt32(const ordered_json& v) {
    if (v.is_number_integer()) {
        // Unsigned values are handled first, since one above the signed 64-bit range would wrap if
        // read as int64_t.
        if (v.is_number_unsigned()) {
            auto u = v.get<uint64_t>();
            if (u > uint64_t(std::numeric_limits<int32_t>::max())) return std::nullopt;
            return int32_t(u);
        }
        auto i = v.get<int64_t>();
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) return std::nullopt;
        return int32_t(i);
    }
    if (v.is_number_float()) {
        // The range is tested after rounding, so 2147483647.4 is accepted while 2147483647.6
        // rounds up past the limit and is refused. The negated test also catches NaN.
        double d = std::nearbyint(v.get<double>());
        if (!(d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max())) return std::nullopt;
        return int32_t(d);
    }
    return std::nullopt;
}

std::optional<float> readFloat(const ordered_json& v) {
    if (!v.is_number()) return std::nullopt;
    // Finiteness is checked on the float, not the double: 1e39 is a valid double but becomes
    // infinite here and is refused.
    float f = float(v.get<double>());
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

}  // namespace

// Gives a new event the default of each property. Without a definition for the kind, info is null
// and data gets no entries.
LevelEvent::LevelEvent(int32_t floor_, LevelEventType type, const EventRegistry& registry)
    : floor(floor_), eventType(type), info(registry.find(LevelEventTypeName(type))) {
    if (!info) return;
    for (const PropertyInfo& p : info->propertiesInfo) data.emplace_back(p.name, p.value_default);
}

// Searches from the front and gives null when the name is absent. The result points into the event
// itself, so a write through the non-const overload changes the event.
const PropertyValue* LevelEvent::get(std::string_view name) const {
    for (const auto& [key, value] : data)
        if (key == name) return &value;
    return nullptr;
}

PropertyValue* LevelEvent::get(std::string_view name) {
    // Casting const away is legitimate because this overload is only reached on an event that is
    // not const.
    return const_cast<PropertyValue*>(std::as_const(*this).get(name));
}

// Starts from a blank event, so nothing of the earlier contents survives, even on failure. A false
// result means that at least one error was added to problems; true may still come with a warning.
bool LevelEvent::Decode(const ordered_json& tree, const std::string& pointer, std::vector<LevelProblem>& problems,
                        const EventRegistry& registry) {
    auto error = [&](const std::string& key, std::string message) {
        problems.push_back({LevelProblem::Severity::Error, pointer + (key.empty() ? "" : "/" + engine::jsonPointerToken(key)),
                            std::move(message)});
        return false;
    };
    *this = LevelEvent{};
    if (!tree.is_object()) return error("", "an action must be a JSON object");

    std::string kindText;
    if (auto it = tree.find(kEventType); it != tree.end() && it->is_string()) kindText = it->get<std::string>();
    const EnumType& kinds = *FindEnumType("LevelEventType");
    if (auto v = ParseEnumIgnoreCase(kinds, kindText, int(LevelEventType::None))) eventType = LevelEventType(*v);

    // The floor is read before the kind is examined, so that events of unknown kinds have theirs
    // as well. A missing floor is no error, and the field keeps the value it got from the reset.
    if (auto it = tree.find(kFloor); it != tree.end()) {
        auto f = readInt32(*it);
        if (!f) return error(kFloor, "\"floor\" must be a whole number");
        floor = *f;
    }

    // Returning true keeps the event in the level's list. Its info is not looked up and no
    // properties are decoded.
    if (eventType == LevelEventType::None) {
        // Unknown kinds (perhaps from a newer editor) are kept as read and written back.
        unread_ = tree;
        problems.push_back({LevelProblem::Severity::Warning, pointer + "/" + kEventType,
                            fmt::format("unknown event kind \"{}\": kept as it is and ignored", kindText)});
        return true;
    }

    // Look the definition up by the canonical name, so "setspeed" finds SetSpeed's.
    std::string_view canonical = LevelEventTypeName(eventType);
    info = registry.find(canonical);
    if (!info) return error(kEventType, fmt::format("the event kind \"{}\" has no definition", canonical));

    // A bad property clears this flag but does not stop the loop, so the remaining properties are
    // checked and reported too.
    bool ok = true;
    for (const PropertyInfo& p : info->propertiesInfo) {
        auto it = tree.find(p.name);
        if (it == tree.end()) {
            // A property missing from the file is only logged and not added to problems, so the
            // level loads with the default in its place.
            engine::log::warning("Property " + p.name + " wasn't found on LevelEvent " + kindText + "\n" + "Resetting " +
                                 p.name + " to: " + DescribeValue(p.value_default, p));
            data.emplace_back(p.name, p.value_default);
            continue;
        }
        const ordered_json& v = *it;
        // Stays empty (monostate) when the value is refused or the property has no type. It is
        // appended all the same, which keeps data in step with the order of the definition.
        PropertyValue value;
        switch (p.type) {
            case PropertyType::Bool:
                if (!v.is_boolean()) ok = error(p.name, fmt::format("\"{}\" must be true or false", p.name));
                else value = v.get<bool>();
                break;
            case PropertyType::Int:
                if (auto i = readInt32(v)) value = *i;
                else ok = error(p.name, fmt::format("\"{}\" must be a whole number in the 32-bit range", p.name));
                break;
            case PropertyType::Float:
                if (auto f = readFloat(v)) value = *f;
                else ok = error(p.name, fmt::format("\"{}\" must be a finite number", p.name));
                break;
            case PropertyType::String:
            // Text and colours are lenient: a value that is not a string becomes empty text
            // without an error.
            case PropertyType::Color: value = v.is_string() ? v.get<std::string>() : std::string{}; break;
            case PropertyType::Enum: {
                std::optional<int> e;
                if (v.is_string() && p.enumType) e = p.enumType->find(v.get<std::string>());
                if (e) value = EnumValue{*e};
                else
                    ok = error(p.name, fmt::format("\"{}\" is no value of {}", v.is_string() ? v.get<std::string>() : v.dump(),
                                                   p.enumType ? p.enumType->name : "its enumeration"));
                break;
            }
            case PropertyType::NotAssigned: break;
        }
        data.emplace_back(p.name, std::move(value));
    }
    // A SetSpeed's tempo is checked against the level's (LevelData::Decode).
    return ok;
}

// Returns only the members, without the surrounding braces, which LevelData::Encode adds.
std::string LevelEvent::Encode() const {
    std::string out;
    if (eventType == LevelEventType::None) {
        // Written back as read: the floor, the kind's text, then the other members.
        std::vector<std::pair<std::string, std::string>> members;
        // The floor comes from the field and not from the stored tree, so a change of floor made
        // since reading is written out.
        if (floor != NoFloor) members.emplace_back(kFloor, std::to_string(floor));
        if (auto it = unread_.find(kEventType); it != unread_.end())
            members.emplace_back(kEventType, it->is_string() ? LevelText::QuoteText(it->get<std::string>()) : it->dump());
        if (unread_.is_object())
            for (auto it = unread_.begin(); it != unread_.end(); ++it) {
                // Both keys were handled above, and taking them again from the tree would write
                // them twice.
                if (it.key() == kFloor || it.key() == kEventType) continue;
                // Nested values may hold strings with invalid UTF-8, on which dump throws by
                // default; the replace handler substitutes those bytes instead.
                members.emplace_back(it.key(), it->is_string() ? LevelText::QuoteText(it->get<std::string>())
                                                               : it->dump(-1, ' ', false, ordered_json::error_handler_t::replace));
            }
        // The members are gathered first because AppendMember must be told which one is last.
        for (size_t i = 0; i < members.size(); ++i)
            LevelText::AppendMember(out, 0, members[i].first, members[i].second, i + 1 == members.size());
        return out;
    }
    if (floor != NoFloor) LevelText::AppendMember(out, 0, kFloor, std::to_string(floor), false);
    LevelText::AppendMember(out, 0, kEventType, LevelText::QuoteText(LevelEventTypeName(eventType)), false);
    for (size_t i = 0; i < data.size(); ++i) {
        const std::string& name = data[i].first;
        const PropertyValue& value = data[i].second;
        const PropertyInfo* p = info ? info->property(name) : nullptr;
        // Without a definition, or for a name it does not list, the type is NotAssigned and the
        // value is logged and left out below.
        PropertyType type = p ? p->type : PropertyType::NotAssigned;
        // A value of another form than its property's (set by hand) is written as the default.
        auto as = [&]<class T>(T fallback) {
            // Tries the value, then the property's default, then the fallback. An Int property
            // that holds the float 2.5 and has a default of 4 is written as 4.
            if (const T* v = std::get_if<T>(&value)) return *v;
            if (const T* d = p ? std::get_if<T>(&p->value_default) : nullptr) return *d;
            return fallback;
        };
        std::string text;
        switch (type) {
            case PropertyType::Bool: text = as(false) ? "true" : "false"; break;
            case PropertyType::Int: text = std::to_string(as(int32_t(0))); break;
            case PropertyType::Float: text = LevelText::FormatFloat(as(0.f)); break;
            case PropertyType::String:
            case PropertyType::Color: text = LevelText::QuoteText(as(std::string{})); break;
            case PropertyType::Enum:
                // Using p unchecked is fine here, since the type can only be Enum if p was found.
                text = LevelText::QuoteText(p->enumType ? p->enumType->nameOf(as(EnumValue{}).value) : "");
                break;
            case PropertyType::NotAssigned: engine::log::warning(name + " not parsed!"); continue;
        }
        LevelText::AppendMember(out, 0, name, text, i + 1 == data.size());
    }
    return out;
}

}  // namespace Vorlo
