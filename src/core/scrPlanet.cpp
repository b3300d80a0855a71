#include "core/scrPlanet.h"

#include "core/HitWindow.h"
#include "base/KrConstants.h"
#include "core/PlayEffects.h"
#include "core/scrConductor.h"
#include "core/scrController.h"
#include "base/scrMisc.h"
#include "level/scrFloor.h"
#include "level/scrLevelMaker.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics2d.h"
#include "platform/scene.h"
#include "core/PlayContext.h"

#include <cmath>

namespace {

// π as the orbit formulas use it: the single-precision constant widened to double.
constexpr double kPi = double(scrMisc::PI);

// The floor a collider belongs to: on its own object or its parent.
scrFloor* floorOf(engine::Collider2D* c) {
    engine::GameObject& o = c->gameObject();
    if (auto* f = o.getComponent<scrFloor>()) return f;
    return o.parent() ? o.parent()->getComponent<scrFloor>() : nullptr;
}

}  // namespace

ProgressPort& scrPlanet::progress() const { return PlayContext::Of(scene()).stored(); }

void scrPlanet::awake() { isRed = gameObject().name != "PlanetBlue"; }

void scrPlanet::start() {
    if ((!isLevelEditor() && progress().OverallProgressStage() > 7) || GCS::d_forceGoldPlanets) SwitchToGold();
    setUp();
}

void scrPlanet::setUp() {
    cosmeticRadius = radius();
    hifi = progress().Settings().visualQuality == int(VisualQuality::High);
}

float scrPlanet::radius() const {
    scrController* c = controller();
    return c && c->isbigtiles() ? GCNS::LongTileRadius : 1.f;
}

bool scrPlanet::isChosen() const {
    scrController* c = controller();
    return c && c->chosenplanet == this;
}

void scrPlanet::update() {
    gameObject().localScale = {0.9f, 0.9f};
    coreEmitting = isChosen();
    if (coreEmitting) UpdateOrbit();
}

double scrPlanet::AngleAtSongTime(double songTime) const {
    scrConductor* cond = conductor();
    scrController* c = controller();
    if (!cond || !c || cond->crotchet <= 0) return angle;
    return snappedLastAngle + (songTime - cond->lastHit) / cond->crotchet * kPi * c->speed * (c->isCW ? 1.0 : -1.0);
}

double scrPlanet::DrawnAngle() const {
    scrConductor* cond = conductor();
    if (GCS::d_stationary || !cond) return angle;
    return AngleAtSongTime(cond->songposition_minusv());
}

void scrPlanet::PlacePartner() {
    if (!other) return;
    // The orbiting planet is only ever drawn (the pivot's place and `angle` are what
    // the game reads), so it goes where the picture lines up with the sound.
    const float a = float(DrawnAngle());
    engine::Vec2 p = gameObject().position();
    other->gameObject().setPosition({p.x + std::sin(a) * cosmeticRadius, p.y + std::cos(a) * cosmeticRadius});
}

void scrPlanet::UpdateOrbit() {
    if (GCS::d_stationary) {
        if (const engine::Input* in = engine::Input::current()) {
            if (in->getKey(SDLK_DOWN)) angle += 0.1;
            if (in->getKey(SDLK_UP)) angle -= 0.1;
        }
    } else if (scrConductor* cond = conductor()) {
        angle = AngleAtSongTime(cond->songposition_minusi());
    }
    PlacePartner();
}

scrPlanet* scrPlanet::SwitchChosenAt(double songTime) {
    if (!GCS::d_stationary) angle = AngleAtSongTime(songTime);
    return SwitchChosen();
}

