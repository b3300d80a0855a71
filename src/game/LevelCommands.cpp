/*
 * Implements the `floors` and `check` tools, each with a form for the standard streams and one for
 * streams the caller supplies. `floors` reduces its request to a path, a tempo and a pitch, lets
 * the level maker build the floors in a scene of its own, and prints them once times and angles
 * are worked out. `check` only reads the file and reports its problems. Exit code 2 means the
 * command line was refused, 1 that the level was.
 */
#include "game/LevelCommands.h"
#include "base/DataFolders.h"

#include "core/LevelScene.h"
#include "level/EventsToFloors.h"
#include "level/LevelFile.h"
#include "level/LevelHost.h"
#include "level/LevelTextFormat.h"
#include "level/scrLevelMaker.h"
#include "level/TempoRange.h"
#include "platform/log.h"
#include "platform/scene.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <iostream>
#include <optional>

namespace {

constexpr const char* kFloorsUsage =
    "usage: vorlo floors FILE.vorlo\n"
    "       vorlo floors --level NAME\n"
    "       vorlo floors --path STRING [--bpm N] [--pitch P] [--big-tiles]\n";

// The whole text has to be one finite number above 0: "120" and "0.5" pass, while "120x", "+5", "
// 5", "0", "inf" and an empty text are refused.
std::optional<float> parsePositive(const std::string& text) {
    float v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v) || !(v > 0)) return std::nullopt;
    return v;
}

std::string number(double v) { return fmt::format("{:.17g}", v); }

std::string directionText(char16_t c) {
    if (c == u'"' || c == u'\\') return fmt::format("\"\\{}\"", char(c));
    if (c >= 0x20 && c < 0x7F) return fmt::format("\"{}\"", char(c));
    return fmt::format("\"\\u{:04x}\"", unsigned(c));
}

void printFloors(const std::vector<scrFloor*>& floors, std::ostream& out) {
    for (const scrFloor* f : floors) {
        engine::Vec2 p = f->gameObject().position();
        // The icon's name goes in unescaped, so it must hold no quote or backslash.
        out << fmt::format(
            "{{\"seqID\": {}, \"direction\": {}, \"x\": {}, \"y\": {}, \"entryangle\": {}, \"exitangle\": {}, "
            "\"angleLength\": {}, \"entryTime\": {}, \"entryTimePitchAdj\": {}, \"speed\": {}, \"isCCW\": {}, "
            "\"changeDir\": {}, \"isportal\": {}, \"levelnumber\": {}, \"sfxnum\": {}, \"floorIcon\": \"{}\"}}\n",
            f->seqID, directionText(f->direction), number(p.x), number(p.y), number(f->entryangle), number(f->exitangle),
            number(f->angleLength), number(f->entryTime), number(f->entryTimePitchAdj), number(f->speed), f->isCCW,
            f->changeDir, f->isportal, f->levelnumber, f->sfxnum, FloorIconName(f->floorIcon));
    }
}

// The level maker's settings for a tool run, restored afterwards.
class HostForTool {
public:
    // The copy is taken in the initialiser, before the body resets the settings; taken later it
    // would save the defaults.
    explicit HostForTool(bool bigTiles) : saved_(LevelHost::current()) {
        LevelHost::reset();
        LevelHost::current().isbigtiles = bigTiles;
        LevelHost::current().gameworld = true;  // a level: the last floor is the end portal
    }
    ~HostForTool() { LevelHost::current() = saved_; }
    // A copy would put the saved settings back a second time, at the end of its own life.
    HostForTool(const HostForTool&) = delete;
    HostForTool& operator=(const HostForTool&) = delete;

private:
    LevelHost saved_;
};

}  // namespace

int runFloorsCommand(const std::vector<std::string>& args) { return runFloorsCommand(args, std::cout, std::cerr); }

namespace {
// What `vorlo floors` is asked for: one of a level file, a built-in level or a path.
struct FloorsRequest {
    // Exactly one of these is set once parsing succeeds.
    std::optional<std::string> file, level, path;
    float bpm = 100, pitch = 1;
    bool bigTiles = false;
};

// Reads the command line into `r`; false, with the reason written to `err`, on a refusal.
bool parseFloorsArgs(const std::vector<std::string>& args, FloorsRequest& r, std::ostream& err) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves `i` past the value so that the loop does not read it as an option. The next word
        // is taken whatever it looks like: `--path --bpm` makes "--bpm" the path.
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        if (a == "--level" || a == "--path" || a == "--bpm" || a == "--pitch") {
            const std::string* v = value();
            if (!v) {
                err << "vorlo floors: " << a << " needs a value\n" << kFloorsUsage;
                return false;
            }
            if (a == "--level") r.level = *v;
            else if (a == "--path") r.path = *v;
            else {
                auto n = parsePositive(*v);
                if (!n) {
                    err << "vorlo floors: " << a << " must be a number above 0, not \"" << *v << "\"\n";
                    return false;
                }
                // Tempo has a playable range on top of being positive; pitch has no such limit
                // here.
                if (a == "--bpm" && !Vorlo::TempoRange::IsPlayable(*n)) {
                    err << "vorlo floors: " << Vorlo::TempoRange::Refusal("--bpm") << ", not " << *v << "\n";
                    return false;
                }
                (a == "--bpm" ? r.bpm : r.pitch) = *n;
            }
        } else if (a == "--big-tiles") {
            r.bigTiles = true;
        } else if (!a.empty() && a[0] == '-') {
            err << "vorlo floors: unknown option " << a << "\n" << kFloorsUsage;
            return false;
        } else if (!r.file) {
            r.file = a;
        } else {
            err << "vorlo floors: more than one level file\n" << kFloorsUsage;
            return false;
        }
    }
    // None, or two of them such as a file plus `--level`, is refused. Repeating `--level` counts
    // once, and the last name wins.
    if (int(r.file.has_value()) + int(r.level.has_value()) + int(r.path.has_value()) != 1) {
        err << kFloorsUsage;
        return false;
    }
    return true;
}
}  // namespace

int runFloorsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    FloorsRequest r;
    if (!parseFloorsArgs(args, r, err)) return 2;
    // A built-in level: its scene file gives the path, tempo, pitch and tile size.
    LevelSceneData sceneData;
    if (r.level) {
        const std::string file = (DataFolders::content() / "levels" / (*r.level + ".json")).string();
        // The name is checked first, and a refused one stops the `||` before any file is opened.
        if (!IsSafeContentName(*r.level) || !ReadLevelSceneFile(file, sceneData).ok) {
            err << "vorlo floors: unknown level \"" << *r.level << "\"\n";
            return 1;
        }
        // Filling `path` sends a built-in level down the same branch as `--path`. The scene's
        // values replace whatever `--bpm` and `--pitch` gave.
        r.path = sceneData.leveldata;
        r.bpm = sceneData.bpm;
        r.pitch = sceneData.pitch;
        r.bigTiles = sceneData.controller.isbigtiles;
    }

    engine::log::setQuiet(true);
    // Declared before the scene, so it is destroyed after it: the old settings return only when
    // the floors are gone.
    HostForTool host(r.bigTiles);
    engine::Scene scene("floors");
    auto& maker = scene.createObject("LevelMaker").addComponent<scrLevelMaker>();
    if (r.path) {
        maker.leveldata = *r.path;
        maker.MakeLevel();
    } else {
        Vorlo::LevelData doc;
        Vorlo::LevelFileResult read = Vorlo::ReadLevelFile(*r.file, doc);
        if (!read.ok) {
            err << "vorlo floors: " << read.summary << "\n";
            return 1;
        }
        // As the editor's playtest does: the events decide speeds and directions.
        maker.leveldata = doc.pathData;
        maker.MakeLevel();
        Vorlo::EventsToFloors().Apply(doc, maker);
        // A level file brings its own tempo and is timed at normal pitch, so `--bpm` and `--pitch`
        // do not affect it.
        r.bpm = doc.bpm;
        r.pitch = 1;
    }
    // Both passes wait until the floors are final, since events may have changed speeds and
    // directions.
    maker.CalculateFloorEntryTimes(r.bpm, r.pitch);
    maker.CalculateFloorAngleLengths();
    printFloors(maker.listFloors, out);
    return 0;
}

int runCheckCommand(const std::vector<std::string>& args) { return runCheckCommand(args, std::cout, std::cerr); }

int runCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // A word starting with "-" gets the usage text, as there are no options; a file with such a
    // name can be given as "./-name.vorlo".
    if (args.size() != 1 || (!args[0].empty() && args[0][0] == '-')) {
        err << "usage: vorlo check FILE.vorlo|SCENE.json\n";
        return 2;
    }
    const std::string& file = args[0];
    engine::log::setQuiet(true);
    // Scene files have their own checker, whose exit code is passed on as it is.
    if (IsLevelSceneFile(file)) return RunLevelSceneCheck(file, out);
    Vorlo::LevelData doc;
    Vorlo::LevelFileResult r = Vorlo::CheckLevelFile(file, doc);
    // Warnings count too: a level with a single warning prints no summary and exits with 1.
    if (r.problems.empty()) {
        size_t floors = Vorlo::CountFloors(doc.pathData);
        out << fmt::format("{}: ok: {} floors, {} events, {} bpm, song {}\n", file, floors, doc.levelEvents.size(),
                           Vorlo::LevelText::FormatFloat(doc.bpm),
                           doc.songFilename.empty() ? std::string("none") : "\"" + doc.songFilename + "\"");
        return 0;
    }
    for (const Vorlo::LevelFileProblem& p : r.problems) {
        const char* kind = p.severity == Vorlo::LevelProblem::Severity::Error ? "error" : "warning";
        // Line numbers start at 1, and a problem without a place in the text has none. It prints
        // as "a.vorlo: error: ..." instead of "a.vorlo:3:7: error: ...".
        if (p.position.line > 0) out << fmt::format("{}:{}:{}: {}: {}\n", file, p.position.line, p.position.column, kind, p.message);
        else out << fmt::format("{}: {}: {}\n", file, kind, p.message);
    }
    return 1;
}
