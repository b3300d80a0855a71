// Reading a level scene's "objects" list against the component registry.
#include "fx/Scenery.h"

#include "platform/json_lenient.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cmath>
#include <set>

namespace scenery {
namespace {

using Json = nlohmann::ordered_json;
using Severity = Vorlo::LevelProblem::Severity;

/// Most objects and components one scene may hold.
constexpr size_t kMaxObjects = 4096, kMaxComponents = 64, kMaxList = 1024;

// Accepts exactly "#" with six or eight hex digits, in either case. Each digit shifts the value by
// four bits, so "1A" becomes 1 * 16 + 10 = 26. Eight digits fill the 32 bits of v exactly, so
// nothing overflows. The length decides whether the value is read with or without alpha.
std::optional<engine::Color> parseHexColour(std::string_view s) {
    if (s.size() != 7 && s.size() != 9) return std::nullopt;
    if (s[0] != '#') return std::nullopt;
    uint32_t v = 0;
    for (char c : s.substr(1)) {
        int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (d < 0) return std::nullopt;
        v = v * 16 + uint32_t(d);
    }
    return s.size() == 7 ? engine::Color::hex(v) : engine::Color::hexa(v);
}

// Checks one "objects" list and collects the entries that pass. Problems do not stop the work:
// methods report them and go on, so a single read shows as many as possible. A Reader serves one
// read, since names_ is filled there and not cleared, and it must not outlive the limits and
// problem list it refers to.
class Reader {
public:
    Reader(const SceneryLimits& limits, std::vector<Vorlo::LevelProblem>& problems) : limits_(limits), problems_(problems) {}

    SceneryDescription read(const Json& list, const std::string& pointer) {
        SceneryDescription d;
        // A list of the wrong type or size ends the read with an empty description, before any
        // entry is looked at.
        if (!list.is_array()) {
            error(pointer, "\"objects\" must be a list");
            return d;
        }
        if (list.size() > kMaxObjects) {
            error(pointer, fmt::format("a scene may hold at most {} objects", kMaxObjects));
            return d;
        }
        // Names first, so a reference may point forwards.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].is_object() && list[i].contains("name") && list[i]["name"].is_string())
                names_.insert(list[i]["name"].get<std::string>());
        // The scene's own objects count as known names, so references and parents may point at
        // them although no entry describes them.
        for (const std::string& n : limits_.sceneObjects) names_.insert(n);
        std::set<std::string> seen;
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string p = pointer + "/" + std::to_string(i);
            // The count is compared before and after because the list may already hold problems,
            // from earlier entries or from the caller. Any new error, however deep in the entry,
            // drops that entry alone.
            const size_t before = errors();
            // The index in the pointer is the position in the JSON list. It differs from the
            // position in d.objects once an entry has been dropped, which is why each object
            // carries its own pointer.
            SceneryObject o = object(list[i], p);
            // The second entry of a name is the one reported and left out; the first stays,
            // provided it has no errors of its own. Floor entries have no name and skip this test,
            // so several may add to the same floor.
            if (!o.name.empty() && !seen.insert(o.name).second)
                error(p + "/name", fmt::format("there are two objects named \"{}\"", o.name));
            if (errors() == before) d.objects.push_back(std::move(o));
        }
        // Parents can be followed only when all entries are known. An error found here clears the
        // parent but keeps the object, as the entries have already been chosen.
        checkParents(d, pointer);
        return d;
    }

private:
    size_t errors() const {
        size_t n = 0;
        for (auto& p : problems_) n += p.severity == Severity::Error;
        return n;
    }
    void error(const std::string& p, std::string m) { problems_.push_back({Severity::Error, p, std::move(m)}); }

    static std::string member(const std::string& p, std::string_view key) {
        // The key is escaped as a pointer token, since a JSON pointer gives "/" and "~" a meaning
        // of their own: a key "a/b" must appear as "a~1b" to stay one step.
        return p + "/" + engine::jsonPointerToken(key);
    }

