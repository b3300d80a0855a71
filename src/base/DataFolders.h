// Where the game's read-only data lies.
//
// An installed game finds it beside itself: the program in PREFIX/bin reads
// PREFIX/share/vorlo (the same relative step wherever the tree was installed or moved).
// A program run from its build tree has no such folder and reads the source tree's
// content and the build's rendered songs instead. The choice is made once per process.
#pragma once

#include <filesystem>

namespace DataFolders {

/// Level scenes, sounds, the string table, the constants and event definitions.
std::filesystem::path content();
/// The rendered songs and their manifest songs.json.
std::filesystem::path songs();
/// True when the data was found beside an installed program.
bool installed();

}  // namespace DataFolders
