// The content hash of a custom level: one value that names exactly the level file's
// bytes together with its song's bytes. Packs carry it so that an import can tell the
// same level from a different one of the same name; a replay can carry it to refuse a
// level whose content changed since it was recorded.
//
// Definition (format 1): SHA-256 (nettle) over
//     "vorlo-content-1" and a NUL byte,
//     the level file's length as 8 bytes little-endian, then its bytes,
//     the song file's length as 8 bytes little-endian, then its bytes
//     (length 0 and no bytes for a level without a song),
// written as 64 lower-case hexadecimal digits. The lengths keep the two parts apart:
// moving bytes from the end of one file to the start of the other changes the hash.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace LevelShare {

/// The hash of a level file's text and its song file's bytes (empty: no song).
std::string LevelContentHash(std::string_view levelBytes, std::string_view songBytes);

/// The hash of a level file on disk and the song it names beside it. Nothing when
/// either cannot be read or the level does not decode (the reason in `error`).
std::optional<std::string> LevelContentHashOfFile(const std::string& levelPath, std::string* error = nullptr);

/// True for 64 lower-case hexadecimal digits.
bool IsContentHashText(std::string_view text);

}  // namespace LevelShare
