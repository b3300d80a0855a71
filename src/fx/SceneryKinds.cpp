/*
 * Stores the kinds of component a scene can place, gives their makers typed access to the values
 * read, and offers short constructors for field specs. A registration describes its fields with
 * those constructors and hands the kind to the registry. The scenery reader looks the kind up by
 * name, copies its defaults and checks values against its specs; at build time the maker receives
 * the result as a ComponentFields. Its accessors answer an absent field with a fallback, null or
 * an empty result. Kinds must be registered before scenery is read, because descriptions keep
 * pointers into the registry.
 */
#include "fx/SceneryKinds.h"

#include "fx/Scenery.h"
#include "platform/log.h"

#include <cmath>

namespace scenery {

// Returns the first entry of that name. The pointer leads into values_, so it is good only as long
// as this ComponentFields lives.
const FieldValue* ComponentFields::find(std::string_view name) const {
    for (auto& [n, v] : values_)
        if (n == name) return &v;
    return nullptr;
}

double ComponentFields::number(std::string_view name, double fallback) const {
    const FieldValue* v = find(name);
    // Whole numbers are stored in the same double, so both types are accepted. A value that is not
    // finite counts as missing.
    return v && (v->type == FieldType::Number || v->type == FieldType::Integer) && std::isfinite(v->number) ? v->number
                                                                                                              : fallback;
}

int ComponentFields::integer(std::string_view name, int fallback) const {
    double d = number(name, fallback);
    // The limits keep the cast inside a 32-bit int, where an overflow would be undefined. Within
    // them the fraction is cut towards zero: 2.9 gives 2 and -2.9 gives -2.
    return d >= -2e9 && d <= 2e9 ? int(d) : fallback;
}

bool ComponentFields::flag(std::string_view name, bool fallback) const {
    const FieldValue* v = find(name);
    return v && v->type == FieldType::Bool ? v->flag : fallback;
}

engine::Color ComponentFields::colour(std::string_view name, engine::Color fallback) const {
    const FieldValue* v = find(name);
    return v && v->type == FieldType::Colour ? v->colour : fallback;
}

std::string ComponentFields::text(std::string_view name) const {
    const FieldValue* v = find(name);
    return v && v->type == FieldType::Text ? v->text : std::string();
}

engine::GameObject* ComponentFields::object(std::string_view name) const {
    const FieldValue* v = find(name);
    if (!v || v->type != FieldType::Object || v->text.empty() || !context_) return nullptr;
    return context_->object(v->text);
}

std::vector<engine::GameObject*> ComponentFields::objects(std::string_view name) const {
    std::vector<engine::GameObject*> out;
    // Names that lead to no object are dropped, so the result can be shorter than the list and its
    // positions need not match those of a sibling list.
    if (const FieldValue* v = find(name); v && context_)
        for (const FieldValue& e : v->list)
            if (engine::GameObject* o = context_->object(e.text)) out.push_back(o);
    return out;
}

std::vector<double> ComponentFields::numbers(std::string_view name) const {
    std::vector<double> out;
    // One result per element, in order. A field that is not a list has no elements and gives an
    // empty result.
    if (const FieldValue* v = find(name))
        for (const FieldValue& e : v->list) out.push_back(e.number);
    return out;
}

std::vector<engine::Color> ComponentFields::colours(std::string_view name) const {
    std::vector<engine::Color> out;
    if (const FieldValue* v = find(name))
        for (const FieldValue& e : v->list) out.push_back(e.colour);
    return out;
}

std::vector<std::string> ComponentFields::texts(std::string_view name) const {
    std::vector<std::string> out;
    if (const FieldValue* v = find(name))
        for (const FieldValue& e : v->list) out.push_back(e.text);
    return out;
}

const FieldSpec* ComponentKind::field(std::string_view n) const {
    for (const FieldSpec& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

ComponentRegistry& ComponentRegistry::instance() {
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::add(ComponentKind kind) {
    // Replacing in place keeps the kind's position, and pointers already handed out then show the
    // new kind. The warning comes before the move because it still needs kind.name.
    for (ComponentKind& k : kinds_)
        if (k.name == kind.name) {
            engine::log::warningf("The component kind \"{}\" is registered twice; the later one is kept", kind.name);
            k = std::move(kind);
            return;
        }
    kinds_.push_back(std::move(kind));
}

// The pointer leads into kinds_, and a later add() that grows the vector can leave it dangling.
const ComponentKind* ComponentRegistry::find(std::string_view name) const {
    for (const ComponentKind& k : kinds_)
        if (k.name == name) return &k;
    return nullptr;
}

namespace {
// Bounds default to ±1e9 here, where a plain FieldSpec has infinite ones.
FieldSpec spec(std::string name, FieldType type, FieldValue value, double min = -1e9, double max = 1e9) {
    FieldSpec f;
    f.name = std::move(name);
    f.type = type;
    f.defaultValue = std::move(value);
    f.min = min;
    f.max = max;
    return f;
}
}  // namespace

FieldSpec Number(std::string name, double value, double min, double max) {
    return spec(std::move(name), FieldType::Number, FieldValue::Number(value), min, max);
}
FieldSpec Integer(std::string name, long long value, double min, double max) {
    return spec(std::move(name), FieldType::Integer, FieldValue::Integer(value), min, max);
}
FieldSpec Bool(std::string name, bool value) { return spec(std::move(name), FieldType::Bool, FieldValue::Bool(value)); }
FieldSpec Colour(std::string name, engine::Color value) {
    return spec(std::move(name), FieldType::Colour, FieldValue::Colour(value));
}
FieldSpec Text(std::string name, std::string value, std::vector<std::string> choices) {
    FieldSpec f = spec(std::move(name), FieldType::Text, FieldValue::Text(std::move(value)));
    f.choices = std::move(choices);
    return f;
}
FieldSpec Object(std::string name, bool required) {
    FieldSpec f = spec(std::move(name), FieldType::Object, FieldValue::Object({}));
    f.required = required;
    return f;
}
FieldSpec List(std::string name, FieldType element, double min, double max) {
    // The bounds apply to each element, not to the length: the reader checks every entry against
    // this same spec.
    FieldSpec f = spec(std::move(name), FieldType::List, FieldValue::List(element), min, max);
    f.element = element;
    return f;
}

std::string_view DescribeType(FieldType type) {
    switch (type) {
        case FieldType::Number: return "a number";
        case FieldType::Integer: return "a whole number";
        case FieldType::Bool: return "true or false";
        case FieldType::Colour: return "a colour (\"#RRGGBB\" or \"#RRGGBBAA\")";
        case FieldType::Text: return "a text";
        case FieldType::Object: return "an object's name";
        case FieldType::List: return "a list";
    }
    return "a value";
}

}  // namespace scenery
