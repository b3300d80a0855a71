// Reading the installed levels' folders: each level with its manifest's names, its
// length and difficulty; folders that do not read are left out with a warning, and
// only a level's own folder inside the levels folder is ever removed.
#include "game/InstalledLevelsServices.h"

#include "core/play_harness.h"
#include "game/PlayScene.h"
#include "level/LevelData.h"
#include "level/LevelFile.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "share/LevelPack.h"
#include "share/PackInstall.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

class InstalledScan : public playtest::DataFolderTest {
protected:
    InstalledScan() : DataFolderTest("vorlo_installed_") {}

    // Builds a complete installed level: name is the folder, path is the level's path letters and
    // not a file path, and the title goes only into the manifest. The folder is made first because
    // the level writer does not create parents. It is returned so that a test can spoil or look
    // for it.
    fs::path install(const std::string& name, const std::string& title, float bpm, const std::string& path) {
        const fs::path folder = LevelShare::InstalledLevelsFolder() / name;
        fs::create_directories(folder);
        Vorlo::LevelData doc;
        doc.pathData = path;
        doc.bpm = bpm;
        EXPECT_TRUE(Vorlo::WriteLevelFile((folder / "level.vorlo").string(), doc));
        LevelShare::PackManifest m;
        m.title = title;
        m.artist = "Artist of " + title;
        m.author = "Maker";
        m.level = "level.vorlo";
        std::ofstream(folder / LevelShare::kManifestName) << m.toJson();
        return folder;
    }
};

TEST_F(InstalledScan, LevelsAreListedByTitleWithLengthAndDifficultyAndBadFoldersAreLeftOut) {
    // Both levels share one path, so tempo alone accounts for the differences in length and
    // difficulty checked below.
    install("slow", "Slow Tide", 100, "RRRRRRRRRRRRRRRRR");
    install("fast", "Fast Lane", 200, "RRRRRRRRRRRRRRRRR");
    const fs::path odd = install("odd", "Odd Name", 100, "RRRR");
    {
        // Replaces the good manifest with one pointing into a neighbour's folder. The file it
        // names exists and reads well, so only the step out of its own folder can be the reason to
        // leave it out.
        LevelShare::PackManifest m;
        m.title = "Escape";
        m.level = "../slow/level.vorlo";
        std::ofstream(odd / LevelShare::kManifestName) << m.toJson();
    }
    fs::create_directories(LevelShare::InstalledLevelsFolder() / "empty");
    // A complete level in a folder whose name starts with a dot: it is neither listed nor counted
    // among the two warnings.
    install(".importing-1", "Half", 100, "RRRR");

    // Has to be in place before the scan, or the warnings would go uncounted.
    engine::log::Capture log;
    const std::vector<InstalledLevel> levels = ScanInstalledLevels(LevelShare::InstalledLevelsFolder());
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].title, "Fast Lane") << "sorted by title";
    EXPECT_EQ(levels[1].title, "Slow Tide");
    EXPECT_EQ(levels[1].artist, "Artist of Slow Tide");
    EXPECT_EQ(levels[1].author, "Maker");
    EXPECT_EQ(fs::path(levels[1].levelFile), LevelShare::InstalledLevelsFolder() / "slow" / "level.vorlo");
    EXPECT_NEAR(levels[1].seconds, 2 * levels[0].seconds, 1e-6) << "twice the tempo, half the length";
    EXPECT_GT(levels[1].seconds, 0);
    EXPECT_GT(levels[0].difficulty, levels[1].difficulty) << "the faster one is harder";
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "left out"), 2) << "the empty folder and the manifest naming a file outside";
}

TEST_F(InstalledScan, RemovingTakesTheLevelsOwnFolderAndNothingOutsideTheLevelsFolder) {
    const fs::path folder = install("gone", "Gone", 100, "RRRR");
    const fs::path outside = dir_ / "outside";
    fs::create_directories(outside);
    engine::Engine engine;
    PlayRunOptions run;
    InstalledLevelsServices s = MakeInstalledLevelsServices(engine, run);
    std::string error;
    // Entries made by hand with nothing but a folder, as if the list had been tampered with or
    // gone stale; remove has to judge the folder itself.
    InstalledLevel stranger;
    stranger.folder = outside.string();
    EXPECT_FALSE(s.remove(stranger, error));
    EXPECT_TRUE(fs::exists(outside)) << error;
    InstalledLevel root;
    root.folder = LevelShare::InstalledLevelsFolder().string();
    EXPECT_FALSE(s.remove(root, error)) << "never the levels folder itself";

    // The entry now comes from the scan, so its folder is a direct child of the levels folder and
    // may go. Listing again afterwards reads the disk afresh and finds nothing.
    std::vector<InstalledLevel> levels = s.list();
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_TRUE(s.remove(levels[0], error)) << error;
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(s.list().empty());
}

}  // namespace
