// A whole headless run without --level: the splash, the level select, two short
// levels won by autoplay one after the other through their end portals, then the
// level select again because the third level is not built, and round again.
#include "game/GameMain.h"
#include "run_fixture.h"
#include "base/GameConstants.h"
#include "base/KrConstants.h"
#include "core/scrController.h"
#include "progress/Persistence.h"
#include "menus/scrUIController.h"
#include "platform/log.h"
#include "text/KrString.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using FlowRun = GameRunTest;

TEST_F(FlowRun, TheSplashLeadsThroughTheLevelSelectIntoLevelsWonOneAfterAnother) {
    engine::log::setQuiet(true);
    std::ostringstream summary;
    GameOptions o;
    o.headless = true;
    o.autoplay = true;
    o.frames = 1600;
    o.levelsFolder = (dir / "levels").string();
    o.songsFolder = (dir / "songs").string();
    o.summaryOut = &summary;
    engine::log::Capture log;
    EXPECT_EQ(runGame(o), 0);

    std::vector<nlohmann::json> lines;
    std::istringstream in(summary.str());
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_GE(lines.size(), 3u) << summary.str();
    const char* expected[] = {"1-1", "1-2", "1-1"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i]["level"], expected[i]) << i;
        EXPECT_EQ(lines[i]["result"], "won") << i;
        EXPECT_EQ(lines[i]["floorsReached"], lines[i]["floors"]) << i;
    }
    // After 1-2 the next level is not built: the level select takes over, and the
    // autoplayed menu enters the first level again (autoplay saves no progress).
    // Each win of 1-2 reports the missing level once.
    const auto wonTwo = std::count_if(lines.begin(), lines.end(), [](const nlohmann::json& l) { return l["level"] == "1-2"; });
    EXPECT_EQ(log.count(engine::LogLevel::Error, "There is no scene \"1-3\""), int(wonTwo));
    EXPECT_EQ(scrUIController::wipeDirection, WipeDirection::StartsFromRight);
}

}  // namespace
