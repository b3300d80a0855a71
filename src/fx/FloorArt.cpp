#include "fx/FloorArt.h"

#include <algorithm>
#include <cmath>
#include <map>

using engine::Color;
using engine::Vec2;

namespace {

constexpr float kRad2Deg = 57.29578f;

// Orbit angle (radians, clockwise from up) to shape degrees (counter-clockwise from +x).
float shapeDegrees(double radians) { return 90.f - float(radians) * kRad2Deg; }

// A convex polygon from points in any order (sorted counter-clockwise about their mean).
engine::PolygonShape convex(std::vector<Vec2> pts) {
    Vec2 c{};
    for (Vec2 p : pts) c += p;
    c = c / float(pts.size());
    std::sort(pts.begin(), pts.end(),
              [c](Vec2 a, Vec2 b) { return std::atan2(a.y - c.y, a.x - c.x) < std::atan2(b.y - c.y, b.x - c.x); });
    return engine::PolygonShape{std::move(pts), 0, Color::black()};
}

FloorArtPart part(engine::Shape s, Color tint, Vec2 offset = {}, engine::BlendMode blend = engine::BlendMode::Alpha) {
    FloorArtPart p;
    p.shape = std::move(s);
    p.tint = tint;
    p.offset = offset;
    p.blend = blend;
    return p;
}

// A lightning bolt (the faster tempo) of two convex pieces, centred on `at`.
void bolt(std::vector<FloorArtPart>& out, Vec2 at, float k, Color c) {
    auto s = [&](float x, float y) { return Vec2{at.x + x * k, at.y + y * k}; };
    out.push_back(part(convex({s(0.05f, 0.22f), s(0.17f, 0.22f), s(0.03f, -0.01f), s(-0.11f, -0.01f)}), c));
    out.push_back(part(convex({s(-0.07f, 0.04f), s(0.13f, 0.04f), s(-0.09f, -0.24f)}), c));
}

// A spiral shell (the slower tempo): a disc with two arcs curling inwards.
void shell(std::vector<FloorArtPart>& out, Vec2 at, float k, Color c) {
    out.push_back(part(engine::CircleShape{0.17f * k}, c, at));
    Color line = Color::hex(0xffffff).withAlpha(0.95f);
    out.push_back(part(engine::ArcShape{0.105f * k, 0.035f * k, 90, 270, true}, line, at));
    out.push_back(part(engine::ArcShape{0.045f * k, 0.03f * k, 0, 300, true}, line, at + Vec2{0.01f, 0.02f} * k));
}

// A circular arrow (the turn changes direction); `clockwise` mirrors it.
void swirl(std::vector<FloorArtPart>& out, bool clockwise, Color c) {
    const float r = 0.14f, w = 0.05f;
    float start = clockwise ? 120 : 60, sweep = clockwise ? -280 : 280;
    out.push_back(part(engine::ArcShape{r, w, start, sweep, true}, c));
    // The head sits at the arc's end, pointing along it.
    float end = (start + sweep) * 0.01745329f;
    Vec2 tip{std::cos(end) * r, std::sin(end) * r};
    Vec2 along = clockwise ? Vec2{std::sin(end), -std::cos(end)} : Vec2{-std::sin(end), std::cos(end)};
    Vec2 across{std::cos(end), std::sin(end)};
    out.push_back(part(convex({tip + along * 0.09f, tip + across * 0.085f, tip - across * 0.085f}), c));
}

std::map<std::string, FloorArtEntry, std::less<>>& registry() {
    static std::map<std::string, FloorArtEntry, std::less<>> art = [] {
        std::map<std::string, FloorArtEntry, std::less<>> m;

        FloorArtEntry tile;
        tile.kind = FloorArtKind::Tile;
        tile.parts.push_back(part(engine::CircleShape{}, Color::white()));
        // Opaque, so that the overlapping ends of neighbouring tiles do not darken it twice.
        tile.parts[0].outline = Color::hex(0x34374f);
        tile.width = 0.44f;
        tile.outlineWidth = 0.035f;
        // Arms reach a little past the tile's end so that neighbours overlap: a turned
        // camera leaves no hairline between them.
        tile.length = 1.03f;
        m[std::string(FloorArtNames::Tile)] = tile;

        FloorArtEntry top;
        top.kind = FloorArtKind::TileInner;
        top.parts.push_back(part(engine::CircleShape{}, Color::white()));
        top.width = 0.13f;
        top.outlineWidth = 0;
        top.length = 1.03f;
        m[std::string(FloorArtNames::GlowTop)] = top;

        FloorArtEntry bottom;
        bottom.parts.push_back(
            part(engine::GlowShape{1.05f, 0.3f, 1.6f}, Color::white(), {}, engine::BlendMode::Additive));
        m[std::string(FloorArtNames::GlowBottom)] = bottom;

        FloorArtEntry portal;
        // As wide as a tile is long, so that the path runs into it.
        portal.parts.push_back(
            part(engine::GlowShape{1.1f, 0.3f, 2.f}, Color::hex(0x9d7bff).withAlpha(0.7f), {}, engine::BlendMode::Additive));
        portal.parts.push_back(part(engine::CircleShape{0.47f}, Color::hex(0x11122a)));
        FloorArtPart rim = part(engine::RingShape{0.45f, 0.06f}, Color::hex(0xe9e3ff));
        portal.parts.push_back(rim);
        for (int k = 0; k < 3; ++k) {
            FloorArtPart arm = part(engine::ArcShape{0.29f, 0.055f, 120.f * float(k), 95, true}, Color::hex(0xb49bff));
            arm.spin = -140;
            portal.parts.push_back(arm);
        }
        FloorArtPart inner = part(engine::ArcShape{0.14f, 0.05f, 0, 250, true}, Color::hex(0xffffff));
        inner.spin = 220;
        portal.parts.push_back(inner);
        m["portal"] = portal;

        const Color warm = Color::hex(0xff4f6d), cool = Color::hex(0x2f9bff);
        FloorArtEntry rabbit, rabbit2, snail, snail2, sw, swcw, same;
        bolt(rabbit.parts, {0, 0}, 0.8f, warm);
        bolt(rabbit2.parts, {-0.09f, 0}, 0.72f, warm);
        bolt(rabbit2.parts, {0.09f, 0}, 0.72f, warm);
        shell(snail.parts, {0, 0}, 1, cool);
        shell(snail2.parts, {-0.12f, 0}, 0.8f, cool);
        shell(snail2.parts, {0.12f, 0}, 0.8f, cool);
        swirl(sw.parts, false, Color::hex(0x8a5cff));
        swirl(swcw.parts, true, Color::hex(0x8a5cff));
        Color grey = Color::hex(0x7c8197);
        same.parts.push_back(part(engine::RoundedRectShape{{0.26f, 0.055f}, 0.0275f}, grey, {0, 0.05f}));
        same.parts.push_back(part(engine::RoundedRectShape{{0.26f, 0.055f}, 0.0275f}, grey, {0, -0.05f}));
        m["iconRabbit"] = rabbit;
        m["iconDoubleRabbit"] = rabbit2;
        m["iconSnail"] = snail;
        m["iconDoubleSnail"] = snail2;
        m["iconSwirl"] = sw;
        m["iconSwirlCW"] = swcw;
        m["iconSameSpeed"] = same;
        return m;
    }();
    return art;
}

}  // namespace

engine::TileShape FloorTileShape(const FloorArtEntry& e, double entryRadians, double exitRadians, float step) {
    engine::TileShape t;
    t.entryDegrees = shapeDegrees(entryRadians);
    t.exitDegrees = shapeDegrees(exitRadians);
    t.length = 0.5f * step * e.length;
    t.width = e.width * step;
    t.outlineWidth = e.outlineWidth * step;
    t.outlineColor = Color::white();  // tinted by the part's outline colour
    return t;
}

const FloorArtEntry* FloorArt::find(std::string_view name) {
    if (name.empty()) return nullptr;
    auto& r = registry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : &it->second;
}

void FloorArt::define(std::string name, FloorArtEntry entry) { registry()[std::move(name)] = std::move(entry); }

std::vector<std::string> FloorArt::names() {
    std::vector<std::string> out;
    for (auto& [name, entry] : registry()) out.push_back(name);
    return out;
}
