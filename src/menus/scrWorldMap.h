// The world map: a play scene outside the game world where the planets roam a road
// with a path down to each world's portal (and beside it, once speed trials are shown,
// the portal of the world's speed trial). Placed once in the map's scene file, it
// makes the portal floors from the saved progress: a locked world's path and portal
// are not landable and shown dim, and so is the road past the last open world. It
// follows the chosen planet with the camera, sets the menu phase (1 on a world's
// paths, 0 on the road) and opens the level list of the world the planet stands at.
//
// Geometry (tiles one unit apart, the road along y = 0): world i's portal floor is at
// (13 + 7i, -3), the path to it at x = 13 + 7i, y = -1 and -2; its speed trial's portal
// at (14 + 7i, -3) with the path back up at x = 14 + 7i. The bonus world continues the
// row (i = 6, at 55).
#pragma once

#include "core/VorloBase.h"
#include "menus/WorldRules.h"
#include "platform/math.h"

#include <functional>
#include <memory>
#include <string>

class scrFloor;
class LevelListPanel;
struct Replay;

class scrWorldMap : public VorloBase {
public:
    /// Depth of the path from the road to a portal floor.
    static constexpr int PortalDepth = 3;
    /// How fast the camera follows the planet (per second, exponential).
    static constexpr float FollowRate = 4.f;
    /// The key that opens the level list on a world's paths (never a press).
    static constexpr int LevelListKey = '\t';  // Tab

    /// What a floor of the map is, from its position.
    struct Place {
        int world = -1;          ///< the world whose paths it is on, or -1 (the road)
        bool portal = false;     ///< the world's portal floor
        bool speedTrial = false; ///< on the speed trial's side (portal or path back up)
        bool operator==(const Place&) const = default;
    };
    static Place PlaceOf(engine::Vec2 at);
    /// The open world whose portal is nearest x (on the road).
    static int NearestOpenWorld(float x, int unlocked);
    /// The road's x beyond which nothing is landable with `unlocked` worlds open.
    static float RoadEnd(int unlocked);

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
    void update() override;
    int updateOrder() const override { return PlayUpdateOrder::Camera + 1; }

    int unlocked() const { return unlocked_; }
    /// The world whose paths the planet stands on, or -1.
    int worldUnderPlanet() const;
    /// Opens the level list of `world` (the controller takes no presses meanwhile);
    /// false for a locked or unknown world.
    bool OpenLevelList(int world);
    LevelListPanel* levelList() const { return list_.get(); }

    /// The map's hint under its title: while the planet is left of it on the road, the
    /// camera holds the hint's x, so that the hint is whole on screen from the start
    /// in every language. Unset: the camera follows the planet from the start.
    engine::GameObject* hint = nullptr;

    /// Starts watching a replay from the level list; the game sets it at start.
    static inline std::function<bool(const Replay&, std::string& error)> watchReplay;

    scrWorldMap();
    ~scrWorldMap() override;

private:
    void makeFloors();
    void follow();
    WorldRules::WorldsProgress progress_;
    int unlocked_ = 0;
    bool placed_ = false;
    std::unique_ptr<LevelListPanel> list_;
};
