// The registry of component kinds a level scene may place on its objects.
//
// A kind has a name ("ffxFlash", "scrPulseOnBeat"), typed fields with defaults and
// limits, and a maker that adds the component to an object from the values read.
// Each folder registers its kinds once (the effects and decorations here, the menu
// texts in menus/); the scene reader checks every component against this registry,
// so an unknown kind, an unknown field or a value of the wrong type is found when
// the scene is read (with its line and column), never while it plays.
#pragma once

#include "platform/math.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Component;
class GameObject;
}

namespace scenery {

enum class FieldType { Number, Integer, Bool, Colour, Text, Object, List };

/// One value of a field, as read; lists hold their elements.
struct FieldValue {
    FieldType type = FieldType::Number;
    double number = 0;
    bool flag = false;
    engine::Color colour = engine::Color::white();
    std::string text;  ///< a text, or an object's name for FieldType::Object
    std::vector<FieldValue> list;

    static FieldValue Number(double v) { FieldValue f; f.type = FieldType::Number, f.number = v; return f; }
    static FieldValue Integer(long long v) { FieldValue f; f.type = FieldType::Integer, f.number = double(v); return f; }
    static FieldValue Bool(bool v) { FieldValue f; f.type = FieldType::Bool, f.flag = v; return f; }
    static FieldValue Colour(engine::Color c) { FieldValue f; f.type = FieldType::Colour, f.colour = c; return f; }
    static FieldValue Text(std::string s) { FieldValue f; f.type = FieldType::Text, f.text = std::move(s); return f; }
    static FieldValue Object(std::string name) { FieldValue f; f.type = FieldType::Object, f.text = std::move(name); return f; }
    static FieldValue List(FieldType element) { FieldValue f; f.type = FieldType::List; f.list.clear(); f.number = double(int(element)); return f; }
};

struct FieldSpec {
    std::string name;
    FieldType type = FieldType::Number;
    FieldValue defaultValue;
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    FieldType element = FieldType::Number;  ///< of a list
    /// For texts: the values allowed (empty: any text).
    std::vector<std::string> choices;
    /// An object field that must name an object (else it may be left empty).
    bool required = false;
};

class SceneryContext;

/// The values of one placed component, by field name, with defaults filled in.
class ComponentFields {
public:
    ComponentFields() = default;
    ComponentFields(std::vector<std::pair<std::string, FieldValue>> values, SceneryContext* context)
        : values_(std::move(values)), context_(context) {}

    const FieldValue* find(std::string_view name) const;
    double number(std::string_view name, double fallback = 0) const;
    int integer(std::string_view name, int fallback = 0) const;
    bool flag(std::string_view name, bool fallback = false) const;
    engine::Color colour(std::string_view name, engine::Color fallback = engine::Color::white()) const;
    std::string text(std::string_view name) const;
    /// The object a reference names, or null (empty, or not in the scene).
    engine::GameObject* object(std::string_view name) const;
    std::vector<engine::GameObject*> objects(std::string_view name) const;
    std::vector<double> numbers(std::string_view name) const;
    std::vector<engine::Color> colours(std::string_view name) const;
    std::vector<std::string> texts(std::string_view name) const;
    const std::vector<std::pair<std::string, FieldValue>>& values() const { return values_; }

private:
    std::vector<std::pair<std::string, FieldValue>> values_;
    SceneryContext* context_ = nullptr;
};

struct ComponentKind {
    std::string name;
    std::vector<FieldSpec> fields;
    /// Adds the component to `object`; returns it (null when it could not be made).
    std::function<engine::Component*(engine::GameObject& object, const ComponentFields& fields)> make;
    /// The effect fires when a planet lands on its floor (placed on floor objects).
    bool isEffect = false;
    /// A beat-reactive decoration: left out at Low visual quality.
    bool isDecoration = false;

    const FieldSpec* field(std::string_view name) const;
};

class ComponentRegistry {
public:
    /// The registry of the process.
    static ComponentRegistry& instance();

    /// Adds a kind; a second kind of the same name replaces the first (with a warning).
    void add(ComponentKind kind);
    const ComponentKind* find(std::string_view name) const;
    const std::vector<ComponentKind>& kinds() const { return kinds_; }

private:
    std::vector<ComponentKind> kinds_;
};

// --- Field shortcuts for registrations
FieldSpec Number(std::string name, double value, double min = -1e9, double max = 1e9);
FieldSpec Integer(std::string name, long long value, double min = -1e9, double max = 1e9);
FieldSpec Bool(std::string name, bool value);
FieldSpec Colour(std::string name, engine::Color value);
FieldSpec Text(std::string name, std::string value = {}, std::vector<std::string> choices = {});
FieldSpec Object(std::string name, bool required = true);
FieldSpec List(std::string name, FieldType element, double min = -1e9, double max = 1e9);

/// The name of a field type as messages show it ("a number", "an object's name").
std::string_view DescribeType(FieldType type);

}  // namespace scenery
