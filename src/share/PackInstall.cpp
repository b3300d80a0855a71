/*
 * Reads a pack through ReadLevelPackFile and writes its level, song and manifest into a folder.
 * Importing fills a fresh staging folder inside the levels root, then renames it to the final
 * name, or swaps it with the folder already there and deletes the old one. Unpacking fills a
 * temporary folder instead, owned by an UnpackedPack that deletes it on destruction. Both paths
 * share makeUniqueFolder, writeContents and removeTree, and a folder whose filling fails has to be
 * removed by the path that made it.
 */
#include "share/PackInstall.h"

#include "platform/files.h"
#include "platform/log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <system_error>

namespace LevelShare {

namespace fs = std::filesystem;

namespace {

using Status = ImportResult::Status;

// Leaves folder and levelFile empty; the done lambda in ImportLevelPack fills them for the two
// successful outcomes.
ImportResult outcome(Status status, std::string message) {
    ImportResult r;
    r.status = status;
    r.message = std::move(message);
    return r;
}

// A new, empty folder "PREFIX-XXXXXX" inside `parent`, made so that no one else has it.
std::optional<fs::path> makeUniqueFolder(const fs::path& parent, const std::string& prefix, std::string& error) {
    std::string templ = (parent / (prefix + "-XXXXXX")).string();
    // mkdtemp overwrites the six X characters in place, so templ holds the real name afterwards.
    if (!::mkdtemp(templ.data())) {
        error = fmt::format("cannot make a folder in '{}': {}", parent.string(), std::strerror(errno));
        return std::nullopt;
    }
    return fs::path(templ);
}

void removeTree(const fs::path& folder) {
    std::error_code ec;
    // The error_code form does not throw on file errors, which matters because the destructor and
    // the noexcept move assignment call this.
    fs::remove_all(folder, ec);
    if (ec) engine::log::warningf("Cannot remove '{}': {}", folder.string(), ec.message());
}

// Writes the pack's files into `folder` (each flushed to disk, then the folder).
bool writeContents(const fs::path& folder, const PackContents& c, std::string& error) {
    auto put = [&](const std::string& name, std::string_view bytes) {
        return engine::files::writeAtomic(folder / name, bytes.data(), bytes.size(), &error);
    };
    // The manifest goes last, once the level and song are written; installedHash later reads it to
    // identify the folder.
    bool ok = put(c.manifest.level, c.levelText) && (c.manifest.song.empty() || put(c.manifest.song, c.songBytes)) &&
              put(kManifestName, c.manifest.toJson());
    return ok && engine::files::syncFolder(folder);
}

// The content hash an installed level folder's manifest records ("" when none).
std::string installedHash(const fs::path& folder) {
    auto text = engine::files::readText(folder / kManifestName);
    if (!text) return {};
    // The false argument makes bad JSON come back as a discarded value rather than an exception,
    // and is_object is false for it.
    nlohmann::json tree = nlohmann::json::parse(*text, nullptr, false);
    if (!tree.is_object() || !tree.contains("contentHash") || !tree["contentHash"].is_string()) return {};
    return tree["contentHash"].get<std::string>();
}

// Moves `from` to `to` only when `to` does not exist; with `exchange`, swaps the two.
bool renameFolder(const fs::path& from, const fs::path& to, bool exchange, int& err) {
    // The kernel does the existence test and the rename as one step, so a folder created after the
    // caller's own check is not overwritten. An exchange needs both names to exist.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), exchange ? RENAME_EXCHANGE : RENAME_NOREPLACE) == 0)
        return true;
    err = errno;
    return false;
}

}  // namespace

fs::path InstalledLevelsFolder() {
    return engine::files::dataFolder() / "levels";
}

ImportResult ImportLevelPack(const std::string& packPath, const fs::path& levelsRoot, const ImportOptions& options,
                             const PackLimits& limits) {
    PackReadResult read = ReadLevelPackFile(packPath, limits);
    if (!read.ok) return outcome(Status::Refused, fmt::format("{}: refused: {}; nothing was installed", packPath, read.error));

    std::string name = options.name.empty() ? fs::path(packPath).stem().string() : options.name;
    if (!IsSafeEntryName(name))
        return outcome(Status::Refused, fmt::format("\"{}\" cannot be the name of a level folder; choose another with "
                                                    "--name NAME",
                                                    name));
    const fs::path target = levelsRoot / name;
    const std::string& hash = read.contents.manifest.contentHash;
    auto done = [&](Status status, std::string message) {
        ImportResult r = outcome(status, std::move(message));
        r.folder = target;
        r.levelFile = target / read.contents.manifest.level;
        return r;
    };
    std::error_code ec;
    // symlink_status looks at the name itself, so a link whose target is missing still counts as
    // taken.
    const bool taken = fs::exists(fs::symlink_status(target, ec));
    // The recorded hash is compared, not one recomputed from the files. The level file must also
    // be present, so a folder that lost it is not reported as installed.
    if (taken && installedHash(target) == hash && fs::is_regular_file(target / read.contents.manifest.level, ec))
        return done(Status::AlreadyInstalled, fmt::format("this level is already installed in {}", target.string()));
    const std::string takenMessage =
        fmt::format("a different level is installed as \"{}\" ({}); nothing was changed. Import it under another "
                    "name with --name NAME, or replace that level with --replace",
                    name, target.string());
    if (taken && !options.replace) return outcome(Status::NameTaken, takenMessage);
    // Even with --replace, a plain file or a link to a folder is turned down here.
    if (taken && !fs::is_directory(fs::symlink_status(target, ec)))
        return outcome(Status::Failed, fmt::format("{} is not a level folder; nothing was changed", target.string()));

    std::string error;
    if (!engine::files::createFolders(levelsRoot, &error)) return outcome(Status::Failed, error);
    // Filled under a hidden name, so a crash leaves no half-installed level in the list.
    auto staging = makeUniqueFolder(levelsRoot, ".import-" + name, error);
    if (!staging) return outcome(Status::Failed, error);
    if (!writeContents(*staging, read.contents, error)) {
        removeTree(*staging);
        return outcome(Status::Failed, fmt::format("cannot install the level: {}", error));
    }
    int err = 0;
    if (!renameFolder(*staging, target, taken, err)) {
        removeTree(*staging);
        // The name was free when checked but has been taken since; the rename left that folder
        // alone.
        if (err == EEXIST || err == ENOTEMPTY) return outcome(Status::NameTaken, takenMessage);
        return outcome(Status::Failed, fmt::format("cannot move the level into '{}': {}", target.string(),
                                                   std::strerror(err)));
    }
    // After an exchange the staging name holds the level that was replaced.
    if (taken) removeTree(*staging);
    engine::files::syncFolder(levelsRoot);
    return done(Status::Installed, fmt::format("installed \"{}\" in {}", read.contents.manifest.title, target.string()));
}

std::optional<UnpackedPack> UnpackedPack::unpack(const std::string& packPath, std::string& error) {
    PackReadResult read = ReadLevelPackFile(packPath);
    if (!read.ok) {
        error = fmt::format("{}: refused: {}", packPath, read.error);
        return std::nullopt;
    }
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec) tmp = "/tmp";
    auto folder = makeUniqueFolder(tmp, "vorlo-pack", error);
    if (!folder) return std::nullopt;
    UnpackedPack out;
    // From here out owns the folder, so a failure below cleans up through its destructor.
    out.folder_ = *folder;
    out.levelFile_ = *folder / read.contents.manifest.level;
    out.manifest_ = read.contents.manifest;
    if (!writeContents(*folder, read.contents, error)) return std::nullopt;  // `out` removes the folder
    return out;
}

UnpackedPack::UnpackedPack(UnpackedPack&& other) noexcept
    : folder_(std::move(other.folder_)), levelFile_(std::move(other.levelFile_)), manifest_(std::move(other.manifest_)) {
    // A moved-from path has an unspecified value; without the clear, both destructors could remove
    // the same folder.
    other.folder_.clear();
}

UnpackedPack& UnpackedPack::operator=(UnpackedPack&& other) noexcept {
    if (this != &other) {
        // The folder held so far would be forgotten once folder_ is overwritten, so it is removed
        // first. The self-test above keeps an object from deleting the folder it is about to keep.
        if (!folder_.empty()) removeTree(folder_);
        folder_ = std::move(other.folder_);
        levelFile_ = std::move(other.levelFile_);
        manifest_ = std::move(other.manifest_);
        other.folder_.clear();
    }
    return *this;
}

UnpackedPack::~UnpackedPack() {
    if (!folder_.empty()) removeTree(folder_);
}

}  // namespace LevelShare
