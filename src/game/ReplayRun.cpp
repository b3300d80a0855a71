/*
 * Turns a finished run into a Replay, and sets the game's modes up so that a stored one can run
 * again. A hash over the level's text and its song ties a replay to its level, and CheckLevel
 * compares it before any mode changes. Watch then saves the current GCS modes and applies the
 * replay's, AttachWatched hands the presses to a controller, and EndWatch puts the saved modes
 * back. The watch lives in file-level variables, so there is one at a time.
 */
#include "game/ReplayRun.h"

#include "base/GameConstants.h"
#include "core/LevelScene.h"
#include "core/scrConductor.h"
#include "core/scrController.h"
#include "level/LevelData.h"
#include "level/LevelFile.h"
#include "platform/files.h"
#include "progress/Persistence.h"
#include "share/ContentHash.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;

namespace ReplayRun {

// Parsing serves only to find the song; the hash takes both files' contents as read. A name such
// as "a.vorlo" is used as a path, while a plain "a" becomes a.json in the levels folder and its
// song "s" becomes s.ogg in the songs folder.
std::optional<std::string> ContentHashOf(const std::string& level, const ContentFolders& folders, std::string* error) {
    fs::path levelFile;
    fs::path songFile;
    if (fs::path(level).extension() == ".vorlo") {
        levelFile = level;
        Vorlo::LevelData doc;
        Vorlo::LevelFileResult r = Vorlo::ReadLevelFile(level, doc);
        if (!r.ok) {
            if (error) *error = r.summary;
            return std::nullopt;
        }
        // A song name that fails the check leaves songFile empty, so the level hashes as one
        // without a song.
        if (!doc.songFilename.empty() && Vorlo::LevelData::IsSafeSongFilename(doc.songFilename))
            songFile = levelFile.parent_path() / doc.songFilename;
    } else {
        if (!IsSafeContentName(level)) {
            if (error) *error = fmt::format("there is no level \"{}\"", level);
            return std::nullopt;
        }
        levelFile = fs::path(folders.levels) / (level + ".json");
        LevelSceneData scene;
        Vorlo::LevelFileResult r = ReadLevelSceneFile(levelFile.string(), scene);
        if (!r.ok) {
            if (error) *error = fmt::format("there is no level \"{}\" ({})", level, r.summary);
            return std::nullopt;
        }
        if (!scene.song.empty()) songFile = fs::path(folders.songs) / (scene.song + ".ogg");
    }
    std::optional<std::string> levelBytes = engine::files::readText(levelFile, error);
    if (!levelBytes) return std::nullopt;
    // A song that is missing plays as silence, and hashes as no song: a replay made
    // with it is refused without it.
    std::optional<std::string> songBytes;
    if (!songFile.empty()) songBytes = engine::files::readText(songFile);
    return LevelShare::LevelContentHash(*levelBytes, songBytes ? *songBytes : std::string());
}

// Record takes the start floor from this snapshot, not from GCS::checkpointNum as it stands when
// the run ends.
RunStart CaptureStart() { return {GCS::checkpointNum}; }

Replay Record(const scrController& c, const std::string& level, const RunStart& start, bool won,
              const std::string& contentHash,
              const std::string& gameVersion) {
    Replay r;
    r.gameVersion = gameVersion;
    r.level = ReplayLevelName(level);
    r.contentHash = contentHash;
    r.date = fmt::format("{:%Y-%m-%dT%H:%M:%SZ}", fmt::gmtime(std::chrono::system_clock::to_time_t(
                                                      std::chrono::system_clock::now())));
    // Without a conductor the offset keeps the Replay's default.
    if (const scrConductor* cond = c.conductor()) r.inputOffset = cond->calibration_i;
    r.speed = GCS::currentSpeedRun;
    r.startFloor = start.startFloor;
    r.practice = GCS::practiceMode;
    r.perfectOnly = GCS::perfectOnlyMode;
    r.marginCounted = GCS::HITMARGIN_COUNTED;
    r.marginPerfect = GCS::HITMARGIN_PERFECT;
    r.marginPure = GCS::HITMARGIN_PURE;
    r.won = won;
    // The controller is const here, so the accuracy is worked out on a copy and its own tally
    // stays as it was.
    scrMistakesManager tally = c.mistakesManager;
    tally.CalculatePercentAcc();
    r.accuracy = tally.percentAcc;
    r.presses = c.pressLog();
    return r;
}

// replayPresses is the pointer Attach sets, so a run being played back is not stored a second
// time. Benchmark runs are left out too.
bool ShouldStore(const scrController& c) {
    return !GCS::practiceMode && !c.autoplayedInPlay() && !c.replayPresses && !c.benchmarkMode;
}

bool CheckLevel(const Replay& replay, const ContentFolders& folders, std::string& error) {
    std::string why;
    std::optional<std::string> hash = ContentHashOf(replay.level, folders, &why);
    if (!hash) {
        error = fmt::format("the level \"{}\" of this replay cannot be read: {}", replay.level, why);
        return false;
    }
    if (*hash != replay.contentHash) {
        error = fmt::format("the level \"{}\" has changed since this replay was recorded; it cannot be played back",
                            replay.level);
        return false;
    }
    return true;
}

Modes Apply(const Replay& r) {
    // Filled by position: the order must match the fields of Modes. Two swapped bools or margins
    // would still compile and come back in the wrong place.
    Modes saved{GCS::checkpointNum, GCS::nextSpeedRun,       GCS::speedTrialMode,   GCS::practiceMode,
                GCS::perfectOnlyMode, GCS::d_customhitmargins, GCS::HITMARGIN_COUNTED, GCS::HITMARGIN_PERFECT,
                GCS::HITMARGIN_PURE};
    GCS::checkpointNum = r.startFloor;
    GCS::nextSpeedRun = float(r.speed);
    // A speed of 1 is a normal run; any other, such as 1.5, turns speed trial on.
    GCS::speedTrialMode = r.speed != 1;
    GCS::practiceMode = r.practice;
    GCS::perfectOnlyMode = r.perfectOnly;
    // The margins of the recording, not the difficulty setting of today.
    GCS::d_customhitmargins = false;
    GCS::HITMARGIN_COUNTED = r.marginCounted;
    GCS::HITMARGIN_PERFECT = r.marginPerfect;
    GCS::HITMARGIN_PURE = r.marginPure;
    // Paired with the unlock in Restore, so each Apply needs its Restore.
    Persistence::LockProgress(ProgressLock::Replay);
    return saved;
}

void Restore(const Modes& s) {
    GCS::checkpointNum = s.checkpointNum;
    GCS::nextSpeedRun = s.nextSpeedRun;
    GCS::speedTrialMode = s.speedTrialMode;
    GCS::practiceMode = s.practiceMode;
    GCS::perfectOnlyMode = s.perfectOnlyMode;
    GCS::d_customhitmargins = s.customMargins;
    GCS::HITMARGIN_COUNTED = s.counted;
    GCS::HITMARGIN_PERFECT = s.perfect;
    GCS::HITMARGIN_PURE = s.pure;
    Persistence::UnlockProgress(ProgressLock::Replay);
}

void Attach(scrController& c, const Replay& replay) {
    // Only the address is kept, which is why Watch passes its own g_watched and not the caller's
    // replay.
    c.replayPresses = &replay.presses;
    c.forcedInputOffset = float(replay.inputOffset);
}

namespace {
ContentFolders g_folders;
std::optional<Replay> g_watched;  // kept until the next Watch: a controller points into it
// Holds a value only between Watch and EndWatch, and so also tells whether a watch is in force.
std::optional<Modes> g_modesBefore;
bool g_attached = false;
}  // namespace

void SetFolders(const ContentFolders& folders) { g_folders = folders; }

bool Watch(const Replay& replay, std::string& error) {
    if (!CheckLevel(replay, g_folders, error)) return false;
    // An earlier watch must be undone before Apply saves the modes; otherwise the old replay's
    // modes would be saved as the player's. It comes after the check, so a refused replay leaves
    // the earlier watch running.
    EndWatch();
    g_watched = replay;
    g_modesBefore = Apply(*g_watched);
    g_attached = false;
    return true;
}

void AttachWatched(scrController& ctrl) {
    // After EndWatch g_watched is still set; the empty g_modesBefore is what turns a late
    // controller away.
    if (!g_watched || !g_modesBefore || g_attached) return;
    g_attached = true;
    Attach(ctrl, *g_watched);
}

// A second call finds no saved modes and does nothing. g_watched stays, since a controller may
// still point at its presses.
void EndWatch() {
    if (g_modesBefore) Restore(*g_modesBefore);
    g_modesBefore.reset();
}

}  // namespace ReplayRun
