// Whole game runs through runGame in this process, from the splash or one level,
// on small levels of eight straight floors written into a folder of their own.
#pragma once

#include "base/DataFolders.h"
#include "base/GameConstants.h"
#include "base/KrConstants.h"
#include "core/scrController.h"
#include "game/GameMain.h"
#include "platform/input_script.h"
#include "progress/Persistence.h"
#include "text/KrString.h"
#include "text/StringTable.h"

#include "platform/prefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

// A level scene of eight straight floors at 240 beats a minute, without a song.
inline void writeLevel(const fs::path& folder, const std::string& name) {
    std::ofstream(folder / (name + ".json")) << R"({
  "vorloLevelScene": 1,
  "levelMaker": {"leveldata": "RRRRRRRR", "caption": "", "addoffset": 0, "bpm": 240, "pitch": 1, "volume": 1},
  "song": "",
  "controller": {"gameworld": true, "isbigtiles": true},
  "colourScheme": 0,
  "floors": []
})";
}

// The game's world menu, silent (a run's songs folder has none): the level select of
// runs whose folder has no world map.
inline void writeWorldMenu(const fs::path& folder) {
    std::ifstream in(DataFolders::content() / "menus" / "scnMobileMenu.json");
    nlohmann::ordered_json menu = nlohmann::ordered_json::parse(in);
    menu["song"] = "";
    std::ofstream(folder / "scnMobileMenu.json") << menu.dump(2);
}

// The stored progress of a player who has walked the world menu's road.
inline void passTutorial() {
    engine::Preferences saved(engine::Preferences::defaultFile());
    saved.setInt(Persistence::keyPassedTutorial, Persistence::trueValue);
    saved.flush();
}

class GameRunTest : public ::testing::Test {
protected:
    /// Runs the game headless with `o`, this test's levels and songs and the events of
    /// `s`; returns the summary lines it printed.
    std::vector<nlohmann::json> runHeadless(GameOptions o, const engine::InputScript& s) {
        std::ostringstream summary;
        o.headless = true;
        o.levelsFolder = (dir / "levels").string();
        o.songsFolder = (dir / "songs").string();
        o.summaryOut = &summary;
        o.inputScript = s.events;
        EXPECT_EQ(runGame(o), 0);
        std::vector<nlohmann::json> lines;
        std::istringstream in(summary.str());
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vorlo_run_" + std::to_string(::getpid()) + "_" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "levels");
        fs::create_directories(dir / "data");
        writeLevel(dir / "levels", "1-1");
        writeLevel(dir / "levels", "1-2");
        writeWorldMenu(dir / "levels");
        const char* old = std::getenv("XDG_DATA_HOME");
        if (old) oldDataHome = old;
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        GCS::reset();
        GCNS::reset();
        KrC::reset();
        KrString::reset();
        StringTable::resetShared();
    }
    void TearDown() override {
        if (oldDataHome.empty()) ::unsetenv("XDG_DATA_HOME");
        else ::setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
        GCS::reset();
        GCNS::reset();
        KrC::reset();
        KrString::reset();
        // An autoplayed run keeps progress locked for the run after it.
        Persistence::ResetProgressLock();
        scrController::previousRunAutoplayed = false;
        fs::remove_all(dir);
    }
    fs::path dir;
    std::string oldDataHome;
};

