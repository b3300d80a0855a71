#include "core/MetronomeSchedule.h"

#include "audio/AudioManager.h"
#include "level/scrFloor.h"

void MetronomeSchedule::ScheduleOn(AudioManager& sounds, const std::vector<scrFloor*>& floors) const {
    // Every sound is scheduled for the moment the song reaches its time: song time
    // runs at the pitch, and the level's offset is song time too.
    for (size_t i = 1; i < floors.size(); ++i) {
        const double t = at(floors[i]->entryTime);
        if (t > now) sounds._Play("sndKick", t);
    }
    if (!countIn) return;
    for (int k = 0; k < 4; ++k) {
        const double t = at(crotchet * k);
        if (t > now) sounds._Play("sndHat", t);
    }
    if (!floors.empty()) sounds._Play("sndCymbalCrash", at(floors.back()->entryTime));
}
