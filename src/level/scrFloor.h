// One tile of the winding path: where the orbit enters and leaves it, how long the
// planet travels on it, when it is reached, what landing on it does, and its look.
//
// A floor is a component on a scene object; its position is the object's. The look
// is plain data (four sprite layers) that the floor view draws; every decision about
// which sprite, colour, alpha, scale and rotation a layer shows is made here, so the
// level model runs without a renderer.
#pragma once

#include "base/GameConstants.h"
#include "level/LevelHost.h"
#include "platform/math.h"
#include "platform/object.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class scrVfx;
class scrLevelMaker2;

enum class FloorIcon { None = 0, Snail = 1, DoubleSnail = 2, Rabbit = 3, DoubleRabbit = 4, Swirl = 5, SwirlCW = 6, SameSpeed = 7, ForceNone = 8 };

/// Name of a FloorIcon value ("None", "Snail", …).
std::string_view FloorIconName(FloorIcon icon);

/// One drawn layer of a floor.
struct SpriteLayer {
    Sprite sprite;
    engine::Color color = engine::Color::white();
    bool visible = true;
    engine::Vec2 scale{1, 1};
    float rotation = 0;  ///< degrees about the view axis, counter-clockwise
    int sortingOrder = 0;
};

class scrFloor : public engine::Cloneable<scrFloor> {
public:
    // --- Path and timing (angles in radians, clockwise from up)
    int32_t seqID = 0;
    char16_t direction = u'S';
    std::string tilecode;
    double entryangle = 0;
    double exitangle = 0;
    double angleLength = 0;
    float entryTime = 0;
    float entryTimePitchAdj = 0;
    scrFloor* nextfloor = nullptr;
    float speed = 1;
    bool isCCW = false;
    bool changeDir = false;

    // --- Landing effects
    bool isportal = false;
    int32_t levelnumber = 999;
    std::string arguments;
    bool ischeckpoint = false;
    float rotatecamera = 0;
    bool isspecial = false;
    int32_t sfxnum = -1;
    bool isLandable = true;
    FloorIcon floorIcon = FloorIcon::None;

    // --- Look
    SpriteLayer floorsprite, iconsprite, topglow, bottomglow;
    Sprite sprStartingSprite, sprStraight, sprBend;
    std::array<engine::Color, 2> arrColorsBottomGlow{engine::Color::white(), engine::Color::white()};
    float glowalpha = 1;
    bool hasLit = false;
    bool dontChangeMySprite = false;
    float oriScaleTile = 1, oriScaleTopGlow = 1, oriScaleBottomGlow = 1;
    int32_t randomNumberForLitAndGlow = 0;
    scrLevelMaker2* lm2 = nullptr;
    /// The icon-uprighting behaviour runs (turns a shown icon against the camera).
    bool iconOrientEnabled = true;
    /// Name of the editor's pick shape ("Collider90" …), chosen on activation in the editor.
    std::string pickShape;

    void awake() override;
    void start() override { activate(); }

    /// Activation: glows, start sprite, portal look, icon, and the pick shape in the editor.
    /// The frame loop runs it before the first frame; headless callers may run it directly.
    void activate();
    /// Back to what a new floor knows of its path, timing, landing and icon, with the
    /// look it started with: the level maker lays a floor object again in a new place.
    void ResetPath();
    /// Makes the floor a portal to `level` when the player may use it.
    void SetToPortal(int level);
    /// The planet landed here with this judgment.
    void LightUp(HitMargin hitmargin);
    /// Recolours the floor by the scene's tile style.
    void SetToRandomColor();
    /// Beat handler for floors tagged "Beat".
    void OnBeat();
    void SetTileColor(engine::Color colour) { floorsprite.color = colour; }
    /// Shows the sprite for floorIcon.
    void UpdateIconSprite();
    /// Shows or removes the portal look.
    void CheckPortalSprite();
    /// Picks and turns the tile sprite for the floor's bend (tiling mode only).
    void SetSpriteFromChar(char16_t charafter);

    /// The editor's pick shape for a bend between these angles (radians).
    static std::string PickShapeFor(double entryangle, double exitangle);

    /// The style settings in use (the scene's, else the plain default), found on first use.
    scrVfx& vfx();

private:
    scrVfx* vfx_ = nullptr;
};
