// The command line of the vorlo program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct CommandLine {
    /// "play" (default), or a subcommand word: "floors", "check", "pack", "import", "difficulty".
    std::string command = "play";
    /// Arguments after a subcommand word, as given.
    std::vector<std::string> commandArgs;

    bool headless = false;
    int fps = 60;
    int64_t frames = -1;
    std::vector<std::pair<uint64_t, std::string>> screenshots;
    int width = 1280, height = 720;
    float pixelScale = 1;
    bool fullscreen = false;

    std::string level;                  ///< --level NAME|FILE.vorlo|FILE.vorlopack
    bool editor = false;                ///< --editor [FILE]
    std::string editorFile;
    bool autoplay = false;
    bool worldMenu = false;             ///< --menu: the world menu is the level select
    std::optional<int> offsetMs;        ///< --offset MS
    std::string pressTimesFile;         ///< --press-times FILE
    std::optional<float> speed;         ///< --speed MULT: a speed trial at this multiplier
    std::string saveReplayFile;         ///< --save-replay FILE
    std::string replayFile;             ///< --replay FILE
    std::string recordAudio;            ///< --record-audio FILE.wav
    bool hitsounds = false;
    std::string inputScriptFile;        ///< --input-script FILE
    /// --dialog-answer PATH|cancel, in order (may repeat).
    std::vector<std::string> dialogAnswers;
    bool demo = false;                  ///< --demo: the engine demo scene
    bool help = false;
    bool version = false;               ///< --version
};

/// Parses argv. On a bad argument returns false with a message in `error`.
bool parseCommandLine(int argc, char** argv, CommandLine& out, std::string& error);

/// The usage text printed by --help.
const char* usageText();
