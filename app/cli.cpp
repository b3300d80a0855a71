/*
 * Turns the program's arguments into a CommandLine or an error message, and supplies the help
 * text. A subcommand is recognised only as the first argument; it takes the rest unparsed, and no
 * option is looked at. Otherwise one pass runs from left to right over a shared index, which also
 * moves on when an option takes a value. No file is opened here, so file names are passed on
 * unchecked. After a failure the options already read stay set, so only the error message is
 * meaningful then.
 */
#include "cli.h"

#include <charconv>
#include <cstring>

namespace {

// Succeeds only if the whole string is one number that fits T: "60" passes, while "60x", "", " 60"
// and "+60" fail. An unsigned T also refuses a minus sign. "60x" still writes 60 to out before
// returning false, so out counts only on success.
template <class T> bool parseNumber(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// std::stof throws when there is no number or the value does not fit a float, and the catch turns
// both into false. The length check refuses a tail, as in "1.5x". "nan" and "inf" are accepted, so
// callers must exclude them with a range test.
bool parseFloat(const std::string& s, float& out) {
    try {
        size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

}  // namespace

// One string literal, so the caller has nothing to free. The limits and defaults in it repeat
// those in parseCommandLine and CommandLine, such as 0.1 to 8 for --speed, and have to change
// together with them.
const char* usageText() {
    return "usage: vorlo [options]\n"
           "  vorlo                          play\n"
           "  vorlo --level 1-1              start one level (a built-in name, a .vorlo or .vorlopack file)\n"
           "  vorlo --editor [FILE]          open the editor\n"
           "  vorlo floors FILE.vorlo        print the floors of a level as JSON lines\n"
           "  vorlo check FILE.vorlo         validate a level\n"
           "  vorlo pack FILE.vorlo [OUT]    pack a level and its song into one .vorlopack file\n"
           "  vorlo import FILE.vorlopack [--name NAME] [--replace]\n"
           "                                 install a level pack among your levels\n"
           "  vorlo difficulty [FOLDER]      the difficulty table of the level scenes\n"
           "options:\n"
           "  --headless                     run without a window (virtual clock, no sound device)\n"
           "  --fps N                        headless frames per second (default 60)\n"
           "  --frames N                     stop after N frames\n"
           "  --screenshot FRAME:FILE.png    save frame FRAME (from 1) as PNG; may repeat\n"
           "  --autoplay                     press at the ideal time\n"
           "  --menu                         the world menu instead of the world map\n"
           "  --offset MS                    input offset in milliseconds for this run\n"
           "  --press-times FILE             press at the song times (seconds) listed in FILE\n"
           "                                 (with --editor: in each playtest from floor 0)\n"
           "  --speed MULT                   play the level as a speed trial at MULT (0.1 to 8)\n"
           "  --save-replay FILE             also write the run's replay to FILE\n"
           "  --replay FILE                  play back the replay in FILE (its level unless --level)\n"
           "  --record-audio FILE.wav        record the whole mix of a headless run\n"
           "  --hitsounds                    play a kick on every floor\n"
           "  --input-script FILE            feed the keys, text, mouse and touches of FILE (see README)\n"
           "  --dialog-answer PATH|cancel    answer the next file dialog; may repeat\n"
           "  --size WxH                     window size in points (default 1280x720)\n"
           "  --pixel-scale S                headless pixels per point (2 = high-DPI)\n"
           "  --fullscreen                   start in full screen (F11 or Alt+Enter toggles)\n"
           "  --demo                         show the engine demo scene\n"
           "  --version                      print the version and stop\n";
}

// A repeated --level or --fps overwrites the earlier value, while --screenshot and --dialog-answer
// add to a list. The error string must come in empty, because several branches write their own
// message only if it still is.
bool parseCommandLine(int argc, char** argv, CommandLine& out, std::string& error) {
    std::vector<std::string> args(argv + 1, argv + argc);
    size_t i = 0;
    if (!args.empty() && (args[0] == "floors" || args[0] == "check" || args[0] == "pack" || args[0] == "import" ||
                          args[0] == "difficulty")) {
        out.command = args[0];
        out.commandArgs.assign(args.begin() + 1, args.end());
        return true;
    }
    // Takes the next argument whatever it looks like, which lets "--offset -20" through. Moving i
    // here makes the loop's own increment step past the value.
    auto value = [&](const std::string& flag, std::string& v) {
        if (i + 1 >= args.size()) {
            error = flag + " needs a value";
            return false;
        }
        v = args[++i];
        return true;
    };
    for (; i < args.size(); ++i) {
        // The reference stays on the option's own element when value() moves i, so messages still
        // name the option.
        const std::string& a = args[i];
        std::string v;
        // The plain flags, --help and --version among them, do not end the pass: a bad option
        // further on still fails the whole command line.
        if (a == "--headless") out.headless = true;
        else if (a == "--autoplay") out.autoplay = true;
        else if (a == "--menu") out.worldMenu = true;
        else if (a == "--hitsounds") out.hitsounds = true;
        else if (a == "--fullscreen") out.fullscreen = true;
        else if (a == "--demo") out.demo = true;
        else if (a == "--help" || a == "-h") out.help = true;
        else if (a == "--version") out.version = true;
        else if (a == "--fps") {
            if (!value(a, v) || !parseNumber(v, out.fps) || out.fps < 1 || out.fps > 10000) {
                // Keeps "--fps needs a value" from being replaced by the message about the range.
                if (error.empty()) error = "--fps needs a whole number from 1 to 10000";
                return false;
            }
        } else if (a == "--frames") {
            // A negative count is refused, so the default of -1 can only mean that no limit was
            // given; 0 is accepted.
            if (!value(a, v) || !parseNumber(v, out.frames) || out.frames < 0) {
                if (error.empty()) error = "--frames needs a whole number of frames";
                return false;
            }
        } else if (a == "--screenshot") {
            if (!value(a, v)) return false;
            size_t colon = v.find(':');
            uint64_t frame = 0;
            // The first colon splits the value, so "10:C:/a.png" gives frame 10 and the file
            // "C:/a.png". The length test refuses an empty file name, as in "10:".
            if (colon == std::string::npos || !parseNumber(v.substr(0, colon), frame) || frame == 0 ||
                colon + 1 >= v.size()) {
                error = "--screenshot needs FRAME:FILE.png with FRAME from 1";
                return false;
            }
            out.screenshots.emplace_back(frame, v.substr(colon + 1));
        } else if (a == "--size") {
            if (!value(a, v)) return false;
            size_t x = v.find('x');
            if (x == std::string::npos || !parseNumber(v.substr(0, x), out.width) ||
                !parseNumber(v.substr(x + 1), out.height) || out.width < 64 || out.height < 64) {
                error = "--size needs WIDTHxHEIGHT, each at least 64";
                return false;
            }
        } else if (a == "--pixel-scale") {
            // The range test is negated as a whole so that NaN fails it; comparing for "below 0.5
            // or above 4" would let NaN through.
            if (!value(a, v) || !parseFloat(v, out.pixelScale) || !(out.pixelScale >= 0.5f && out.pixelScale <= 4.f)) {
                if (error.empty()) error = "--pixel-scale needs a number from 0.5 to 4";
                return false;
            }
        } else if (a == "--level") {
            if (!value(a, out.level)) return false;
        } else if (a == "--editor") {
            out.editor = true;
            // The file is optional: the next argument is taken unless it starts with "--", so
            // "--editor --autoplay" leaves editorFile alone and still reads --autoplay.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) out.editorFile = args[++i];
        } else if (a == "--offset") {
            int ms = 0;
            if (!value(a, v) || !parseNumber(v, ms)) {
                if (error.empty()) error = "--offset needs a whole number of milliseconds";
                return false;
            }
            // Set only after a full parse, so an explicit offset of 0 stays distinct from no
            // --offset at all.
            out.offsetMs = ms;
        } else if (a == "--press-times") {
            if (!value(a, out.pressTimesFile)) return false;
        } else if (a == "--save-replay") {
            if (!value(a, out.saveReplayFile)) return false;
        } else if (a == "--replay") {
            if (!value(a, out.replayFile)) return false;
        } else if (a == "--input-script") {
            if (!value(a, out.inputScriptFile)) return false;
        } else if (a == "--dialog-answer") {
            if (!value(a, v)) return false;
            if (v.empty()) {
                error = "--dialog-answer needs a path, or cancel";
                return false;
            }
            out.dialogAnswers.push_back(v);
        } else if (a == "--speed") {
            float m = 0;
            if (!value(a, v) || !parseFloat(v, m) || !(m >= 0.1f && m <= 8.f)) {
                if (error.empty()) error = "--speed needs a multiplier from 0.1 to 8";
                return false;
            }
            out.speed = m;
        } else if (a == "--record-audio") {
            if (!value(a, out.recordAudio)) return false;
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return false;
        }
    }
    return true;
}
