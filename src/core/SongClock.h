// How the audio clock and the song's time relate while one song is scheduled.
//
// Audio-clock seconds run at the output's pace; song seconds run at the song's pitch.
// Every conversion between the two goes through here, in double precision, so the
// conductor's song position and the controller's press times agree at any pitch.
#pragma once

struct SongClock {
    double songStart = 0;    ///< audio-clock time at which the song's time 0 plays
    double pitch = 1;        ///< the song's playback rate
    double levelOffset = 0;  ///< song seconds at which the level's time 0 lies
    double inputOffset = 0;  ///< audio-clock seconds by which a press registers late

    /// Song time on the floors' axis (input offset removed) at audio-clock time
    /// `audioTime`: pitch · (audioTime − songStart − inputOffset) − levelOffset.
    double songTimeAt(double audioTime) const { return pitch * (audioTime - songStart - inputOffset) - levelOffset; }

    /// Audio-clock time at which the song plays the level's time `songTime` (no input
    /// offset): songStart + (songTime + levelOffset) / pitch.
    double audioTimeOf(double songTime) const { return songStart + (songTime + levelOffset) / pitch; }
};
