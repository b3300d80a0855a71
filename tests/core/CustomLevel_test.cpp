// A ".vorlo" file played as a level: the name it goes by, and what its run logs.
#include "core/GameScenes.h"
#include "level/LevelData.h"
#include "level/LevelFile.h"
#include "play_harness.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class CustomLevel : public ::testing::Test {
protected:
    CustomLevel() {
        dir = fs::temp_directory_path() / ("vorlo_custom_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "home" / "someone" / "levels");
    }
    ~CustomLevel() override { fs::remove_all(dir); }

    /// Writes a level of a few floors with no song file.
    std::string writeLevel(const std::string& fileName, const std::string& songName) {
        Vorlo::LevelData doc;
        doc.pathData = "RRRR";
        doc.bpm = 150;
        doc.song = songName;
        std::string path = (dir / "home" / "someone" / "levels" / fileName).string();
        EXPECT_TRUE(Vorlo::WriteLevelFile(path, doc));
        return path;
    }

    /// Registers and loads the level; returns its scene name.
    std::string play(playtest::PlayHarness& h, const std::string& path) {
        std::string error, name;
        EXPECT_TRUE(RegisterLevelFileScene(h.engine(), path, h.options, error, name)) << error;
        h.engine().loadScene(name);
        h.frames(3);
        return name;
    }

    fs::path dir;
};

}  // namespace

TEST_F(CustomLevel, GoesByItsSongNameElseItsFileNameAndNeverItsFolder) {
    struct Case {
        const char* file;
        const char* song;
        const char* name;
    };
    const Case cases[] = {
        {"night drive.vorlo", "Night Drive (extended)", "Night Drive (extended)"},
        {"night drive.vorlo", "", "night drive"},
        {"v1.2.final.vorlo", "", "v1.2.final"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + std::string(" / ") + c.song);
        playtest::PlayHarness h;
        std::string name = play(h, writeLevel(c.file, c.song));
        EXPECT_EQ(name, c.name);
        ASSERT_NE(scrController::instance(), nullptr);
        EXPECT_EQ(h.ctrl().levelName, c.name);
        EXPECT_EQ(h.ctrl().caption, c.name);
        EXPECT_EQ(h.ctrl().caption.find("someone"), std::string::npos);
    }
}

TEST_F(CustomLevel, ANameThatABuiltInLevelHasLeavesThatLevelInPlace) {
    playtest::PlayHarness h;
    bool builtInBuilt = false;
    h.engine().registerScene("1-1", [&](engine::Scene&) { builtInBuilt = true; });
    std::string name = play(h, writeLevel("1-1.vorlo", ""));
    EXPECT_NE(name, "1-1");
    EXPECT_EQ(h.ctrl().caption, "1-1") << "the caption is the file's name, not the built-in level's title";
    EXPECT_FALSE(builtInBuilt);
    h.engine().loadScene("1-1");
    h.frames(2);
    EXPECT_TRUE(builtInBuilt) << "the built-in scene is still registered under its name";
}

TEST_F(CustomLevel, ARunIsSilentAboutTheLevelListItIsNotIn) {
    engine::log::Capture log;
    playtest::PlayHarness h;
    play(h, writeLevel("mine.vorlo", "Mine"));
    ASSERT_TRUE(h.untilScheduled());
    h.frames(30);
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "Didn't find level"), 0);
}
