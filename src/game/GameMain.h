// The game's start-up: host, engine, input, audio, preferences and the scene
// registry, then the frame loop until the player quits (or, headless with a level,
// until the run is won or failed).
#pragma once

#include "platform/input_script.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// What runGame needs from the command line.
struct GameOptions {
    bool headless = false;
    int fps = 60;
    int64_t frames = -1;  ///< stop after this many frames (-1: run on)
    std::vector<std::pair<uint64_t, std::string>> screenshots;
    int width = 1280, height = 720;
    float pixelScale = 1;
    bool fullscreen = false;

    /// A built-in level name ("1-1") or the path of a ".vorlo" file; empty: the start scene.
    std::string level;
    bool autoplay = false;
    /// --menu: the world menu is the level select for this run, whatever the setting.
    bool worldMenu = false;
    /// Start in the level editor, with this level file open when it is not empty.
    bool editor = false;
    std::string editorFile;
    /// Input offset in milliseconds; unset: the saved one (0 in a headless run).
    std::optional<int> offsetMs;
    /// Press times to feed (headless), see PressTimes.h.
    std::string pressTimesFile;
    /// Play as a speed trial at this pitch multiplier; press times stay song times.
    std::optional<float> speed;
    /// Also write each finished run's replay to this file.
    std::string saveReplayFile;
    /// Play this replay back (its level, unless `level` is given and is the same).
    std::string replayFile;
    /// Written into replays ("0.1").
    std::string gameVersion;
    /// Where finished runs' replays are kept; empty: ReplayStore::folder().
    std::string replaysFolder;
    /// Write everything the game mixes to this WAV file.
    std::string recordAudio;
    /// A kick on every floor.
    bool hitsounds = false;
    /// Input events to feed, by frame (see platform/input_script.h).
    std::vector<engine::ScriptEvent> inputScript;
    /// Answers for the file dialogs, in order (nothing: cancel). When any are given,
    /// every dialog is answered from them and a dialog with none left is cancelled.
    std::vector<std::optional<std::string>> dialogAnswers;

    /// Where the level scenes and songs are (tests point these elsewhere).
    std::string levelsFolder;  ///< empty: the content folder's "levels"
    std::string songsFolder;   ///< empty: the generated songs folder
    /// Where the headless summary line goes; null: standard output.
    std::ostream* summaryOut = nullptr;
    /// Called before each frame with its number (from 1): tests change files under a
    /// running game with it.
    std::function<void(uint64_t frame)> beforeFrame;
};

/// Runs the game; returns the process exit code (0 also for a failed run: the
/// summary says how it went; 1 when the level or a file given cannot be used).
int runGame(const GameOptions& options);