    std::optional<double> finite(const Json& v, const std::string& p, std::string_view what) {
        if (!v.is_number()) {
            error(p, fmt::format("\"{}\" must be a number", what));
            return std::nullopt;
        }
        double d = v.get<double>();
        if (!std::isfinite(d)) {
            error(p, fmt::format("\"{}\" must be a finite number", what));
            return std::nullopt;
        }
        return d;
    }

    // Reads a pair, or with allowNumber a single number for both axes: 2 becomes {2, 2}. "size"
    // and "scale" allow that short form, "position" does not.
    std::optional<engine::Vec2> vec2(const Json& v, const std::string& p, std::string_view what, bool allowNumber) {
        if (allowNumber && v.is_number()) {
            auto d = finite(v, p, what);
            if (!d) return std::nullopt;
            return engine::Vec2{float(*d), float(*d)};
        }
        if (!v.is_array() || v.size() != 2) {
            error(p, fmt::format("\"{}\" must be a list of two numbers [x, y]", what));
            return std::nullopt;
        }
        // Both numbers are read before either result is tested, so two bad coordinates give two
        // problems, each with its own pointer.
        auto x = finite(v[0], p + "/0", what), y = finite(v[1], p + "/1", what);
        if (!x || !y) return std::nullopt;
        if (std::abs(*x) > 1e6 || std::abs(*y) > 1e6) {
            error(p, fmt::format("\"{}\" lies too far out (at most 1000000 units)", what));
            return std::nullopt;
        }
        return engine::Vec2{float(*x), float(*y)};
    }

    std::optional<engine::Color> colour(const Json& v, const std::string& p, std::string_view what) {
        // A string that is not a valid hex colour falls through to the message at the end, so both
        // ways of writing a colour share one error.
        if (v.is_string())
            if (auto c = parseHexColour(v.get<std::string>())) return c;
        if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
            // Alpha starts at 1, so a list of three channels is opaque: [1, 0.5, 0] gives {1, 0.5,
            // 0, 1}.
            float ch[4] = {1, 1, 1, 1};
            bool ok = true;
            for (size_t i = 0; i < v.size(); ++i) {
                if (!v[i].is_number()) { ok = false; break; }
                double d = v[i].get<double>();
                // Written as a negated test so that NaN is refused too; comparing with d < 0 || d
                // > 1 would let it through.
                if (!(d >= 0 && d <= 1)) { ok = false; break; }
                ch[i] = float(d);
            }
            if (ok) return engine::Color{ch[0], ch[1], ch[2], ch[3]};
        }
        error(p, fmt::format("\"{}\" must be {}", what, DescribeType(FieldType::Colour)));
        return std::nullopt;
    }

