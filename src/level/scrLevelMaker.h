// Builds the chain of floors from a path string and computes, for a finished chain,
// the arc each floor takes and the song time at which each floor is reached.
//
// Path alphabet: the sixteen direction characters "UDLRQEZCthTFGByj" each create a
// floor one step from the previous one; every other character modifies the floor
// made just before it (speeds S X M N, icons > <, twirl /, portals 1–7 9 *, H).
// All angle arithmetic is single precision; results are stored in the floors'
// double fields.
#pragma once

#include "level/LevelHost.h"
#include "level/scrFloor.h"
#include "platform/math.h"
#include "platform/object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Scene;
}

/// The sprite set of a level maker, on the same object.
class scrLevelMaker2 : public engine::Cloneable<scrLevelMaker2> {
public:
    bool BigTiles = false;
    engine::Color tilecolor = engine::Color::white();
    std::vector<scrFloor*> listFloorClone;
    std::vector<Sprite> arrStraight, arrBend;
    std::vector<Sprite> arr15, arr30, arr45, arr60, arr75, arr90, arr105, arr120, arr135, arr150, arr165, arr180;
};

class scrLevelMaker : public engine::Cloneable<scrLevelMaker> {
public:
    /// Angles closer than this (radians) are one direction when a sweep is measured.
    /// Headings of opposite path characters can differ by a rounding step in single
    /// precision; without it a U-turn would sweep a full extra turn.
    static constexpr float kSameAngleTolerance = 1e-4f;

    /// Template copied for every floor; null: a plain object with a default floor.
    const engine::GameObject* floor = nullptr;
    std::vector<scrFloor*> listFloors;
    std::string leveldata;
    std::string caption;
    float addoffset = 0;
    float sceneBpm = 100, scenePitch = 1, sceneVolume = 1;
    bool isgameworld = true;
    scrLevelMaker2* lm2 = nullptr;

    /// The scene's level maker, or null.
    static scrLevelMaker* instance(const engine::Scene& scene);

    /// Builds the chain from `leveldata`, replacing any chain that exists.
    void MakeLevel();
    /// Brings the chain in step with `leveldata` after an edit whose first changed floor
    /// is `firstChanged` (the floor of the first path character that changed): floors
    /// before it keep their objects untouched, the rest are laid again into the floor
    /// objects already there, and only the difference in count is made or destroyed. So
    /// an edit costs the floors it moves, not the whole chain. Without a chain, MakeLevel.
    void RemakeFrom(size_t firstChanged);
    /// The first floor the last MakeLevel or RemakeFrom laid (0: all of them).
    size_t firstRelaid() const { return firstRelaid_; }
    /// Fills angleLength of floors 0 … n − 2.
    void CalculateFloorAngleLengths();
    /// Fills entryTime and entryTimePitchAdj with the conductor's tempo and the song's pitch.
    void CalculateFloorEntryTimes(float bpm, float crotchet, float pitch);
    void CalculateFloorEntryTimes(float bpm, float pitch) { CalculateFloorEntryTimes(bpm, 60.f / bpm, pitch); }
    /// Rebuilds listFloors from the floors present in the scene, by seqID.
    void FixListFloors();
    /// Hands the scene's tempo, pitch, volume, offset, tile size and caption on.
    void CopyProperties();

    /// Editor compass angle (degrees counter-clockwise from right) of an absolute
    /// direction character; 0 for any other character.
    static float GetAngleFromFloorCharDirection(char16_t c);
    /// True for the sixteen direction characters.
    static bool IsDirectionChar(char16_t c);
    /// Arc swept on `f` from entry to exit in its direction of rotation, in [0, 2π).
    static float Sweep(const scrFloor& f);

    /// Incremented by every MakeLevel and FixListFloors; tells users the chain changed.
    uint64_t chainVersion() const { return chainVersion_; }

private:
    scrLevelMaker2& fetchLm2();
    scrFloor& spawnFloor(engine::GameObject& container, engine::Vec2 position, const char* name);
    void removeChain();
    /// Floors from `leveldata`: positions, angles, speeds, icons, twirls and portals;
    /// from floor `from` on (≥ 1) into the floors already listed, or all of them (0).
    void layPath(engine::GameObject& container, size_t from = 0);
    void applyModifier(scrFloor& f, size_t i, bool& ccw);
    void dressFloors(size_t from = 0);

    uint64_t chainVersion_ = 0;
    size_t firstRelaid_ = 0;
};