scrPlanet* scrPlanet::SwitchChosen() {
    scrController* c = controller();
    scrConductor* cond = conductor();
    if (!c || !cond) return this;
    if (!currfloor) {
        // The first floor was never found: there is nothing to judge against.
        engine::log::warning("A press with no floor under the planet was ignored");
        return this;
    }
    const bool gameWorld = c->gameworld;
    if (GCS::d_drumcontroller && gameWorld && !c->disableDebounce) c->debounceTimer = 0.08f;

    const float pitch = c->songPitch();
    const HitWindow window = HitWindow::For(cond->bpm * float(c->speed), pitch);
    const double error = HitWindow::SignedErrorDegrees(angle, targetExitAngle, c->isCW);

    scrFloor* target = nullptr;
    float exitAngle = 0;
    if (gameWorld) {
        const engine::Input* in = engine::Input::current();
        const bool tabCheat = KrC::debug() && in && in->getKey(SDLK_TAB);
        if (window.Accepts(error) || tabCheat) {
            if (c->currentState != States::Checkpoint) PlayEffects::BarsHit(*c);
            target = currfloor->nextfloor;
            exitAngle = float(targetExitAngle);
        }
    } else {
        target = FreeRoamTarget();
        if (target) {
            // The direction of the floor, taken as the turn nearest the planet's angle:
            // the orbit's clock (lastHit) follows the turn really made.
            const engine::Vec2 d = target->gameObject().position() - gameObject().position();
            const double towards = std::atan2(double(d.x), double(d.y));
            exitAngle = float(angle + std::remainder(towards - angle, 2 * kPi));
        }
    }

    if (!target) {
        c->OnDamage();
        if (!gameWorld) return this;
        lastErrorDegrees = error;
        lastHitMargin = window.Judge(error);
        c->mistakesManager.AddHit(lastHitMargin);
        c->ShowHitText(lastHitMargin, gameObject().position() + engine::Vec2{0, 1},
                       float(targetExitAngle - angle));
        return this;
    }

    HitMargin margin = HitMargin::Perfect;
    if (gameWorld) {
        // A debug-forced hit outside the window still counts at its own timing.
        margin = window.Accepts(error) ? window.Judge(error) : HitMargin::Perfect;
        // Half a turn is a beat: the error in audio seconds at this tempo and pitch.
        if (window.Accepts(error))
            c->LogPressError(error / 180.0 * 60.0 / (double(cond->bpm) * c->speed) / double(pitch));
        lastErrorDegrees = error;
        lastHitMargin = margin;
        c->mistakesManager.AddHit(margin);
        if (KrC::hud())
            c->ShowHitText(margin, gameObject().position() + engine::Vec2{0, 1}, float(targetExitAngle - angle));
    }
    MoveToNextFloor(*target, exitAngle, margin);
    return other;
}

scrFloor* scrPlanet::FreeRoamTarget() const {
    // The landable floor nearest the orbiting planet, within one tile of it; of floors
    // equally near, the last one made. The pivot's own floor is never the target.
    const engine::Vec2 pivot = gameObject().position();
    const float tile = radius();
    const engine::Vec2 orbiting = pivot + engine::Vec2{std::sin(float(angle)), std::cos(float(angle))} * cosmeticRadius;
    scrFloor* best = nullptr;
    float bestDistance = tile + 1e-4f;
    for (scrFloor* f : scene().findComponents<scrFloor>()) {
        if (!f->isLandable || !f->gameObject().activeInHierarchy()) continue;
        const engine::Vec2 at = f->gameObject().position();
        if ((at - pivot).length() < tile * 0.5f) continue;
        const float distance = (at - orbiting).length();
        if (distance <= bestDistance) {
            best = f;
            bestDistance = distance;
        }
    }
    return best;
}