    // Checks v against type, which is passed apart from spec because list elements come through
    // here again with spec.element. Bounds and choices are still read from spec, so for a list
    // they hold for each element.
    std::optional<FieldValue> value(const Json& v, const std::string& p, const FieldSpec& spec, FieldType type,
                                    std::string_view what) {
        auto range = [&](double d) -> bool {
            // Both ends are allowed: with limits 0 and 1, a value of 1 passes and 1.5 is refused.
            if (d < spec.min || d > spec.max) {
                error(p, fmt::format("\"{}\" is {}, but must be from {} to {}", what, v.dump(), spec.min, spec.max));
                return false;
            }
            return true;
        };
        // A case that breaks out has met the wrong JSON type and ends at the shared message below
        // the switch. Cases that return nothing after a more exact message avoid a second one for
        // the same value.
        switch (type) {
            case FieldType::Number: {
                auto d = finite(v, p, what);
                if (!d || !range(*d)) return std::nullopt;
                return FieldValue::Number(*d);
            }
            case FieldType::Integer:
                // The JSON number must be written as an integer: 5 passes, 5.0 is refused.
                if (!v.is_number_integer()) {
                    error(p, fmt::format("\"{}\" must be {}", what, DescribeType(type)));
                    return std::nullopt;
                }
                if (!range(double(v.get<int64_t>()))) return std::nullopt;
                return FieldValue::Integer(v.get<int64_t>());
            case FieldType::Bool:
                if (!v.is_boolean()) break;
                return FieldValue::Bool(v.get<bool>());
            case FieldType::Colour: {
                auto c = colour(v, p, what);
                if (!c) return std::nullopt;
                return FieldValue::Colour(*c);
            }
            case FieldType::Text:
                if (!v.is_string()) break;
                if (!spec.choices.empty()) {
                    bool ok = false;
                    for (auto& c : spec.choices) ok = ok || c == v.get<std::string>();
                    if (!ok) {
                        error(p, fmt::format("\"{}\" is {}, but must be one of: {}", what, v.dump(), fmt::join(spec.choices, ", ")));
                        return std::nullopt;
                    }
                }
                return FieldValue::Text(v.get<std::string>());
            case FieldType::Object: {
                if (!v.is_string()) break;
                std::string name = v.get<std::string>();
                // names_ was filled before the first entry was read, so an object further down the
                // list is found. It also holds the names of entries that are dropped for other
                // errors; such a reference passes here and is looked up again when the scene is
                // built.
                if (!name.empty() && !names_.count(name)) {
                    error(p, fmt::format("\"{}\" names the object \"{}\", which the scene does not have", what, name));
                    return std::nullopt;
                }
                return FieldValue::Object(std::move(name));
            }
            case FieldType::List: {
                if (!v.is_array()) break;
                if (v.size() > kMaxList) {
                    error(p, fmt::format("\"{}\" may hold at most {} entries", what, kMaxList));
                    return std::nullopt;
                }
                FieldValue list = FieldValue::List(spec.element);
                for (size_t i = 0; i < v.size(); ++i) {
                    if (spec.element == FieldType::List) return std::nullopt;  // lists of lists are not a field type
                    // The pointer gains the element's index while the message keeps the field's
                    // name, so an error in a long list can still be located.
                    auto e = value(v[i], p + "/" + std::to_string(i), spec, spec.element, what);
                    // One bad element gives up the whole list, and only the first bad one is
                    // reported.
                    if (!e) return std::nullopt;
                    list.list.push_back(std::move(*e));
                }
                return list;
            }
        }
        error(p, fmt::format("\"{}\" must be {}", what, DescribeType(type)));
        return std::nullopt;
    }

    // Reads one placed component, or returns nothing when any part of it is wrong. Without a known
    // kind there are no specs to check against, so those failures return at once; later ones only
    // clear ok, so that every key still gets checked.
    std::optional<SceneryComponent> component(const Json& v, const std::string& p) {
        if (!v.is_object()) {
            error(p, "a component must be an object with its \"kind\"");
            return std::nullopt;
        }
        auto k = v.find("kind");
        if (k == v.end() || !k->is_string()) {
            error(p, "a component needs its \"kind\" (a text)");
            return std::nullopt;
        }
        const ComponentKind* kind = ComponentRegistry::instance().find(k->get<std::string>());
        if (!kind) {
            error(member(p, "kind"), fmt::format("there is no component kind \"{}\"", k->get<std::string>()));
            return std::nullopt;
        }
        SceneryComponent c;
        c.kind = kind;
        c.pointer = p;
        bool ok = true;
        // Defaults go in first, in the order of the kind's specs, and values from the JSON replace
        // them below. The maker thus finds every field, whatever the file leaves out.
        for (const FieldSpec& f : kind->fields) c.fields.emplace_back(f.name, f.defaultValue);
        for (auto it = v.begin(); it != v.end(); ++it) {
            const std::string fp = member(p, it.key());
            // "kind" and "enabled" are taken before the specs are searched, so a kind cannot have
            // a settable field with either name.
            if (it.key() == "kind") continue;
            if (it.key() == "enabled") {
                if (it->is_boolean()) c.enabled = it->get<bool>();
                else ok = false, error(fp, "\"enabled\" must be true or false");
                continue;
            }
            const FieldSpec* spec = kind->field(it.key());
            if (!spec) {
                ok = false;
                error(fp, fmt::format("{} has no field \"{}\"", kind->name, it.key()));
                continue;
            }
            auto val = value(*it, fp, *spec, spec->type, it.key());
            if (!val) {
                ok = false;
                continue;
            }
            for (auto& [n, fv] : c.fields)
                if (n == spec->name) fv = std::move(*val);
        }
        // The key is looked for in the JSON and not in c.fields, where the default would hide that
        // it was left out. The message points at the component itself, as there is no value to
        // point at.
        for (const FieldSpec& f : kind->fields)
            if (f.type == FieldType::Object && f.required && !v.contains(f.name)) {
                ok = false;
                error(p, fmt::format("{} needs \"{}\" (the object it works on)", kind->name, f.name));
            }
        if (!ok) return std::nullopt;
        return c;
    }

