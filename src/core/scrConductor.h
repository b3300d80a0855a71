// The song clock of a play scene.
//
// The conductor schedules the song on the audio clock one second ahead, turns the
// audio clock into the song position every frame, announces beats ("OnBeat" to
// objects tagged "Beat") and bars ("OnBar" to "Bar"), schedules the metronome sounds
// of the count-in and of every floor, and keeps the player's input offset.
//
// Its clock is the audio engine's smoothed audio clock, read once per frame; the song
// position is computed from it in double precision, so it never goes backwards while
// the song plays and stays within a sample of the audio over a long song. It runs
// before every other game object in a frame (kUpdateOrder), so the planets and the
// play controller all see this frame's position.
//
// Times: audio-clock seconds (dspTime, dspTimeSong) run at the output's pace; song
// seconds (songposition_minusi, floors' entryTime, addoffset) run at the song's pitch.
#pragma once

#include "audio/KrAudioSource.h"
#include "core/SongClock.h"
#include "platform/object.h"
#include "platform/routine.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class scrFloor;
namespace engine {
class UIText;
}

class scrConductor : public engine::Component {
public:
    /// Before the planets and the play controller (which must use a higher order).
    static constexpr int kUpdateOrder = -1000;
    /// Sound number with special playback in PlaySfx.
    static constexpr int SquelchSound = 2;

    /// Schedules floor kicks in normal play too, for this whole run (the app's
    /// --hitsounds option); ORed with each conductor's own forceHitSounds.
    static inline bool forceHitSoundsForRun = false;

    // --- The song
    KrAudioSource* song = nullptr;   ///< the object's first audio source
    KrAudioSource* song2 = nullptr;  ///< its second, if any: scheduled with the song
    float bpm = 100;
    double crotchet = 0.6;
    double crotchetAtStart = 0.6;
    int crotchetsPerBar = 8;
    float addoffset = 0;   ///< song time, seconds, at which the level's time 0 lies
    float buffer = 1.0f;   ///< seconds between scheduling the song and its start

    // --- The clock
    double dspTime = 0;       ///< the conductor's copy of the audio clock, this frame
    double dspTimeSong = 0;   ///< audio-clock time at which the song's time 0 plays
    double previousFrameTime = 0;
    double lastReportedPlayheadPosition = 0;
    double _songposition_minusi = 0;
    double deltaSongPos = 0;  ///< advance of the song position in the last frame, ≥ 0
    double lastHit = 0;
    double nextBeatTime = 0, nextBarTime = 0;
    int beatNumber = 0, barNumber = 0;
    bool hasSongStarted = false;

    // --- Offsets and metronome
    float calibration_i = 0;  ///< input offset, seconds
    float calibration_v = 0;  ///< visual offset, seconds
    float hitsound_offset = 0.01f;
    bool forceHitSounds = false;
    bool separateCountdownTime = false;

    /// The interface controller's offset text (null without one): cleared at start,
    /// it shows the input offset for a moment after [ or ] changes it during play.
    engine::UIText* txtOffset = nullptr;
    /// Seconds the offset stays on screen after a change.
    static constexpr double OffsetShownFor = 2.0;

    // --- Spectrum
    std::array<float, 1024> _spectrum{};
    bool getSpectrum = false;

    /// The active scene's conductor, found on first use; null when there is none.
    static scrConductor* instance();

    int updateOrder() const override { return kUpdateOrder; }
    void awake() override;
    void start() override;
    /// The per-frame clock update.
    void update() override;
    void onDestroy() override;

    // --- Derived values
    double songposition_minusi() const;
    void setSongposition_minusi(double value) { _songposition_minusi = value; }
    /// The position for visuals: the input offset taken out again and the visual offset
    /// applied. Both offsets are audio-clock seconds, so they count pitch times as much
    /// song time; at pitch 1 this is songposition_minusi + calibration_i − calibration_v.
    double songposition_minusv() const { return songposition_minusi() + pitch() * double(calibration_i - calibration_v); }
    /// The song's spectrum; reading it keeps it filled from then on.
    const std::array<float, 1024>& spectrum();
    /// The song's playback rate (1 without a song).
    double pitch() const { return song ? song->pitch() : 1.0; }
    /// The relation of the audio clock and song time at this moment (song start,
    /// pitch, level offset and input offset).
    SongClock clock() const { return {dspTimeSong, pitch(), double(addoffset), double(calibration_i)}; }

    // --- Operations
    /// The next StartMusic replays the song of a scene that goes on (the world map's
    /// loop): the planets' orbit clock (lastHit) moves with the song's new start, so the
    /// orbit carries on where it was, and beats and bars are announced again from the
    /// song's new start. Cleared by that start.
    bool keepOrbitOnStart = false;
    /// Schedules the song `buffer` seconds ahead (stopping a start still in progress).
    /// `onSongScheduled` runs one frame after it is scheduled, `onComplete` once it
    /// has stopped playing.
    void StartMusic(std::function<void()> onComplete = nullptr, std::function<void()> onSongScheduled = nullptr);
    /// Routine: sets hasSongStarted once the clock reaches `songstarttime`.
    engine::Routine ToggleHasSongStarted(double songstarttime);
    /// Schedules the floor kicks and the count-in.
    void PlayHitTimes();
    /// Moves the song and the clock to the entry of floor `tileID`.
    void ScrubToTile(int tileID);
    /// Restores the scene defaults (editor playtests).
    void Rewind();
    void OnBeat();
    void OnBar();
    /// Moves the input (visual) offset by `delta` seconds through OffsetRule (on the
    /// hundredths, within ±1 s) and saves it; false when it stayed (at a limit).
    bool MoveInputOffset(float delta);
    bool MoveVisualOffset(float delta);
    /// One step of OffsetRule::kStep down or up (OffsetRule.cpp).
    void ReduceOffset();
    void IncreaseOffset();
    void ReduceVisualOffset();
    void IncreaseVisualOffset();
    /// Stores the offset through the scene's progress port (PlayContext).
    void SaveOffset(float offset);
    void SaveVisualOffset(float offset);
    /// Sets and saves the platform's default input offset.
    bool SetOffsetToDefaults();
    /// Plays effect `num` through the scene's effect player.
    void PlaySfx(int num, float volume = 1, bool ignoreListenerPause = false);

    /// Audio-clock time at which the song reaches song time `songTime` (the level's
    /// time, offset not included): dspTimeSong + (songTime + addoffset) / pitch.
    double AudioTimeOfSongTime(double songTime) const;

    /// The floors of the scene's level maker (empty without one).
    const std::vector<scrFloor*>& floors() const;

private:
    engine::Routine startMusicRoutine(std::function<void()> onComplete, std::function<void()> onSongScheduled);
    void readClock();
    void takeSources();
    void say(std::string_view debugText) const;
    void showOffset();
    void clearOffsetText();

    engine::RoutineHandle songStart_;
    engine::RoutineHandle songStartedWatch_;
    double offsetClearAt_ = -1;  ///< unscaled time at which the shown offset clears
};
