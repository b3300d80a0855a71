// The art behind the floors' sprite names: tiles, glows, the portal and the icons,
// all shapes made by code.
//
// A floor layer names its sprite ("tile", "portal", "iconRabbit" …); the floor view
// resolves the name here. An entry is a few shapes, each with its own tint, place,
// turn and blend, drawn in order and tinted again by the layer's colour. Tile-like
// entries are shaped from the floor they are drawn for (its entry and exit
// directions and the path step), the others are the same for every floor.
#pragma once

#include "platform/render/draw_list.h"
#include "platform/render/shapes.h"

#include <string>
#include <string_view>
#include <vector>

/// How an entry gets its shape.
enum class FloorArtKind {
    Parts,      ///< fixed shapes
    Tile,       ///< the floor's tile: two arms towards its entry and exit
    TileInner,  ///< a narrow stripe along the tile's arms (the lit path line)
};

struct FloorArtPart {
    engine::Shape shape;
    engine::Color tint = engine::Color::white();
    engine::Color outline = engine::Color::white();
    engine::Vec2 offset{};
    float rotation = 0;  ///< degrees, counter-clockwise
    float spin = 0;      ///< degrees per second of game time
    engine::BlendMode blend = engine::BlendMode::Alpha;
};

struct FloorArtEntry {
    FloorArtKind kind = FloorArtKind::Parts;
    std::vector<FloorArtPart> parts;  ///< for Parts; for tile kinds parts[0] gives tint and blend
    /// For tile kinds: arm width and outline as fractions of the path step.
    float width = 0.44f, outlineWidth = 0.04f;
    /// Length of each arm as a fraction of half the path step.
    float length = 1.f;
};

/// The tile shape of a floor whose orbit angles are `entryRadians` and `exitRadians`
/// (clockwise from up) on a path of `step` units.
engine::TileShape FloorTileShape(const FloorArtEntry& entry, double entryRadians, double exitRadians, float step);

class FloorArt {
public:
    /// The entry for a sprite name, or null (an empty name, an unknown one).
    static const FloorArtEntry* find(std::string_view name);
    /// Adds or replaces an entry (a level's own art).
    static void define(std::string name, FloorArtEntry entry);
    /// Names the built-in art answers to.
    static std::vector<std::string> names();
};

/// Built-in names of the default floor template's layers.
namespace FloorArtNames {
inline constexpr std::string_view Tile = "tile";
inline constexpr std::string_view GlowTop = "glowTop";
inline constexpr std::string_view GlowBottom = "glowBottom";
}  // namespace FloorArtNames
