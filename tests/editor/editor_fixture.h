// Whole editor runs through runGame in this process: headless, driven by an input
// script and answered file dialogs, in a folder of their own.
#pragma once

#include "base/GameConstants.h"
#include "game/GameMain.h"
#include "base/KrConstants.h"
#include "editor/EditorDocument.h"
#include "platform/input_script.h"
#include "platform/log.h"
#include "platform/time.h"
#include "text/KrString.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

/// A level of eight straight floors at 120 bpm without a song.
inline const char* kEightFloors = R"({
	"pathData": "RRRRRRRR",
	"settings": { "version": 0, "songFilename": "", "artist": "Me", "song": "Test", "author": "Me",
	              "bpm": 120, "volume": 100, "pitch": 0, "offset": 0 },
	"actions": [ { "floor": 3, "eventType": "Twirl" } ]
})";

class EditorRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vorlo_editor_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        const char* old = std::getenv("XDG_DATA_HOME");
        if (old) oldDataHome = old;
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        resetProcess();
        engine::log::setQuiet(true);
    }
    void TearDown() override {
        if (oldDataHome.empty()) ::unsetenv("XDG_DATA_HOME");
        else ::setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
        resetProcess();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static void resetProcess() {
        GCS::reset();
        GCNS::reset();
        KrC::reset();
        KrString::reset();
        StringTable::resetShared();
        engine::Time::reset();
    }

    /// Runs the editor on `file` (none: a new level) for `frames` frames with `script`;
    /// the dialogs are answered in order with paths in the test folder ("cancel": cancelled).
    int edit(const std::string& file, const std::string& script, const std::vector<std::string>& answers,
             int64_t frames, std::vector<std::pair<uint64_t, std::string>> shots = {}) {
        engine::InputScript s = engine::parseInputScript(script, "script.txt");
        EXPECT_TRUE(s.ok) << s.error;
        GameOptions o;
        o.headless = true;
        o.editor = true;
        o.editorFile = file;
        o.frames = frames;
        o.inputScript = s.events;
        o.screenshots = std::move(shots);
        o.offsetMs = offsetMs;
        o.pressTimesFile = pressTimesFile;
        o.summaryOut = summaryOut;
        o.beforeFrame = beforeFrame;
        for (const std::string& a : answers)
            o.dialogAnswers.push_back(a == "cancel" ? std::optional<std::string>() : std::optional<std::string>((dir / a).string()));
        engine::Time::reset();
        return runGame(o);
    }

    fs::path dir;
    std::string oldDataHome;
    // For the next edit(): the input offset, press times for its playtests, where their
    // summary lines go.
    std::optional<int> offsetMs;
    std::string pressTimesFile;
    std::ostream* summaryOut = nullptr;
    std::function<void(uint64_t frame)> beforeFrame;
};
