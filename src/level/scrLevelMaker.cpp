#include "level/scrLevelMaker.h"

#include "base/GameConstants.h"
#include "base/scrMisc.h"
#include "platform/log.h"
#include "platform/scene.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kContainerName = "Floor Container";

struct Heading {
    char c;
    int degrees;      // clockwise from up
    int compass;      // editor compass: counter-clockwise from right
    const char* name;  // object name of the new floor
};

constexpr Heading kAbsolute[] = {
    {'U', 0, 90, "FloorU"},   {'T', 30, 60, "Floor"},   {'E', 45, 45, "Floor"},   {'R', 90, 0, "FloorR"},
    {'C', 135, 315, "Floor"}, {'B', 150, 300, "Floor"}, {'D', 180, 270, "FloorD"}, {'F', 210, 240, "Floor"},
    {'Z', 225, 225, "Floor"}, {'L', 270, 180, "FloorL"}, {'Q', 315, 135, "Floor"}, {'G', 330, 120, "Floor"},
};

const Heading* absoluteHeading(char16_t c) {
    for (const Heading& h : kAbsolute)
        if (h.c == c) return &h;
    return nullptr;
}

float reduce(float a) { return scrMisc::mod(a, scrMisc::TWO_PI); }

// Arc of `raw` radians reduced into [0, 2π); directions a rounding step apart count as one.
float sweepOf(float raw) {
    float m = reduce(raw);
    if (m < scrLevelMaker::kSameAngleTolerance || scrMisc::TWO_PI - m < scrLevelMaker::kSameAngleTolerance) return 0;
    return m;
}

// Heading of the step made by path character `c` (radians, clockwise from up), after a
// floor entered at `prevEntry`; `name` becomes the new floor's object name.
float headingOf(char16_t c, float prevEntry, bool ccw, const char*& name) {
    name = "Floor";
    if (const Heading* h = absoluteHeading(c)) {
        name = h->name;
        return float(h->degrees) * scrMisc::DEG2RAD;
    }
    if (c == u'h') return reduce(prevEntry + 120.f * scrMisc::DEG2RAD);
    if (c == u'j') return reduce(prevEntry - 120.f * scrMisc::DEG2RAD);
    if (c == u't') return reduce(ccw ? prevEntry - 60.f * scrMisc::DEG2RAD : prevEntry + 60.f * scrMisc::DEG2RAD);
    if (c == u'y') return reduce(ccw ? prevEntry + 60.f * scrMisc::DEG2RAD : prevEntry - 60.f * scrMisc::DEG2RAD);
    // Any other character here (only possible first) makes a floor heading up.
    return 0;
}

}  // namespace

scrLevelMaker* scrLevelMaker::instance(const engine::Scene& scene) { return scene.findComponent<scrLevelMaker>(); }

bool scrLevelMaker::IsDirectionChar(char16_t c) {
    constexpr std::u16string_view kDirections = u"UDLRQEZCthTFGByj";
    return kDirections.find(c) != std::u16string_view::npos;
}

float scrLevelMaker::GetAngleFromFloorCharDirection(char16_t c) {
    const Heading* h = absoluteHeading(c);
    return h ? float(h->compass) : 0.f;
}

float scrLevelMaker::Sweep(const scrFloor& f) {
    float dir = f.isCCW ? -1.f : 1.f;
    return sweepOf((float(f.exitangle) - float(f.entryangle)) * dir);
}

scrLevelMaker2& scrLevelMaker::fetchLm2() {
    if (!lm2) lm2 = gameObject().getComponent<scrLevelMaker2>();
    if (!lm2) lm2 = &gameObject().addComponent<scrLevelMaker2>();
    return *lm2;
}

scrFloor& scrLevelMaker::spawnFloor(engine::GameObject& container, engine::Vec2 position, const char* name) {
    engine::Scene& s = scene();
    engine::GameObject& o = floor ? s.instantiate(*floor, &container) : s.createObject("Floor", &container);
    if (name) o.name = name;
    o.localRotation = 0;
    o.setPosition(position);
    scrFloor* f = o.getComponent<scrFloor>();
    if (!f) f = &o.addComponent<scrFloor>();
    return *f;
}

void scrLevelMaker::removeChain() {
    engine::Scene& s = scene();
    engine::GameObject* container = s.find(kContainerName);
    for (scrFloor* f : listFloors)
        if (&f->gameObject() != container && f->gameObject().parent() != container) s.destroy(f->gameObject());
    listFloors.clear();
    if (!container) return;
    // Destroying the container with its floors at once keeps a rebuild linear in the
    // number of floors; anything else kept in it moves to the new container.
    engine::GameObject& fresh = s.createObject(kContainerName, container->parent());
    fresh.localPosition = container->localPosition;
    fresh.localRotation = container->localRotation;
    fresh.localScale = container->localScale;
    std::vector<engine::GameObject*> keep;
    for (engine::GameObject* child : container->children())
        if (!child->getComponent<scrFloor>()) keep.push_back(child);
    for (engine::GameObject* child : keep) child->setParent(&fresh, false);
    s.destroy(*container);
}

