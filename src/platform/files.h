// File access: read and write text and bytes, atomic replacement, copy, exists,
// size, modification time, folder listing, and the home and data folders.
//
// Paths are std::filesystem paths; on Linux their bytes are the UTF-8 text the
// player typed or the dialog returned. Nothing here throws: failures return false
// or nothing, and put a message naming the path and the reason in `error` when given.
//
// Every write replaces the file atomically: the data goes to a temporary file in
// the same folder, is flushed to the disk, and is renamed over the target, so a
// crash or power cut leaves the old file or the new one, never a mixture.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::files {

using Path = std::filesystem::path;

/// The whole file as bytes in a string (no newline or encoding changes).
std::optional<std::string> readText(const Path& path, std::string* error = nullptr);
std::optional<std::vector<uint8_t>> readBytes(const Path& path, std::string* error = nullptr);

/// Atomically replaces (or creates) `path` with `data`. The folder must exist.
bool writeText(const Path& path, std::string_view data, std::string* error = nullptr);
bool writeBytes(const Path& path, const std::vector<uint8_t>& data, std::string* error = nullptr);
/// The atomic replacement behind both writers.
bool writeAtomic(const Path& path, const void* data, size_t size, std::string* error = nullptr);
/// Appends to the end of a file (not atomic: for logs).
bool appendText(const Path& path, std::string_view data, std::string* error = nullptr);

/// Copies a regular file; the target appears complete or not at all. Without
/// `overwrite` an existing target is an error. Copying a file onto itself is an error.
bool copy(const Path& from, const Path& to, bool overwrite = true, std::string* error = nullptr);

bool exists(const Path& path);
bool isFile(const Path& path);
bool isFolder(const Path& path);
/// Size in bytes of a regular file.
std::optional<uint64_t> size(const Path& path);
std::optional<std::chrono::system_clock::time_point> modifiedTime(const Path& path);

struct FolderEntry {
    std::string name;  ///< file name only
    bool folder = false;
    uint64_t size = 0;  ///< bytes (0 for folders)
};
/// The entries of a folder, folders first, then by name; hidden entries (".x") only
/// when `includeHidden`.
std::optional<std::vector<FolderEntry>> listFolder(const Path& folder, bool includeHidden = false,
                                                   std::string* error = nullptr);

/// Creates the folder and its parents; true when it exists afterwards.
bool createFolders(const Path& folder, std::string* error = nullptr);
/// Removes a file or an empty folder; true when it is gone afterwards.
bool remove(const Path& path, std::string* error = nullptr);
bool rename(const Path& from, const Path& to, std::string* error = nullptr);

/// Writes a folder's entry list to the disk (after creating or renaming in it).
bool syncFolder(const Path& folder);

/// $HOME, else the password database's home, else the current folder.
Path homeFolder();
/// The game's data folder: $XDG_DATA_HOME/vorlo when that is an absolute path,
/// else ~/.local/share/vorlo. Not created here.
Path dataFolder();

/// The running program's own file with links resolved (/proc/self/exe); empty when
/// the system does not say.
Path programFile();

/// Whether the process may create files in `folder` (which must exist).
bool folderWritable(const Path& folder);

}  // namespace engine::files
