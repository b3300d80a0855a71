// The metronome sounds of a run, scheduled on the audio clock: a kick as the song
// reaches each floor after the first and, with the count-in, a hat on each of its four
// beats and a cymbal on the last floor.
#pragma once

#include "core/SongClock.h"

#include <vector>

class AudioManager;
class scrFloor;

struct MetronomeSchedule {
    SongClock clock;       ///< the song's clock (its input offset plays no part)
    double now = 0;        ///< audio clock now: kicks and hats due before it are skipped
    double crotchet = 0;   ///< song seconds per beat of the count-in
    double delay = 0;      ///< extra audio-clock delay of every sound
    bool countIn = true;   ///< the hats and the cymbal too

    /// Audio-clock time at which the sound for song time `songTime` plays.
    double at(double songTime) const { return clock.audioTimeOf(songTime) + delay; }
    /// Schedules the sounds for `floors` through `sounds`.
    void ScheduleOn(AudioManager& sounds, const std::vector<scrFloor*>& floors) const;
};