void scrLevelMaker::MakeLevel() {
    engine::Scene& s = scene();
    removeChain();
    engine::GameObject* found = s.find(kContainerName);
    engine::GameObject& container = found ? *found : s.createObject(kContainerName);
    ++chainVersion_;
    firstRelaid_ = 0;
    layPath(container);
    dressFloors();
}

void scrLevelMaker::RemakeFrom(size_t firstChanged) {
    engine::GameObject* container = listFloors.empty() ? nullptr : listFloors[0]->gameObject().parent();
    if (!container || container->destroyed()) return MakeLevel();
    // The old and the new last floor always go again (the end points straight on and
    // may be a portal); the floor before the first change is dressed again (its exit moves).
    size_t floors = 1;
    for (size_t i = 0; i < leveldata.size(); ++i)
        if (i == 0 || IsDirectionChar(static_cast<unsigned char>(leveldata[i]))) ++floors;
    const size_t last = std::min(listFloors.size(), floors) - 1;
    const size_t from = std::clamp<size_t>(firstChanged, 1, std::max<size_t>(last, 1));
    ++chainVersion_;
    firstRelaid_ = from;
    const size_t started = listFloors.size();
    layPath(*container, from);
    dressFloors(from - 1);
    // Floors that had started take their look from their new place now; new ones do
    // when they start.
    for (size_t k = from - 1; k < std::min(started, listFloors.size()); ++k) listFloors[k]->activate();
}

void scrLevelMaker::layPath(engine::GameObject& container, size_t from) {
    const LevelHost& host = LevelHost::current();
    const float step = host.isbigtiles ? GCNS::LongTileRadius : 1.f;
    const float threeHalfPi = 3.f * scrMisc::PI / 2.f;
    const std::string& path = leveldata;

    scrFloor* previous = nullptr;
    engine::Vec2 p{0, 0};
    int32_t nextId = 1;
    bool ccw = false;
    size_t i = 0;
    if (from == 0) {
        previous = &spawnFloor(container, {0, 0}, nullptr);
        previous->hasLit = true;
        previous->entryangle = threeHalfPi;
        listFloors.push_back(previous);
    } else {
        // Go on from the kept floor before `from`: its place, and the direction of
        // rotation the path's twirls leave after it.
        previous = listFloors[from - 1];
        p = previous->gameObject().position();
        nextId = int32_t(from);
        for (size_t made = 0; i < path.size(); ++i) {
            const bool makes = i == 0 || IsDirectionChar(static_cast<unsigned char>(path[i]));
            if (makes && ++made == from) break;
            if (!makes && path[i] == '/') ccw = !ccw;
        }
    }
    const size_t reusable = listFloors.size();
    while (i < path.size()) {
        const char16_t c = static_cast<unsigned char>(path[i]);
        const char* name = nullptr;
        const float b = headingOf(c, float(previous->entryangle), ccw, name);

        p += engine::Vec2{std::sin(b), std::cos(b)} * step;
        previous->exitangle = b;
        scrFloor* laid = nullptr;
        if (size_t(nextId) < reusable) {
            // A floor object already there takes the new floor's place, as if new.
            laid = listFloors[size_t(nextId)];
            laid->ResetPath();
            engine::GameObject& o = laid->gameObject();
            if (name) o.name = name;
            o.localRotation = 0;
            o.setPosition(p);
        } else {
            laid = &spawnFloor(container, p, name);
            listFloors.push_back(laid);
        }
        scrFloor& f = *laid;
        previous->nextfloor = &f;
        f.direction = c;
        f.seqID = nextId;
        f.entryangle = reduce(b + scrMisc::PI);

        for (++i; i < path.size() && !IsDirectionChar(static_cast<unsigned char>(path[i])); ++i) applyModifier(f, i, ccw);
        f.isCCW = ccw;
        if (i >= path.size() && host.gameworld) f.SetToPortal(PortalDestination::EndOfLevel);
        ++nextId;
        previous = &f;
    }
    // Floors past the new end go.
    engine::Scene& s = scene();
    for (size_t k = size_t(nextId); k < listFloors.size(); ++k) s.destroy(listFloors[k]->gameObject());
    if (size_t(nextId) < listFloors.size()) listFloors.resize(size_t(nextId));
    // The last floor points straight on.
    previous->nextfloor = nullptr;
    previous->exitangle = double(float(previous->entryangle) + scrMisc::PI);
}