void scrPlanet::MoveToNextFloor(scrFloor& floor, float exitAngle, HitMargin hitMargin) {
    scrController* c = controller();
    scrConductor* cond = conductor();
    if (!c || !cond || !other) return;

    other->currfloor = &floor;
    floor.LightUp(hitMargin);
    floor.SetToRandomColor();
    ++c->currentSeqID;
    other->snappedLastAngle = scrMisc::mod(exitAngle + scrMisc::PI, scrMisc::TWO_PI);
    other->targetExitAngle = other->snappedLastAngle + floor.angleLength * (floor.isCCW ? -1.0 : 1.0);
    if (GCS::d_stationary) other->angle = other->snappedLastAngle;

    // The ideal time of the orbit just completed, with the speed and direction that
    // were in force on it: lastHit stays on the song's grid whatever the press's error.
    cond->lastHit += (double(exitAngle) - snappedLastAngle) * (c->isCW ? 1.0 : -1.0) / kPi * cond->crotchet / c->speed;

    if (floor.isportal) c->OnLandOnPortal(floor.levelnumber, floor.arguments);
    c->speed = floor.speed;
    PlayEffects::RotateCamera(*c, floor.rotatecamera);
    c->isCW = !floor.isCCW;
    if (floor.isspecial) PlayEffects::FlashSpecialFloor(*c);
    if (floor.sfxnum != -1 && c->speedsounds) cond->PlaySfx(floor.sfxnum, 1.f, false);

    const float r = radius();
    engine::Vec2 p = gameObject().position();
    // Roaming, the partner lands on the floor itself, whatever its distance.
    if (!c->gameworld) other->gameObject().setPosition(floor.gameObject().position());
    else other->gameObject().setPosition({p.x + std::sin(exitAngle) * r, p.y + std::cos(exitAngle) * r});
    // Checkpoint floors change nothing here: the controller sets the restart point.
    PlayEffects::RunFloorEffects(*c, floor, hifi);
}

double scrPlanet::IdealHitTime() const {
    scrConductor* cond = conductor();
    scrController* c = controller();
    if (!cond || !c || c->speed == 0) return 0;
    const double arc = (targetExitAngle - snappedLastAngle) * (c->isCW ? 1.0 : -1.0);
    return cond->lastHit + arc / kPi * cond->crotchet / c->speed;
}

bool scrPlanet::AutoShouldHitNow() const {
    scrController* c = controller();
    scrLevelMaker* maker = lm();
    if (!c || !c->gameworld || !currfloor || !maker) return false;
    if (currfloor->seqID >= int(maker->listFloors.size()) - 1) return false;
    constexpr double kTen = 0.17453292;
    return c->isCW ? angle > targetExitAngle - kTen : angle < targetExitAngle + kTen;
}

void scrPlanet::FirstFloorAngleSetup() {
    snappedLastAngle = kPi / 2;
    for (engine::Collider2D* col : engine::physics2d::overlapPointAll(scene(), {0, 0}, "Floor")) {
        scrFloor* f = floorOf(col);
        if (f && f->seqID == 0) {
            currfloor = f;
            targetExitAngle = kPi / 2 + f->angleLength;
            return;
        }
    }
    engine::log::warning("No first floor at the origin: the level has nothing to play");
}

void scrPlanet::ScrubToFloorNumber(int floorNum) {
    scrController* c = controller();
    scrLevelMaker* maker = lm();
    if (!c || !maker || floorNum < 0 || floorNum >= int(maker->listFloors.size())) return;
    scrFloor& f = *maker->listFloors[size_t(floorNum)];
    currfloor = &f;
    c->currentSeqID = floorNum;
    gameObject().setPosition(f.gameObject().position());
    snappedLastAngle = f.entryangle;
    c->isCW = !f.isCCW;
    targetExitAngle = snappedLastAngle + f.angleLength * (f.isCCW ? -1.0 : 1.0);
    UpdateOrbit();
}

void scrPlanet::Die() { isDead = true; }

void scrPlanet::Revive() { isDead = false; }

void scrPlanet::Rewind() {
    Revive();
    cosmeticRadius = 0;
    angle = snappedLastAngle = 0;
    currfloor = nullptr;
    setUp();
}

void scrPlanet::SwitchToGold() { isGold = true; }
