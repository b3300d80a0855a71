// Replays of play runs: recording a run's replay when it ends, and setting a run up
// to play one back (the level's content checked, the modes and margins of the
// recording restored, the presses fed to the controller instead of the player's).
#pragma once

#include "game/GameScenes.h"
#include "progress/Replay.h"

#include <optional>
#include <string>

class scrController;

namespace ReplayRun {

/// The content hash of a level by name: a built-in scene in `folders.levels` (its
/// scene file and song), or a ".vorlo" file (it and the song beside it). Nothing
/// when the level or its song cannot be read (the reason in `error`).
std::optional<std::string> ContentHashOf(const std::string& level, const ContentFolders& folders,
                                         std::string* error = nullptr);

/// What a run's start fixes for its replay (taken before the controller's first frame).
struct RunStart {
    int startFloor = 0;
};
RunStart CaptureStart();

/// The replay of the run `ctrl` has just ended, of `level` (a level file by its path).
Replay Record(const scrController& ctrl, const std::string& level, const RunStart& start, bool won,
              const std::string& contentHash,
              const std::string& gameVersion);
/// Whether a run is kept in the replay folder: not practice, not pressed by autoplay,
/// not itself a replay.
bool ShouldStore(const scrController& ctrl);

/// Checks that `replay`'s level is the one recorded (same content hash). On a
/// mismatch or an unreadable level, false with a message naming the level.
bool CheckLevel(const Replay& replay, const ContentFolders& folders, std::string& error);

/// The process-wide modes of a replay's run: start floor, speed, practice,
/// perfect-only and the hit margins. Saved beforehand and put back by Restore.
struct Modes {
    int checkpointNum = 0;
    float nextSpeedRun = 1;
    bool speedTrialMode = false, practiceMode = false, perfectOnlyMode = false, customMargins = false;
    float counted = 60, perfect = 45, pure = 30;
};
Modes Apply(const Replay& replay);
void Restore(const Modes& saved);

/// Plays `replay`'s presses in `ctrl` (which must not outlive `replay`); progress
/// stays locked while it plays.
void Attach(scrController& ctrl, const Replay& replay);

/// Where levels are read for the content check of a replay to watch (the host sets it).
void SetFolders(const ContentFolders& folders);
/// Makes `replay` the next run's: its level checked, its modes applied. False with
/// a message naming the level when the level changed or cannot be read.
bool Watch(const Replay& replay, std::string& error);
/// Gives the replay being watched to the first controller made after Watch.
void AttachWatched(scrController& ctrl);
/// The watched run ended (or the program ends): the modes as they were before.
void EndWatch();

}  // namespace ReplayRun
