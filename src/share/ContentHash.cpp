/*
 * Computes a fixed-format SHA-256 over a level and its song, and checks the written form of such a
 * hash. LevelContentHashOfFile reads the level, decodes it to find its song, then passes the raw
 * bytes of both to LevelContentHash. The tag and the order of the parts are part of the format:
 * changing either changes every hash already stored.
 */
#include "share/ContentHash.h"

#include "level/LevelFile.h"
#include "platform/files.h"

#include <nettle/sha2.h>

#include <cstdint>
#include <filesystem>

namespace LevelShare {

namespace {

void addLength(sha256_ctx& ctx, uint64_t n) {
    uint8_t bytes[8];
    // Shifting fixes the byte order whatever the machine: 300 is written as 2C 01 and six zero
    // bytes.
    for (int i = 0; i < 8; ++i) bytes[i] = uint8_t(n >> (8 * i));
    sha256_update(&ctx, sizeof bytes, bytes);
}

void addPart(sha256_ctx& ctx, std::string_view part) {
    addLength(ctx, part.size());
    sha256_update(&ctx, part.size(), reinterpret_cast<const uint8_t*>(part.data()));
}

}  // namespace

std::string LevelContentHash(std::string_view levelBytes, std::string_view songBytes) {
    static constexpr char kTag[] = "vorlo-content-1";  // the NUL ends the tag
    sha256_ctx ctx;
    sha256_init(&ctx);
    // sizeof counts the NUL, so 16 bytes go in, not 15.
    sha256_update(&ctx, sizeof kTag, reinterpret_cast<const uint8_t*>(kTag));
    addPart(ctx, levelBytes);
    addPart(ctx, songBytes);
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * sizeof digest);
    for (uint8_t b : digest) {
        // High half first: 0xA7 becomes "a7".
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

std::optional<std::string> LevelContentHashOfFile(const std::string& levelPath, std::string* error) {
    namespace fs = std::filesystem;
    auto level = engine::files::readText(levelPath, error);
    if (!level) return std::nullopt;
    Vorlo::LevelData doc;
    // Decoding serves to validate the level and learn its song's name; the hash is taken over the
    // text as read, not over the decoded data.
    Vorlo::LevelFileResult r = Vorlo::ReadLevelText(*level, fs::path(levelPath).filename().string(), doc);
    if (!r.ok) {
        if (error) *error = r.summary;
        return std::nullopt;
    }
    std::string song;
    // A level that names no song hashes with an empty part, while a named song that cannot be read
    // is a failure, so the two cases are not confused.
    if (!doc.songFilename.empty()) {
        auto bytes = engine::files::readText(fs::path(levelPath).parent_path() / doc.songFilename, error);
        if (!bytes) return std::nullopt;
        song = std::move(*bytes);
    }
    return LevelContentHash(*level, song);
}

bool IsContentHashText(std::string_view text) {
    // The digest has 32 bytes, so the text must have 64 characters. Upper-case digits are refused,
    // because LevelContentHash writes lower case and hashes are compared as text.
    if (text.size() != 2 * SHA256_DIGEST_SIZE) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace LevelShare
