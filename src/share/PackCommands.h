// Command-line tools for sharing levels.
//
//   vorlo pack LEVEL.vorlo [OUT.vorlopack]
//       Packs the level with the song it names; OUT defaults to LEVEL.vorlopack beside
//       the level. Prints the manifest's content hash.
//   vorlo import PACK.vorlopack [--name NAME] [--replace]
//       Installs the pack in $XDG_DATA_HOME/vorlo/levels/NAME/ (NAME defaults to the
//       pack's file name). A different level already installed under NAME is kept
//       unless --replace is given.
// Exit code 0 on success (an already installed level included), 1 otherwise.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace LevelShare {

int runPackCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
/// `levelsRoot` empty: the player's installed-levels folder.
int runImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const std::filesystem::path& levelsRoot = {});

}  // namespace LevelShare
