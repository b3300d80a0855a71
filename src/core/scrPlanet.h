// One of the two planets. The chosen planet stands on the current floor and places
// its partner on the orbit from the song position every frame; a press is judged
// against the floor's ideal exit angle, and an accepted press hands the orbit to the
// partner on the next floor.
//
// The orbit angle depends only on the song position and the ideal time at which the
// current floor was entered (the conductor's lastHit, advanced by the exact orbit
// time on every landing), so timing errors never accumulate: after an early press
// the new partner starts behind and catches up, after a late one it starts ahead.
//
// The look (sprite, ring, trails, particles, death explosion, gold variant) belongs
// to the planet's look component, which reads the state flags below.
#pragma once

#include "base/GameConstants.h"
#include "core/VorloBase.h"

class ProgressPort;
class scrFloor;

class scrPlanet : public VorloBase {
public:
    scrPlanet* other = nullptr;
    /// Orbit angle of the partner around this planet, radians, continuous.
    double angle = 0;
    /// Where the partner stood when this planet became chosen (towards the previous floor).
    double snappedLastAngle = 0;
    /// The ideal angle of the next press.
    double targetExitAngle = 0;
    scrFloor* currfloor = nullptr;
    /// Drawn distance of the partner (shrinks to 0 when a run fails).
    float cosmeticRadius = 1;
    bool hifi = true;
    /// True for "PlanetRed".
    bool isRed = true;

    // --- State the look component reads
    bool isDead = false;    ///< Die was called (sprite and ring hidden, explosion shown)
    bool isGold = false;    ///< the gold look is in use
    bool coreEmitting = false;  ///< core particles emit (only while chosen)

    /// The judgment and signed error (degrees, late positive) of the last press judged.
    HitMargin lastHitMargin = HitMargin::Perfect;
    double lastErrorDegrees = 0;

    int updateOrder() const override { return PlayUpdateOrder::Planets; }
    void awake() override;
    void start() override;
    void update() override;

    /// 1.5 with big tiles, else 1.
    float radius() const;
    bool isChosen() const;

    /// The orbit angle the partner has at song position `songTime` (no stationary mode).
    double AngleAtSongTime(double songTime) const;
    /// The angle the orbiting planet is drawn at: the song as heard, moved by the
    /// visual offset (scrConductor::songposition_minusv). Presses are judged by
    /// `angle`, which follows the song position.
    double DrawnAngle() const;
    /// Places the partner from the current angle.
    void PlacePartner();
    /// The per-frame orbit update of the chosen planet.
    void UpdateOrbit();

    /// Judges a press at the current angle; returns the planet chosen afterwards.
    scrPlanet* SwitchChosen();
    /// Judges a press made at song time `songTime`: the angle is taken at that time.
    scrPlanet* SwitchChosenAt(double songTime);
    /// Roaming (outside a game world): the landable floor a press now lands on, the one
    /// nearest the orbiting planet within one tile of it (null: none).
    scrFloor* FreeRoamTarget() const;
    /// Hands the orbit to the partner on `floor`.
    void MoveToNextFloor(scrFloor& floor, float exitAngle, HitMargin hitMargin);
    /// An automatic press is due (first frame within 10° before the ideal angle).
    bool AutoShouldHitNow() const;
    /// Song time of the ideal press on this floor (lastHit plus the floor's arc).
    double IdealHitTime() const;
    /// Places the orbit at the first floor (the floor with seqID 0 at the origin).
    void FirstFloorAngleSetup();
    /// Places this planet on floor `floorNum` of the level maker's list.
    void ScrubToFloorNumber(int floorNum);

    void Die();
    void Revive();
    /// Revives and clears the orbit state, then sets up as before the first frame.
    void Rewind();
    void SwitchToGold();

private:
    void setUp();
    /// The scene's stored progress and settings (PlayContext).
    ProgressPort& progress() const;
};
