#include "menus/scrWorldMap.h"

#include "base/GameConstants.h"
#include "core/WorldEntry.h"
#include "core/scrController.h"
#include "core/scrPlanet.h"
#include "fx/scrCamera.h"
#include "level/scrFloor.h"
#include "menus/LevelListPanel.h"
#include "menus/WorldPortal.h"
#include "platform/input.h"
#include "progress/PauseMenu.h"
#include "platform/scene.h"
#include "platform/time.h"

#include <cmath>

scrWorldMap::Place scrWorldMap::PlaceOf(engine::Vec2 at) {
    Place p;
    const long x = std::lround(at.x), y = std::lround(at.y);
    if (y >= 0 || y < -PortalDepth) return p;
    for (int i = 0; i < GCNS::numOfWorlds; ++i) {
        const long column = WorldRules::StartX + WorldRules::Spacing * i;
        if (x != column && x != column + 1) continue;
        p.world = i;
        p.speedTrial = x == column + 1;
        p.portal = y == -PortalDepth;
    }
    return p;
}

float scrWorldMap::RoadEnd(int unlocked) {
    const int last = std::clamp(unlocked, 1, GCNS::numOfWorlds) - 1;
    // The last open world's path back up, and one more tile at the end of the row.
    const float end = float(WorldRules::StartX + WorldRules::Spacing * last + 1);
    return last == GCNS::numOfWorlds - 1 ? end + 2.5f : end + 0.5f;
}

int scrWorldMap::worldUnderPlanet() const {
    scrController* c = controller();
    if (!c || !c->chosenplanet) return -1;
    return PlaceOf(c->chosenplanet->gameObject().position()).world;
}

scrWorldMap::scrWorldMap() = default;
scrWorldMap::~scrWorldMap() = default;

bool scrWorldMap::OpenLevelList(int world) {
    scrController* c = controller();
    if (!c || world < 0 || world >= GCNS::numOfWorlds || WorldRules::IsWorldLocked(world, unlocked_)) return false;
    if (!list_) list_ = std::make_unique<LevelListPanel>(gameObject(), watchReplay);
    list_->Open(world, progress_.showSpeedTrials());
    // The planets go on turning; presses wait until the list is closed.
    c->paused = true;
    return true;
}

int scrWorldMap::NearestOpenWorld(float x, int unlocked) {
    const int nearest = int(std::lround((x - float(WorldRules::StartX)) / float(WorldRules::Spacing)));
    return std::clamp(nearest, 0, std::clamp(unlocked, 1, GCNS::numOfWorlds) - 1);
}

void scrWorldMap::start() {
    progress_ = WorldRules::WorldsProgress::Read();
    unlocked_ = WorldRules::UnlockedWorlds(progress_);
    WorldRules::RecordUnlocked(unlocked_);
    // The pause menu's Levels button: the list of the world the planet is at, or of
    // the open world nearest it on the road.
    gameObject().addTag(PauseMenu::kWorldMapTag);
    handle(PauseMenu::kOpenLevelListMessage, [this](const engine::Message&) {
        scrController* c = controller();
        if (!c || !c->chosenplanet) return;
        const int under = worldUnderPlanet();
        OpenLevelList(under >= 0 && !WorldRules::IsWorldLocked(under, unlocked_)
                          ? under
                          : NearestOpenWorld(c->chosenplanet->gameObject().position().x, unlocked_));
    });
}

void scrWorldMap::makeFloors() {
    const float roadEnd = RoadEnd(unlocked_);
    for (scrFloor* f : scene().findComponents<scrFloor>()) {
        const engine::Vec2 at = f->gameObject().position();
        const Place p = PlaceOf(at);
        bool open = at.x <= roadEnd;
        if (p.world >= 0) {
            open = !WorldRules::IsWorldLocked(p.world, unlocked_);
            if (p.speedTrial && p.portal) {
                // The speed trial's portal: once speed trials are shown, and not the
                // bonus world's while its trial is shut.
                open = open && progress_.showSpeedTrials() &&
                       WorldRules::EnterPortal(p.world, true, progress_).accepted;
            }
        }
        f->isLandable = open;
        if (p.portal && open) {
            f->isportal = true;
            f->levelnumber = GCNS::worldlevels[size_t(p.world)];
            f->arguments = p.speedTrial ? WorldEntry::SpeedTrialPortal : "";
        } else if (p.portal) {
            f->isportal = false;
        }
        // The road in the map's pale lilac, a world's paths in its colour, locked ones dim.
        static const engine::Color road = engine::Color::hex(0xd6d9ff);
        engine::Color tint = p.world >= 0 ? engine::Color::lerp(road, WorldColour(p.world), p.portal ? 0.85f : 0.45f) : road;
        if (!open) tint.a = 0.22f;
        f->floorsprite.color = tint;
    }
}

void scrWorldMap::follow() {
    scrCamera* cam = scrCamera::instance();
    scrController* c = controller();
    if (!cam || !c || !c->chosenplanet) return;
    // The camera is the map's: it glides after the planet, a little below it on a
    // world's paths so that the portal and its panel are in view.
    cam->isMoveTweening = false;
    cam->moveToOrigin = false;
    const engine::Vec2 planet = c->chosenplanet->gameObject().position();
    engine::Vec2 target{planet.x, -1.f + 0.6f * std::min(planet.y, 0.f)};
    if (hint) target.x = std::max(target.x, hint->position().x);
    engine::GameObject& o = cam->gameObject();
    if (!placed_) {
        o.localPosition = target;
        placed_ = true;
        return;
    }
    const float k = 1.f - std::exp(-FollowRate * float(engine::Time::unscaledDeltaTime));
    o.localPosition = o.localPosition + (target - o.localPosition) * k;
}

void scrWorldMap::update() {
    scrController* c = controller();
    if (!c) return;
    if (!placed_) makeFloors();
    c->menuPhase = worldUnderPlanet() >= 0 ? 1 : 0;
    follow();
    if (list_ && list_->open()) {
        if (list_->Update() && !list_->open()) c->paused = false;
        return;
    }
    const engine::Input* in = engine::Input::current();
    if (in && !c->paused && in->getKeyDown(LevelListKey)) OpenLevelList(worldUnderPlanet());
}
