// The calibration scene's orbiting planet: it circles the fixed planet half a turn
// per beat of a steady song, takes every press as a data point (the time since the
// most recent beat), and at the end of the song judges the run, shows the result and
// saves the offset the player accepts.
//
// Presses are judged at their own moment: each key's host-clock stamp becomes a song
// time through the audio clock, and the planet's angle at that time is the press's,
// so the measured offset does not depend on the frame rate. Q and Escape leave
// without saving (they are never a press).
#pragma once

#include "calibration/CalibrationMeasurement.h"
#include "core/VorloBase.h"
#include "platform/audio/audio_clip.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Sprite;
class UIText;
}  // namespace engine

class scrCalibrationPlanet : public VorloBase {
public:
    /// After the conductor, which it reads.
    static constexpr int kUpdateOrder = -200;

    float radius = 1;
    double anglerad = 0;
    float keycooldown = 0;
    /// The run's measurement: data points, averages, spread, phase, failed attempts.
    CalibrationMeasurement measure;

    engine::GameObject* otherplanet = nullptr;
    /// Marker template, cloned at every press.
    engine::GameObject* calibrax = nullptr;
    engine::UIText* txtlast = nullptr;
    engine::UIText* txtMessage = nullptr;
    engine::UIText* txtAvgOffset = nullptr;
    /// The orbit's drawing (ring, dashes, beat marks, average line): light on the dark
    /// background of a run, dark on the white one of its end.
    std::vector<engine::Sprite*> decor;
    engine::ClipPtr applause;
    engine::ClipPtr desktopCalibrationMusic;
    /// The song is still decoding on the audio worker: a press in the instructions
    /// starts the run once SongLoaded is called.
    bool songLoading = false;
    /// Tempo of the desktop song.
    float desktopBpm = 130;
    engine::Color passedBackground = engine::Color::hex(0xf4f5fb);
    /// Text colour on the white background of the end of a run.
    engine::Color textOnWhite = engine::Color::hex(0x1b1d33);

    /// Host-clock seconds to audio-clock seconds; null: the relation of the two clocks
    /// at this frame (the headless host installs its own).
    std::function<double(double)> hostToAudioTime;
    /// Told when the song has been scheduled (a headless run feeds its presses then).
    std::function<void()> onSongScheduled;
    /// Told when the run is judged at the end of the song.
    std::function<void(const CalibrationSongEnd&)> onSongEnd;
    /// Told when the scene is left: with the offset saved (true) or not.
    std::function<void(bool saved)> onLeave;

    int updateOrder() const override { return kUpdateOrder; }
    void start() override;
    void update() override;
    void lateUpdate() override;

    // --- The scene's operations
    /// A press at orbit angle `angle`: a marker, a data point, the last point shown.
    void PutDataPoint(double angle);
    /// The song has been decoded (null: it could not be): it becomes the conductor's,
    /// and a press that waited for it starts the run.
    void SongLoaded(engine::ClipPtr clip);
    /// Called by the conductor once the song has stopped.
    void PostSong();
    /// Forgets the run and starts the song again.
    void CleanSlate();
    /// Saves the average as the input offset and leaves.
    void CalibrateWin();
    /// Stores `offset` under "offset" (flushed) and marks the clock calibrated.
    static void SaveOffset(float offset);
    /// Leaves for the level select without saving.
    void Quit();

    /// The orbit angle at song time `t` (input offset not removed): half a turn per beat.
    double AngleAtSongTime(double t) const;
    /// Song time (input offset not removed) of a press stamped `hostStamp`.
    double PressSongTime(double hostStamp) const;
    /// The text of the result label.
    std::string ResultText() const;
    int currentmessagenum() const { return int(measure.phase); }
    int attempts() const { return measure.attempts; }

private:
    void orbit();
    void startSong();
    void useDesktopSong();
    void fadePlanet(bool in);
    void refreshTexts();
    void setTextColour(engine::Color c);
    void setDecorOnWhite(bool onWhite);
    CalibrationLimits limits() const;

    engine::Sprite* sprite_ = nullptr;
    bool left_ = false;
    bool startWhenLoaded_ = false;
    std::vector<engine::Color> decorColours_;  // as built, for the dark background
    float resultAlpha_ = 0;
};
