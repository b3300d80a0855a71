// The scene's visual style: its colour scheme (background, bars, text) and the tile
// style settings that say how floors recolour on a hit and on every beat.
#pragma once

#include "base/KrConstants.h"
#include "level/LevelHost.h"
#include "platform/math.h"
#include "platform/object.h"

#include <vector>

namespace engine {
class Scene;
}

enum class TileFlashStyle { Rando = 0, Christmas = 1, PureWhite = 2, OnlyTopWhite = 3, AlwaysOn = 4, AlwaysBlack = 5, RandomGlowSprites = 6 };
enum class TileOverrideStyle { RandomChoice = 0, Checkerboard = 1, JustFirstOne = 2 };

class scrVfx : public engine::Cloneable<scrVfx> {
public:
    /// Colours of the level: the camera's background, the bars and the texts.
    ColourScheme currentColourScheme = DefaultColourScheme();
    /// Frame number when the settings were created.
    uint64_t startFrame = 0;

    TileFlashStyle tileFlashStyle = TileFlashStyle::Rando;
    std::vector<engine::Color> arrTileFlashColours;  ///< palette of the Rando style
    bool overrideTileSprites = false;
    TileOverrideStyle overrideStyle = TileOverrideStyle::RandomChoice;
    std::vector<Sprite> arrLitTiles;
    Sprite unlitTile;
    bool overrideGlowSprites = false;
    std::vector<Sprite> arrTopGlowSprites;
    std::vector<Sprite> arrBottomGlowSprites;  ///< kept for the art set; both glows use the top list
    bool overrideGlowColours = false;
    engine::Color topGlowColour, bottomGlowColour;
    bool overrideScale = false;
    float tileScale = 1, topGlowScale = 1, bottomGlowScale = 1;

    void awake() override;

    /// Takes world `index`'s scheme from the constants record; false (scheme kept)
    /// when the record has none for it.
    bool UseWorldColourScheme(int index);
    /// The scheme used when a scene sets none: deep blue night, warm accents.
    static ColourScheme DefaultColourScheme();

    /// The scene's settings, looked up on each call; null when the scene has none.
    static scrVfx* instance(const engine::Scene& scene);
    /// Settings used by floors in a scene without any: the plain Rando style.
    static scrVfx& fallback();
};
