// Making a level pack from a level file and the song beside it.
#include "share/LevelPack.h"

#include "audio/KrEditorUtils.h"
#include "level/LevelFile.h"
#include "platform/files.h"
#include "share/ContentHash.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <zip.h>

#include <cctype>
#include <filesystem>
#include <memory>

namespace LevelShare {

namespace fs = std::filesystem;

// ordered_json keeps keys in the order they are assigned, so equal manifests give identical text;
// plain nlohmann::json would sort them by name.
std::string PackManifest::toJson() const {
    nlohmann::ordered_json tree;
    tree["format"] = format;
    tree["title"] = title;
    tree["artist"] = artist;
    tree["author"] = author;
    tree["level"] = level;
    tree["song"] = song;
    tree["contentHash"] = contentHash;
    return tree.dump(2) + "\n";
}

namespace {

// Compressed songs gain nothing from deflate; levels, manifests and PCM files do.
bool worthDeflating(std::string_view name) {
    std::string lower(name);
    // tolower is undefined for negative values, hence the cast. "Song.OGG" becomes "song.ogg" and
    // is stored uncompressed.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return !(lower.ends_with(".mp3") || lower.ends_with(".ogg"));
}

bool addEntry(zip_t* zip, const std::string& name, std::string_view data, std::string& error) {
    // The source points at the caller's bytes without copying them (last argument 0), and libzip
    // reads them in zip_close, so data must stay alive until the archive is closed.
    zip_source_t* source = zip_source_buffer(zip, data.data(), data.size(), 0);
    zip_int64_t index = source ? zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    // A successful zip_file_add takes over the source; after a failure it still belongs to this
    // function and must be freed here. A name the archive already holds fails too, as no overwrite
    // flag is passed.
    if (index < 0) {
        if (source) zip_source_free(source);
        return error = fmt::format("cannot add \"{}\" to the pack: {}", name, zip_strerror(zip)), false;
    }
    zip_uint64_t i = zip_uint64_t(index);
    // A plain file readable by everyone, stamped with a fixed time: the same level
    // always makes the same pack.
    zip_file_set_external_attributes(zip, i, 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFREG | 0644) << 16);
    zip_file_set_mtime(zip, i, 315532800 /* 1980-01-01, the zip format's first day */, 0);
    zip_set_file_compression(zip, i, worthDeflating(name) ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 9);
    return true;
}

// Builds the archive in a memory source and copies its bytes out.
bool zipInMemory(const PackManifest& m, const std::string& manifestText, const std::string& levelText,
                 const std::string& songBytes, std::string& out, std::string& error) {
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    zip_error_fini(&zerr);
    if (!buffer) return error = "cannot make the pack in memory", false;
    zip_source_keep(buffer);  // outlives the archive so its bytes can be read back
    // Releases the extra reference on every return below. The other one passes to the archive once
    // it opens, and zip_close or zip_discard drops it.
    std::unique_ptr<zip_source_t, void (*)(zip_source_t*)> hold(buffer, zip_source_free);
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &zerr);
    if (!zip) {
        zip_source_free(buffer);  // the archive did not take its reference
        return error = "cannot make the pack in memory", false;
    }
    // The chain stops at the first failure, leaving that entry's message in error.
    bool ok = addEntry(zip, kManifestName, manifestText, error) && addEntry(zip, m.level, levelText, error) &&
              (m.song.empty() || addEntry(zip, m.song, songBytes, error));
    if (!ok) {
        zip_discard(zip);
        return false;
    }
    // Compressing and writing happen here, so the texts passed in must still be alive. A failed
    // zip_close leaves the archive open: its message is read first, then zip_discard frees it.
    if (zip_close(zip) != 0) {
        error = fmt::format("cannot make the pack: {}", zip_strerror(zip));
        zip_discard(zip);
        return false;
    }
    zip_stat_t st;
    if (zip_source_stat(buffer, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(buffer) != 0)
        return error = "cannot read the pack back from memory", false;
    out.assign(st.size, '\0');
    zip_int64_t n = zip_source_read(buffer, out.data(), st.size);
    zip_source_close(buffer);
    // A read shorter than the stated size is a failure too, since out already has its full length
    // and would end in zero bytes.
    if (n < 0 || zip_uint64_t(n) != st.size) return error = "cannot read the pack back from memory", false;
    return true;
}

}  // namespace

// Parses the level to learn its song and titles, but packs the text as read, not a rewritten form
// of doc. m is assigned only after the inputs pass, so an earlier failure leaves it as it was.
bool BuildLevelPack(const std::string& levelPath, std::string& zipBytes, PackManifest& m, std::string& error) {
    fs::path path(levelPath);
    std::string levelName = path.filename().string();
    if (path.extension() != ".vorlo") return error = fmt::format("\"{}\" is not a .vorlo level file", levelPath), false;
    if (!IsSafeEntryName(levelName))
        return error = fmt::format("the level's file name \"{}\" cannot travel in a pack; rename it", levelName), false;
    auto size = engine::files::size(path);
    if (size && *size > Vorlo::kMaxLevelFileBytes) return error = fmt::format("\"{}\" is too large", levelPath), false;
    auto levelText = engine::files::readText(path, &error);
    if (!levelText) return false;
    Vorlo::LevelData doc;
    Vorlo::LevelFileResult r = Vorlo::ReadLevelText(*levelText, levelName, doc);
    if (!r.ok) return error = r.summary, false;

    std::string songBytes;
    if (!doc.songFilename.empty()) {
        fs::path songPath = path.parent_path() / doc.songFilename;
        // The song's name comes from inside the level file, so it is checked before any file is
        // looked up through songPath.
        if (!IsSafeEntryName(doc.songFilename) || !KrEditorUtils::HasAudioFileExtension(doc.songFilename))
            return error = fmt::format("the song file name \"{}\" cannot travel in a pack", doc.songFilename), false;
        if (!engine::files::isFile(songPath))
            return error = fmt::format("the level's song \"{}\" is not beside it", songPath.string()), false;
        auto songSize = engine::files::size(songPath);
        // Level and song share one limit, so their sizes are added, before the song is read into
        // memory.
        if (songSize && *songSize + levelText->size() > PackLimits{}.maxTotalBytes)
            return error = fmt::format("the song \"{}\" is too large for a pack", songPath.string()), false;
        auto bytes = engine::files::readText(songPath, &error);
        if (!bytes) return false;
        songBytes = std::move(*bytes);
    }
    m = PackManifest{};
    m.title = doc.song;
    m.artist = doc.artist;
    m.author = doc.author;
    m.level = levelName;
    m.song = doc.songFilename;
    m.contentHash = LevelContentHash(*levelText, songBytes);
    return zipInMemory(m, m.toJson(), *levelText, songBytes, zipBytes, error);
}

// The whole pack is built in memory first, so a level that cannot be packed leaves outPath
// untouched. manifest is filled even if the write then fails.
bool WriteLevelPack(const std::string& levelPath, const std::string& outPath, PackManifest& manifest,
                    std::string& error) {
    std::string bytes;
    if (!BuildLevelPack(levelPath, bytes, manifest, error)) return false;
    return engine::files::writeAtomic(outPath, bytes.data(), bytes.size(), &error);
}

}  // namespace LevelShare