    // Fills d from the "draw" settings. Keys may come in any order and are not tied to what is
    // drawn: a "thickness" beside an "image" is accepted and simply not used. Without a shape,
    // image, text or particles key the kind stays None and the object draws nothing.
    void drawSpec(const Json& v, const std::string& p, SceneryDraw& d) {
        if (!v.is_object()) return error(p, "\"draw\" must be an object");
        // Counts the keys that choose what is drawn, even when their value is bad, so that a shape
        // beside an image is reported along with any error in either.
        int kinds = 0;
        for (auto it = v.begin(); it != v.end(); ++it) {
            const std::string fp = member(p, it.key());
            const std::string& key = it.key();
            if (key == "shape") {
                ++kinds, d.kind = SceneryDraw::Kind::Shape;
                static const std::set<std::string> shapes{"circle", "ring", "arc", "rect", "glow"};
                if (!it->is_string() || !shapes.count(it->get<std::string>()))
                    error(fp, "\"shape\" must be one of: circle, ring, arc, rect, glow");
                else d.shape = it->get<std::string>();
            } else if (key == "image") {
                ++kinds, d.kind = SceneryDraw::Kind::Image;
                if (!it->is_string() || it->get<std::string>().empty() || it->get<std::string>().find("..") != std::string::npos ||
                    it->get<std::string>().front() == '/')
                    error(fp, "\"image\" must be a picture's file name in content/art");
                else d.image = it->get<std::string>();
            } else if (key == "text") {
                ++kinds, d.kind = SceneryDraw::Kind::Text;
                if (!it->is_string()) error(fp, "\"text\" must be a text (a string-table key)");
                else d.textKey = it->get<std::string>();
            } else if (key == "particles") {
                ++kinds, d.kind = SceneryDraw::Kind::Particles;
                if (auto r = finite(*it, fp, key)) {
                    if (*r < 0 || *r > 1000) error(fp, "\"particles\" (per second) must be from 0 to 1000");
                    else d.emissionRate = float(*r);
                }
            } else if (key == "size") {
                if (auto s = vec2(*it, fp, key, true)) {
                    // A text has one size and takes the second number: [3, 0.8] gives a text size
                    // of 0.8, while a single 0.8 sets everything alike.
                    if (s->x <= 0 || s->y <= 0 || s->x > 1e4f || s->y > 1e4f) error(fp, "\"size\" must be above 0 and at most 10000");
                    else d.size = *s, d.textSize = s->y;
                }
            } else if (key == "thickness" || key == "cornerRadius" || key == "pixelsPerUnit") {
                if (auto r = finite(*it, fp, key)) {
                    // Zero is fine for a thickness or a corner radius, but pixelsPerUnit must be
                    // above it.
                    if (*r < 0 || *r > 1e4 || (key == "pixelsPerUnit" && *r <= 0)) error(fp, fmt::format("\"{}\" is out of range", key));
                    else (key == "thickness" ? d.thickness : key == "cornerRadius" ? d.cornerRadius : d.pixelsPerUnit) = float(*r);
                }
            } else if (key == "from" || key == "sweep") {
                if (auto r = finite(*it, fp, key)) {
                    // Both signs are allowed, and 360 itself, so an arc can run either way and
                    // close into a full circle.
                    if (*r < -360 || *r > 360) error(fp, fmt::format("\"{}\" (degrees) must be from -360 to 360", key));
                    else (key == "from" ? d.from : d.sweep) = float(*r);
                }
            } else if (key == "colour") {
                if (auto c = colour(*it, fp, key)) d.colour = *c;
            } else {
                error(fp, fmt::format("\"draw\" has no setting \"{}\"", key));
            }
        }
        if (kinds > 1) error(p, "an object draws one thing: a shape, an image, a text or particles");
    }

