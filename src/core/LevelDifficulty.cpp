/*
 * Rates levels by building their floors without playing them. The command reads each JSON scene in
 * a folder, lays out its floors in a temporary scene, sets entry times at speed 1 and hands the
 * list to ComputeDifficulty, which only reads it. LevelHost is shared state, so it is reset before
 * each level is built and once more at the end.
 */
#include "core/LevelDifficulty.h"

#include "base/GameConstants.h"
#include "core/LevelScene.h"
#include "level/LevelHost.h"
#include "level/scrFloor.h"
#include "level/scrLevelMaker.h"
#include "platform/log.h"
#include "platform/scene.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <numbers>

namespace {

// A turn that is not a whole number of right angles.
bool isOddTurn(double from, double to) {
    constexpr double quarter = std::numbers::pi / 2;
    double steps = (to - from) / quarter;
    // From 0 to 3π/4 is 1.5 quarter turns, 0.5 from a whole number, so it is odd; π is 2 and is
    // not. The tolerance absorbs rounding in the angles.
    return std::fabs(steps - std::round(steps)) > 1e-3;
}

}  // namespace

LevelDifficulty ComputeDifficulty(const std::vector<scrFloor*>& floors) {
    LevelDifficulty d;
    // Without a second floor there is no press, and every figure stays zero.
    if (floors.size() < 2) return d;
    d.presses = int(floors.size()) - 1;
    d.seconds = double(floors.back()->entryTime) - double(floors[1]->entryTime);
    double shortest = 0;
    for (size_t k = 1; k < floors.size(); ++k) {
        const scrFloor& f = *floors[k];
        if (f.changeDir) ++d.twirls;
        if (f.speed != floors[k - 1]->speed) ++d.speedChanges;
        // Compares the exit angles of neighbouring floors; the last floor is left out.
        if (k + 1 < floors.size() && isOddTurn(floors[k - 1]->exitangle, f.exitangle)) ++d.oddAngles;
        // Intervals start at the third floor, as the first floor is not a press.
        if (k >= 2) {
            double gap = double(f.entryTime) - double(floors[k - 1]->entryTime);
            // A U-turn takes no time at all; it is not a press interval a player feels apart.
            if (gap > 1e-6 && (shortest == 0 || gap < shortest)) shortest = gap;
        }
    }
    d.shortestInterval = shortest;
    // Rates count the gaps between presses: 9 floors give 8 presses and 7 gaps, so 3.5 s makes 2
    // per second. With a shortest gap of 0.25 s and 2 twirls alone, the score is 4 + 4 + 0.5 =
    // 8.5.
    d.pressesPerSecond = d.seconds > 0 ? double(d.presses - 1) / d.seconds : 0;
    d.score = 2 * d.pressesPerSecond + (shortest > 0 ? 1 / shortest : 0) + 0.25 * d.twirls + 0.25 * d.speedChanges +
              0.1 * d.oddAngles;
    return d;
}

int runDifficultyCommand(const std::vector<std::string>& args) { return runDifficultyCommand(args, std::cout, std::cerr); }

int runDifficultyCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    namespace fs = std::filesystem;
    if (args.size() > 1 || (!args.empty() && args[0].starts_with("-"))) {
        err << "usage: vorlo difficulty [FOLDER]\n";
        return 2;
    }
    const fs::path folder = args.empty() ? fs::path(VORLO_CONTENT_DIR "/levels") : fs::path(args[0]);
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // A folder that cannot be opened yields an empty range, so the loop is skipped and the error
    // is handled here.
    if (ec) {
        err << "vorlo difficulty: cannot read " << folder.string() << ": " << ec.message() << "\n";
        return 1;
    }
    // Level order first, then any other scene by name.
    auto rank = [](const fs::path& p) {
        int i = GCNS::levelIndex(p.stem().string());
        return i < 0 ? int(GCNS::levelScenes.size()) : i;
    };
    std::sort(files.begin(), files.end(), [&](const fs::path& a, const fs::path& b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : a.stem() < b.stem();
    });

    engine::log::setQuiet(true);
    out << fmt::format("{:<6} {:<18} {:>6} {:>5} {:>8} {:>9} {:>10} {:>7} {:>7} {:>5} {:>6}\n", "level", "title", "floors",
                       "bpm", "length", "presses/s", "shortest", "twirls", "speeds", "odd", "score");
    int code = 0;
    for (const fs::path& file : files) {
        LevelSceneData d;
        auto r = ReadLevelSceneFile(file.string(), d);
        if (!r.ok) {
            err << "vorlo difficulty: " << r.summary << "\n";
            // One unreadable level makes the exit code 1, but the rest are still listed.
            code = 1;
            continue;
        }
        LevelHost::reset();
        LevelHost::current().isbigtiles = d.controller.isbigtiles;
        engine::Scene scene("difficulty");
        auto& maker = scene.createObject("LevelMaker").addComponent<scrLevelMaker>();
        maker.leveldata = d.leveldata;
        maker.MakeLevel();
        maker.CalculateFloorEntryTimes(d.bpm, 1);
        LevelDifficulty diff = ComputeDifficulty(maker.listFloors);
        const double length = maker.listFloors.empty() ? 0 : double(maker.listFloors.back()->entryTime);
        // Length is cut to whole seconds: 125.7 s prints as 2:05.
        out << fmt::format("{:<6} {:<18} {:>6} {:>5} {:>5}:{:02} {:>9.2f} {:>7.0f} ms {:>7} {:>7} {:>5} {:>6.2f}\n", d.name,
                           d.caption, maker.listFloors.size(), d.bpm, int(length) / 60, int(length) % 60,
                           diff.pressesPerSecond, diff.shortestInterval * 1000, diff.twirls, diff.speedChanges,
                           diff.oddAngles, diff.score);
    }
    LevelHost::reset();
    return code;
}
