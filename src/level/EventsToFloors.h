// Folds a document's SetSpeed and Twirl events into the floors of a chain: each
// floor's speed and direction of rotation, and the icons that show them.
//
// The editor asks for this every frame. The work is linear in floors + events, and
// skipped entirely while neither the chain, the events, the tempo nor the editing
// state changed since the last application.
#pragma once

#include "level/LevelData.h"

#include <cstdint>
#include <vector>

class scrFloor;
class scrLevelMaker;

namespace Vorlo {

class EventsToFloors {
public:
    /// ApplyEventsToFloors: speeds, directions and icons from the events. Returns
    /// whether the floors were written (false: nothing changed since the last call).
    bool Apply(const LevelData& document, scrLevelMaker& maker);

    /// Forgets the last application, so the next Apply writes the floors again.
    void Invalidate() { valid_ = false; }

    /// UpdateFloorIcons: each floor's icon from its events (the last event decides).
    static void UpdateFloorIcons(const std::vector<scrFloor*>& floors, const std::vector<const LevelEvent*>& events,
                                 const std::vector<uint32_t>& firstEventOfFloor);

private:
    // What the last application depended on.
    struct EventKey {
        int32_t floor;
        LevelEventType type;
        float beatsPerMinute;
        bool operator==(const EventKey&) const = default;
    };
    bool valid_ = false;
    const scrLevelMaker* maker_ = nullptr;
    uint64_t chainVersion_ = 0;
    size_t floorCount_ = 0;
    float bpm_ = 0;
    std::vector<EventKey> keys_;
};

}  // namespace Vorlo
