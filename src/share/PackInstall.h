// Installing a level pack into the player's levels folder, and unpacking one to play
// it once without installing it.
#pragma once

#include "share/LevelPack.h"

#include <filesystem>
#include <optional>
#include <string>

namespace LevelShare {

/// $XDG_DATA_HOME/vorlo/levels: one folder per installed level.
std::filesystem::path InstalledLevelsFolder();

struct ImportOptions {
    std::string name;      ///< the folder name; "" takes the pack file's name
    bool replace = false;  ///< replace a different level installed under that name
};

struct ImportResult {
    enum class Status { Installed, AlreadyInstalled, NameTaken, Refused, Failed };
    Status status = Status::Failed;
    std::string message;  ///< what happened, for the player
    std::filesystem::path folder;
    std::filesystem::path levelFile;
    bool ok() const { return status == Status::Installed || status == Status::AlreadyInstalled; }
};

/// Installs the pack as `levelsRoot/NAME/` (the level, its song and the manifest).
/// The folder appears whole or not at all: it is filled under a hidden name and
/// renamed into place. A folder of that name holding the same level (same content
/// hash) is left as it is; one holding anything else is kept unless `replace`, and
/// then swapped for the new one in one step. A refused pack writes nothing.
ImportResult ImportLevelPack(const std::string& packPath, const std::filesystem::path& levelsRoot,
                             const ImportOptions& options = {}, const PackLimits& limits = {});

/// A pack unpacked into a private temporary folder, removed again when this goes.
class UnpackedPack {
public:
    /// Reads and unpacks; nothing (the reason in `error`) when the pack is refused.
    static std::optional<UnpackedPack> unpack(const std::string& packPath, std::string& error);
    UnpackedPack(UnpackedPack&& other) noexcept;
    UnpackedPack& operator=(UnpackedPack&& other) noexcept;
    ~UnpackedPack();
    const std::filesystem::path& levelFile() const { return levelFile_; }
    const PackManifest& manifest() const { return manifest_; }

private:
    UnpackedPack() = default;
    std::filesystem::path folder_, levelFile_;
    PackManifest manifest_;
};

}  // namespace LevelShare