    // Reads one entry, either an object of its own or an addition to a floor. What it returns
    // after an error may be half filled; read() sees the error count rise and discards it.
    SceneryObject object(const Json& v, const std::string& p) {
        SceneryObject o;
        o.pointer = p;
        if (!v.is_object()) {
            error(p, "an object entry must be an object");
            return o;
        }
        // Found out before the loop because keys may come in any order: a "position" ahead of
        // "floor" must be refused as well.
        const bool isFloor = v.contains("floor");
        for (auto it = v.begin(); it != v.end(); ++it) {
            const std::string fp = member(p, it.key());
            const std::string& key = it.key();
            if (key == "floor") {
                // Floors count from 0, so the count itself is already out: with 10 floors, 9 is
                // the last one accepted.
                if (!it->is_number_integer() || it->get<int64_t>() < 0) error(fp, "\"floor\" must be a floor number (0 is the first)");
                else if (size_t(it->get<int64_t>()) >= limits_.floorCount)
                    error(fp, fmt::format("floor {} is not on the path, which has floors 0 to {}", it->get<int64_t>(),
                                          limits_.floorCount == 0 ? 0 : limits_.floorCount - 1));
                else o.floor = int(it->get<int64_t>());
            } else if (key == "components") {
                if (!it->is_array()) {
                    error(fp, "\"components\" must be a list");
                    continue;
                }
                if (it->size() > kMaxComponents) {
                    error(fp, fmt::format("an object may hold at most {} components", kMaxComponents));
                    continue;
                }
                // Each component is read even after one fails, to report them all. An error in one
                // costs the whole entry, since read() drops an entry with new errors.
                for (size_t i = 0; i < it->size(); ++i)
                    if (auto c = component((*it)[i], fp + "/" + std::to_string(i))) o.components.push_back(std::move(*c));
            } else if (key == "tags") {
                bool ok = it->is_array() && it->size() <= 64;
                if (ok)
                    for (auto& t : *it) ok = ok && t.is_string() && !t.get<std::string>().empty();
                if (!ok) error(fp, "\"tags\" must be a list of texts");
                else for (auto& t : *it) o.tags.push_back(t.get<std::string>());
            } else if (isFloor) {
                error(fp, fmt::format("a floor entry holds only \"floor\", \"tags\" and \"components\", not \"{}\"", key));
            } else if (key == "layer") {
                bool ok = it->is_string();
                if (ok) {
                    ok = false;
                    for (const std::string& l : SceneryLayers()) ok = ok || l == it->get<std::string>();
                }
                if (!ok) error(fp, fmt::format("\"layer\" must be one of: {}", fmt::join(SceneryLayers(), ", ")));
                else o.layer = it->get<std::string>();
            } else if (key == "name" || key == "parent") {
                // An empty "parent" is accepted and means none, while an empty "name" is refused,
                // because names are how entries are found.
                if (!it->is_string() || (key == "name" && it->get<std::string>().empty()))
                    error(fp, fmt::format("\"{}\" must be a text", key));
                else (key == "name" ? o.name : o.parent) = it->get<std::string>();
            } else if (key == "position") {
                if (auto q = vec2(*it, fp, key, false)) o.position = *q;
            } else if (key == "scale") {
                if (auto q = vec2(*it, fp, key, true)) o.scale = *q;
            } else if (key == "rotation") {
                if (auto r = finite(*it, fp, key)) {
                    // Allows up to 100 full turns in either direction.
                    if (std::abs(*r) > 36000) error(fp, "\"rotation\" must be within ±36000 degrees");
                    else o.rotation = float(*r);
                }
            } else if (key == "order") {
                if (!it->is_number_integer() || std::abs(it->get<int64_t>()) > 100000) error(fp, "\"order\" must be a whole number within ±100000");
                else o.order = int(it->get<int64_t>());
            } else if (key == "active") {
                if (!it->is_boolean()) error(fp, "\"active\" must be true or false");
                else o.active = it->get<bool>();
            } else if (key == "draw") {
                drawSpec(*it, fp, o.draw);
            } else {
                error(fp, fmt::format("an object has no setting \"{}\"", key));
            }
        }
        // Only a missing "name" is reported here; one with a bad value was already reported in the
        // loop and would otherwise appear twice.
        if (!isFloor && o.name.empty() && v.is_object() && !v.contains("name"))
            error(p, "an object needs its \"name\" (or a \"floor\" to add to)");
        return o;
    }