// The path character at `i` modifies the floor `f` made just before it.
void scrLevelMaker::applyModifier(scrFloor& f, size_t i, bool& ccw) {
    const LevelHost& host = LevelHost::current();
    const std::string& path = leveldata;
    const char m = path[i];
    switch (m) {
        case 'S': f.speed = 0.25f; break;
        case 'X': f.speed = 0.5f; break;
        case 'M': f.speed = 2.f; break;
        case 'N': f.speed = 4.f; break;
        case '>':
        case '<': {
            bool rabbit = m == '>';
            f.iconsprite.sprite = rabbit ? kFloorIconSprites.sprIconRabbit : kFloorIconSprites.sprIconSnail;
            f.floorIcon = rabbit ? FloorIcon::Rabbit : FloorIcon::Snail;
            f.isspecial = true;
            f.sfxnum = rabbit ? 0 : 1;
            if (host.isbigtiles) f.iconsprite.rotation = 180;
            break;
        }
        case '/':
            f.changeDir = true;
            f.floorIcon = FloorIcon::Swirl;
            ccw = !ccw;
            break;
        case '9': case '*':
        case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': {
            // Not a portal as the string's second character, nor right after "H".
            if (i == 1 || path[i - 1] == 'H') break;
            if (m == '9') {
                f.SetToPortal(PortalDestination::LastLevelPlayed);
            } else if (m == '*') {
                f.SetToPortal(PortalDestination::CalibrationScene);
            } else {
                size_t world = size_t(m - '0');
                if (world >= 1 && world <= GCNS::worldlevels.size())
                    f.SetToPortal(GCNS::worldlevels[world - 1]);
                else
                    engine::log::warningf("Path character {} names no world; the floor gets no portal", m);
            }
            break;
        }
        default: break;  // "H" and anything else: no effect of its own
    }
}

// Sprites, tile colour and drawing order of the floors laid.
void scrLevelMaker::dressFloors(size_t from) {
    scrLevelMaker2& set = fetchLm2();
    const size_t n = listFloors.size();
    int previousIndex = 0;
    for (size_t k = 0; k < n; ++k) {
        scrFloor& f = *listFloors[k];
        if (k < from) {
            // Kept as laid; only the drawing order follows the new count.
            const int order = int(n - k);
            f.floorsprite.sortingOrder = order + 100;
            f.iconsprite.sortingOrder = order + 101;
            f.topglow.sortingOrder = order + 102;
            continue;
        }
        int index = 0;
        if (set.arrBend.size() >= 2) {
            do index = scrMisc::GetRandInt(int(set.arrBend.size()) - 1);
            while (index == previousIndex);
        }
        // With fewer than two bend sprites there is nothing to alternate: reuse index 0.
        previousIndex = index;
        f.sprBend = size_t(index) < set.arrBend.size() ? set.arrBend[size_t(index)] : Sprite{};
        f.sprStraight = size_t(index) < set.arrStraight.size() ? set.arrStraight[size_t(index)] : Sprite{};
        f.lm2 = &set;
        if (isgameworld) f.SetSpriteFromChar(u'E');
        f.SetTileColor(set.tilecolor);
        int order = int(n - k);
        f.floorsprite.sortingOrder = order + 100;
        f.iconsprite.sortingOrder = order + 101;
        f.topglow.sortingOrder = order + 102;
    }
}

void scrLevelMaker::CalculateFloorAngleLengths() {
    if (listFloors.empty()) return;
    scrFloor& first = *listFloors[0];
    const float threeHalfPi = 3.f * scrMisc::PI / 2.f;
    first.entryangle = threeHalfPi;
    // The first floor adds the lead-in of one and a half turns (three beats).
    float dir = first.isCCW ? -1.f : 1.f;
    first.angleLength = sweepOf((float(first.exitangle) - threeHalfPi) * dir) + 3.f * scrMisc::PI;
    for (size_t k = 1; k + 1 < listFloors.size(); ++k) listFloors[k]->angleLength = Sweep(*listFloors[k]);
}

void scrLevelMaker::CalculateFloorEntryTimes(float bpm, float crotchet, float pitch) {
    if (listFloors.empty()) return;
    listFloors[0]->entryTime = 0;
    float t = 3.f * crotchet;
    for (size_t k = 1; k < listFloors.size(); ++k) {
        scrFloor& before = *listFloors[k - 1];
        t += (60.f / bpm / before.speed) * Sweep(before) / scrMisc::PI;
        listFloors[k]->entryTime = t;
        listFloors[k]->entryTimePitchAdj = t / pitch;
        if (k >= 2 && before.iconsprite.sprite.empty()) before.iconOrientEnabled = false;
    }
}

void scrLevelMaker::FixListFloors() {
    listFloors = scene().findComponents<scrFloor>();
    std::stable_sort(listFloors.begin(), listFloors.end(),
                     [](const scrFloor* a, const scrFloor* b) { return a->seqID < b->seqID; });
    engine::log::infof("Level maker: {} floors", listFloors.size());
    fetchLm2().listFloorClone = listFloors;
    ++chainVersion_;
}

void scrLevelMaker::CopyProperties() {
    LevelHost& host = LevelHost::current();
    host.conductorAddOffset = addoffset;
    host.conductorBpm = sceneBpm;
    host.songPitch = scenePitch;
    host.songVolume = sceneVolume;
    host.isbigtiles = fetchLm2().BigTiles;
    host.caption = caption;
}
