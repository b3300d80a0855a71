/*
 * Works out the running speed and direction of rotation along a chain of floors. Apply compares a
 * snapshot of its inputs with the one kept from the last run and returns early when they match;
 * otherwise it groups the events by floor, walks the floors once in order and stores the new
 * snapshot. UpdateFloorIcons gets the same grouping and compares neighbouring speeds, so it must
 * run after they are written.
 */
#include "level/EventsToFloors.h"

#include "level/scrFloor.h"
#include "level/scrLevelMaker.h"
#include "level/TempoRange.h"

#include <cmath>

namespace Vorlo {
namespace {

float beatsPerMinuteOf(const LevelEvent& e) {
    const PropertyValue* v = e.get("beatsPerMinute");
    const float* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : std::nanf("");
}

}  // namespace

bool EventsToFloors::Apply(const LevelData& document, scrLevelMaker& maker) {
    const std::vector<scrFloor*>& floors = maker.listFloors;
    const size_t n = floors.size();

    // The snapshot holds only what can alter the outcome, so an edit to some other property of an
    // event does not by itself cause a rewrite.
    std::vector<EventKey> keys;
    keys.reserve(document.levelEvents.size());
    for (const LevelEvent& e : document.levelEvents)
        keys.push_back({e.floor, e.eventType, e.eventType == LevelEventType::SetSpeed ? beatsPerMinuteOf(e) : 0.f});
    if (valid_ && maker_ == &maker && chainVersion_ == maker.chainVersion() && floorCount_ == n &&
        bpm_ == document.bpm && keys_ == keys)
        return false;

    // Events of each floor, in list order (a stable counting sort by floor).
    std::vector<uint32_t> first(n + 1, 0);
    // Counts go one slot late so that the running sum turns them into start positions. With three
    // floors and events on 0, 2 and 2, first goes from {0, 1, 0, 2} to {0, 1, 1, 3}, which leaves
    // floor 1 an empty range. Events off the chain are left out.
    for (const LevelEvent& e : document.levelEvents)
        if (e.floor >= 0 && size_t(e.floor) < n) ++first[size_t(e.floor) + 1];
    for (size_t k = 0; k < n; ++k) first[k + 1] += first[k];
    std::vector<const LevelEvent*> byFloor(first[n]);
    // The write cursors are a copy because first is still needed as the range table below.
    std::vector<uint32_t> fill(first.begin(), first.end() - 1);
    for (const LevelEvent& e : document.levelEvents)
        if (e.floor >= 0 && size_t(e.floor) < n) byFloor[fill[size_t(e.floor)]++] = &e;

    // Floor effects (the fx layer) would be removed here first; none exist yet.
    const float bpm = document.bpm;
    float speed = 1;
    bool ccw = false;
    for (size_t k = 0; k < n; ++k) {
        for (uint32_t i = first[k]; i < first[k + 1]; ++i) {
            const LevelEvent& e = *byFloor[i];
            if (e.eventType == LevelEventType::SetSpeed) {
                float value = beatsPerMinuteOf(e);
                // A tempo outside the playable range (refused on reading) must never reach the clock.
                if (TempoRange::IsPlayable(bpm, TempoRange::SpeedOf(value, bpm))) speed = TempoRange::SpeedOf(value, bpm);
            } else if (e.eventType == LevelEventType::Twirl) {
                // The flip carries on to later floors, and two Twirls on one floor cancel out.
                ccw = !ccw;
            }
        }
        floors[k]->speed = speed;
        floors[k]->isCCW = ccw;
    }
    UpdateFloorIcons(floors, byFloor, first);

    valid_ = true;
    maker_ = &maker;
    chainVersion_ = maker.chainVersion();
    floorCount_ = n;
    bpm_ = document.bpm;
    keys_ = std::move(keys);
    return true;
}

void EventsToFloors::UpdateFloorIcons(const std::vector<scrFloor*>& floors, const std::vector<const LevelEvent*>& events,
                                      const std::vector<uint32_t>& first) {
    for (size_t k = 0; k < floors.size(); ++k) {
        scrFloor& f = *floors[k];
        FloorIcon icon = FloorIcon::None;
        for (uint32_t i = first[k]; i < first[k + 1]; ++i) {
            const LevelEvent& e = *events[i];
            if (e.eventType == LevelEventType::Twirl) {
                icon = FloorIcon::Swirl;
            } else if (e.eventType == LevelEventType::SetSpeed) {
                // After a speed of 1, a speed of 2.5 gives DoubleRabbit, exactly 2 Rabbit, exactly
                // 0.5 Snail and 0.4 DoubleSnail. Floor 0 is compared with 1.
                float s = f.speed;
                float p = k == 0 ? 1.f : floors[k - 1]->speed;
                if (s == p) icon = FloorIcon::SameSpeed;
                else if (s > 2 * p) icon = FloorIcon::DoubleRabbit;
                else if (s < p / 2) icon = FloorIcon::DoubleSnail;
                else if (s > p) icon = FloorIcon::Rabbit;
                else icon = FloorIcon::Snail;
            }
        }
        f.floorIcon = icon;
        f.UpdateIconSprite();
    }
}

}  // namespace Vorlo
