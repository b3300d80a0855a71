// Level packs: one ".vorlopack" file (a zip) that carries a custom level, its song and
// a small manifest, so a level travels as one file.
//
//   manifest.json   {"format":1,"title":…,"artist":…,"author":…,
//                    "level":"NAME.vorlo","song":"SONG.ogg","contentHash":…}
//   NAME.vorlo      the level file, byte for byte
//   SONG.ogg        the song it names (absent when the level has none)
//
// A pack comes from anyone, so reading one trusts nothing: every entry must be a plain
// file with a bare, harmless name that the manifest names; sizes and compression
// ratios are bounded before anything is inflated; the level must decode, play the
// song the manifest names, and match the manifest's content hash. All of it is checked
// in memory: a pack that is refused leaves nothing behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace LevelShare {

inline constexpr int kPackFormatVersion = 1;
inline constexpr const char* kPackExtension = ".vorlopack";
inline constexpr const char* kManifestName = "manifest.json";

struct PackLimits {
    size_t maxEntries = 8;                     ///< manifest, level, song, and some slack
    uint64_t maxTotalBytes = uint64_t(256) << 20;  ///< all entries, inflated
    uint64_t maxManifestBytes = 64 << 10;
    /// An entry of at least `ratioFloorBytes` that inflates more than `maxRatio` times
    /// is a bomb: real levels and songs shrink a few times at most.
    double maxRatio = 100;
    uint64_t ratioFloorBytes = 1 << 20;
};

struct PackManifest {
    int format = kPackFormatVersion;
    std::string title, artist, author;
    std::string level;  ///< entry name of the level file
    std::string song;   ///< entry name of the song ("" for a level without one)
    std::string contentHash;

    std::string toJson() const;
};

struct PackContents {
    PackManifest manifest;
    std::string levelText;
    std::string songBytes;
};

struct PackReadResult {
    bool ok = false;
    std::string error;  ///< why the pack was refused (without the pack's name)
    PackContents contents;
};

/// The manifest of an installed level's folder, checked as a pack's is; null with the
/// reason in `error` when there is none or it does not read.
std::optional<PackManifest> ReadInstalledManifest(const std::filesystem::path& folder, std::string& error);

/// Reads and checks a pack held in memory.
PackReadResult ReadLevelPack(std::string_view zipBytes, const PackLimits& limits = {});
/// Reads and checks a pack file; a file larger than the limit is refused unread.
PackReadResult ReadLevelPackFile(const std::string& path, const PackLimits& limits = {});

/// A harmless entry or folder name: not empty, at most 255 bytes, no path separator,
/// drive or stream colon, control character, leading dot, trailing dot or space, and
/// not a device name such as "CON" or "nul.txt".
bool IsSafeEntryName(std::string_view name);

/// "256 MB", "12 KB": a size limit as a message gives it.
std::string SizeText(uint64_t bytes);

/// Builds the pack bytes of a level file and the song it names beside it.
bool BuildLevelPack(const std::string& levelPath, std::string& zipBytes, PackManifest& manifest,
                    std::string& error);
/// Builds the pack and writes it atomically to `outPath`.
bool WriteLevelPack(const std::string& levelPath, const std::string& outPath, PackManifest& manifest,
                    std::string& error);

}  // namespace LevelShare
