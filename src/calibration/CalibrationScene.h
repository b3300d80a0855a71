// The calibration scene "scnCalibration": a fixed planet, the planet that orbits it
// on the beat of the calibration song, the ring and beat marks, the texts, and the
// conductor that plays the song.
//
// The song is the generated "calibration" track; its tempo and the offset of its
// beats are read from the songs manifest beside it (songs.json), so the planet
// passes the beat marks exactly when the song's beats play.
#pragma once

#include "calibration/CalibrationMeasurement.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Engine;
class Host;
class Scene;
}  // namespace engine

class scrCalibrationPlanet;

struct CalibrationSceneOptions {
    /// The generated songs folder (calibration.ogg and songs.json).
    std::string songsFolder;
    /// Host-clock seconds to audio-clock seconds (headless runs); null: measured per frame.
    std::function<double(double)> hostToAudioTime;
    /// Called with the scene's planet before its first frame.
    std::function<void(scrCalibrationPlanet&)> onPlanet;
};

/// The calibration song's timing, from the manifest (defaults when it cannot be read).
struct CalibrationSong {
    std::string path;
    float bpm = 130;
    /// Song seconds before the level's time 0 (a whole number of beats before beat 0).
    float addoffset = 0;
    double lengthSeconds = 0;
};

namespace CalibrationScene {

inline constexpr const char* kName = "scnCalibration";

/// Reads the calibration song's entry of `songsFolder`/songs.json; warns and keeps the
/// defaults for what it cannot read.
CalibrationSong ReadSong(const std::string& songsFolder);

/// Fills `scene` with the calibration scene.
void Build(engine::Scene& scene, const CalibrationSceneOptions& options);

/// Registers "scnCalibration" with `engine`.
void Register(engine::Engine& engine, const CalibrationSceneOptions& options);

/// A headless calibration run fed from press times (seconds on the song's time axis,
/// see PressTimes.h): one press starts the song, the others are scheduled once it is,
/// and after the result shows one more press accepts it. `done` is told whether an
/// offset was saved. Installs itself through `options.onPlanet`.
void FeedPressTimes(CalibrationSceneOptions& options, engine::Host& host, std::vector<double> times,
                    std::function<void(bool saved)> done);

/// One JSON line for the end of a headless run: whether an offset was saved, the
/// stored offset and rank, e.g. {"scene":"scnCalibration","saved":true,"offset":0.1,"rank":5}.
std::string SummaryLine(bool saved);

}  // namespace CalibrationScene