    void checkParents(SceneryDescription& d, const std::string& pointer) {
        (void)pointer;
        // Clears parents that cannot be used, so that the build can link the rest. Names are
        // tested against names_, which includes the scene's own objects.
        for (size_t i = 0; i < d.objects.size(); ++i) {
            SceneryObject& o = d.objects[i];
            if (o.parent.empty()) continue;
            if (!names_.count(o.parent)) {
                error(member(o.pointer, "parent"), fmt::format("the parent \"{}\" is not an object of the scene", o.parent));
                o.parent.clear();
                continue;
            }
            // A chain of parents that comes back to the object would never end.
            std::string at = o.parent;
            // Follows the parents upwards until the chain ends or returns to o. The step limit is
            // for a loop further up that o is not part of, as in A under B, B under C, C under B:
            // starting from A, the walk would never meet A again. That loop is found when B has
            // its turn.
            for (size_t steps = 0; !at.empty() && steps <= d.objects.size(); ++steps) {
                if (at == o.name) {
                    error(member(o.pointer, "parent"), fmt::format("\"{}\" is its own parent through \"{}\"", o.name, o.parent));
                    // Clearing one link opens the loop. With A under B and B under A, A loses its
                    // parent; the walk from B then goes to A and ends, so the loop is reported
                    // once.
                    o.parent.clear();
                    break;
                }
                std::string next;
                // Scene objects have no entry here, so next stays empty and the chain ends at
                // them.
                for (const SceneryObject& q : d.objects)
                    if (q.name == at) next = q.parent;
                at = next;
            }
        }
    }

    const SceneryLimits& limits_;
    std::vector<Vorlo::LevelProblem>& problems_;
    std::set<std::string> names_;
};

}  // namespace

// ReadScenery() does not consult this list itself; names count as known there only when they are
// in limits.sceneObjects.
const std::vector<std::string>& PlaySceneObjectNames() {
    static const std::vector<std::string> names{"Camera", "Controller", "Conductor", "PlanetRed", "PlanetBlue"};
    return names;
}

SceneryDescription ReadScenery(const Json& objects, const std::string& pointer, const SceneryLimits& limits,
                               std::vector<Vorlo::LevelProblem>& problems) {
    // A fresh Reader for each call keeps the names of one scene out of the next. Problems are
    // appended, so what the caller's list already holds is kept.
    return Reader(limits, problems).read(objects, pointer);
}

}  // namespace scenery
