/*
 * Turns command-line words into calls to WriteLevelPack and ImportLevelPack, and their results
 * into text and an exit code. Both commands answer a malformed command line with a usage line
 * before any file is touched, then report success on out and failure on err.
 */
#include "share/PackCommands.h"

#include "share/PackInstall.h"

#include <ostream>

namespace LevelShare {

namespace fs = std::filesystem;

int runPackCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty() || args.size() > 2 || args[0].starts_with("--")) {
        err << "usage: vorlo pack LEVEL.vorlo [OUT.vorlopack]\n";
        return 1;
    }
    // Only the last extension is swapped: "songs/a.b.vorlo" keeps "songs/a.b" and gets
    // kPackExtension.
    fs::path outPath = args.size() == 2 ? fs::path(args[1]) : fs::path(args[0]).replace_extension(kPackExtension);
    PackManifest manifest;
    std::string error;
    if (!WriteLevelPack(args[0], outPath.string(), manifest, error)) {
        err << "vorlo pack: " << error << "\n";
        return 1;
    }
    out << "packed " << manifest.level << (manifest.song.empty() ? "" : " and " + manifest.song) << " into "
        << outPath.string() << " (content hash " << manifest.contentHash << ")\n";
    return 0;
}

int runImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const fs::path& levelsRoot) {
    ImportOptions options;
    std::string pack;
    bool bad = false;
    // A trailing --name with no value falls through to the last branch, as do an unknown option
    // and a second pack path. Otherwise --name takes the next word whatever it is, and a repeated
    // --name keeps the last.
    for (size_t i = 0; i < args.size() && !bad; ++i) {
        if (args[i] == "--replace") options.replace = true;
        else if (args[i] == "--name" && i + 1 < args.size()) options.name = args[++i];
        else if (pack.empty() && !args[i].starts_with("--")) pack = args[i];
        else bad = true;
    }
    if (bad || pack.empty()) {
        err << "usage: vorlo import PACK.vorlopack [--name NAME] [--replace]\n";
        return 1;
    }
    ImportResult r = ImportLevelPack(pack, levelsRoot.empty() ? InstalledLevelsFolder() : levelsRoot, options);
    (r.ok() ? out : err) << "vorlo import: " << r.message << "\n";
    if (r.ok()) out << r.levelFile.string() << "\n";
    return r.ok() ? 0 : 1;
}

}  // namespace LevelShare
