/*
 * Turns the folders of installed levels into list entries and carries out what the player picks
 * from the list. A scan reads a folder's manifest, then its level file, then builds the floors in
 * a throwaway scene to learn length and difficulty. Playing and practising register the level file
 * as a scene before travelling to it, editing leaves the path for the editor to pick up, and
 * removing checks the folder's place before deleting it.
 */
#include "game/InstalledLevelsServices.h"

#include "base/GameConstants.h"
#include "core/LevelDifficulty.h"
#include "core/LevelFlow.h"
#include "editor/scnEditor.h"
#include "game/GameScenes.h"
#include "level/EventsToFloors.h"
#include "level/LevelData.h"
#include "level/LevelFile.h"
#include "level/LevelHost.h"
#include "level/scrFloor.h"
#include "level/scrLevelMaker.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "share/PackInstall.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// Length and difficulty from the floors the level's path and events make at speed 1.
void measure(const Vorlo::LevelData& doc, InstalledLevel& out) {
    // The level maker's settings are global, so those of the running game are copied here and put
    // back at the end.
    const LevelHost saved = LevelHost::current();
    LevelHost::reset();
    LevelHost::current().gameworld = true;
    {
        // The inner block destroys this scene before the settings are restored, so its teardown
        // still runs under the measuring ones.
        engine::Scene scene("measure");
        auto& maker = scene.createObject("LevelMaker").addComponent<scrLevelMaker>();
        maker.leveldata = doc.pathData;
        maker.MakeLevel();
        Vorlo::EventsToFloors().Apply(doc, maker);
        // Entry times come after the events, which decide the floors' speeds.
        maker.CalculateFloorEntryTimes(doc.bpm, 1);
        const LevelDifficulty d = ComputeDifficulty(maker.listFloors);
        out.seconds = d.seconds;
        out.difficulty = d.score;
    }
    LevelHost::current() = saved;
}

}  // namespace

std::vector<InstalledLevel> ScanInstalledLevels(const fs::path& root) {
    std::vector<InstalledLevel> out;
    std::error_code ec;
    // A root that is missing or cannot be opened gives an empty range here, so the list comes back
    // empty.
    for (const fs::directory_entry& e : fs::directory_iterator(root, ec)) {
        const std::string name = e.path().filename().string();
        if (name.empty() || name.front() == '.' || !e.is_directory(ec)) continue;
        std::string error;
        std::optional<LevelShare::PackManifest> manifest = LevelShare::ReadInstalledManifest(e.path(), error);
        if (!manifest) {
            engine::log::warningf("The installed level \"{}\" is left out: {}", name, error);
            continue;
        }
        InstalledLevel l;
        l.name = name;
        l.folder = e.path().string();
        l.levelFile = (e.path() / manifest->level).string();
        l.title = manifest->title;
        l.artist = manifest->artist;
        l.author = manifest->author;
        Vorlo::LevelData doc;
        Vorlo::LevelFileResult read = Vorlo::ReadLevelFile(l.levelFile, doc);
        if (!read.ok) {
            engine::log::warningf("The installed level \"{}\" is left out: {}", name, read.summary);
            continue;
        }
        measure(doc, l);
        out.push_back(std::move(l));
    }
    std::sort(out.begin(), out.end(), [](const InstalledLevel& a, const InstalledLevel& b) {
        // Folder names are unique within the root, so levels with equal titles keep a fixed order
        // whatever order the directory is read in.
        return a.title != b.title ? a.title < b.title : a.name < b.name;
    });
    return out;
}

InstalledLevelsServices MakeInstalledLevelsServices(engine::Engine& engine, const PlayRunOptions& run) {
    InstalledLevelsServices s;
    s.list = [] { return ScanInstalledLevels(LevelShare::InstalledLevelsFolder()); };
    // Both captures are references: `engine` and `run` must outlive the returned services.
    s.open = [&engine, &run](const InstalledLevel& l, InstalledLevelsServices::Open how, std::string& error) {
        if (how == InstalledLevelsServices::Open::Edit) {
            GCS::practiceMode = false;
            // Set before travelling, so the path is already there when the editor scene starts.
            Vorlo::scnEditor::fileToOpen = l.levelFile;
            LevelFlow::Go(LevelFlow::Choose(PortalDestination::EditorScene, LevelFlowState{}));
            return true;
        }
        std::string scene;
        // Refusal returns before the practice mode or the scene changes. The name comes back in
        // `scene` because it may differ from the title: while "Song" is still registered, opening
        // it again gives "Song (2)".
        if (!RegisterLevelFileScene(engine, l.levelFile, run, error, scene)) return false;
        GCS::practiceMode = how == InstalledLevelsServices::Open::Practise;
        LevelFlow::Go(Travel{TravelHow::Wipe, scene});
        return true;
    };
    s.remove = [](const InstalledLevel& l, std::string& error) {
        // Only a folder directly inside the levels folder is ever removed.
        std::error_code ec;
        const fs::path root = fs::weakly_canonical(LevelShare::InstalledLevelsFolder(), ec);
        // Links and ".." are resolved before the parents are compared, so a path that leads out of
        // the levels folder is refused by where it ends up, not by how it is spelled.
        const fs::path folder = fs::weakly_canonical(l.folder, ec);
        if (ec || folder.parent_path() != root || folder.filename().string().starts_with(".")) {
            error = "not an installed level's folder";
            return false;
        }
        // A folder that is already gone is no error, so removing it again reports success.
        fs::remove_all(folder, ec);
        if (ec) {
            error = ec.message();
            return false;
        }
        engine::log::infof("Removed the installed level {}", folder.string());
        return true;
    };
    return s;
}
