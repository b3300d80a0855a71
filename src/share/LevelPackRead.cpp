// Reading a level pack: every check runs before the level is used, in memory.
#include "share/LevelPack.h"

#include "platform/files.h"

#include "audio/KrEditorUtils.h"
#include "level/LevelFile.h"
#include "share/ContentHash.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <memory>
#include <set>
#include <vector>

namespace LevelShare {

namespace {

// Closes the archive without writing anything back, which also releases the source the archive
// took over.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// What later steps need from an entry that passed listEntries. The size is the inflated size the
// zip declares, which readEntry allocates and then holds the data to.
struct Entry {
    zip_uint64_t index = 0;
    std::string name;
    uint64_t size = 0;
};

bool isDeviceName(std::string_view name) {
    // Only the part before the first dot counts, and spaces at its end are dropped: "nul.txt"
    // gives "NUL" and "con .ogg" gives "CON".
    std::string base(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base) c = char(std::toupper(static_cast<unsigned char>(c)));
    static const std::array<std::string_view, 6> plain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::find(plain.begin(), plain.end(), base) != plain.end()) return true;
    // Matches COM or LPT followed by exactly one digit, so "com1.ogg" is a device name but
    // "com10.ogg" is not.
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '0' &&
           base[3] <= '9';
}

// Type bits of an entry made on a Unix system; 0 when the maker recorded none.
unsigned unixFileType(zip_t* zip, zip_uint64_t index, bool& dosFolder) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    dosFolder = false;
    if (zip_file_get_external_attributes(zip, index, 0, &opsys, &attributes) != 0) return 0;
    dosFolder = (attributes & 0x10) != 0;  // the MS-DOS "directory" bit, set by every maker
    // The upper 16 bits hold a Unix mode only when the entry's maker says it is a Unix system;
    // otherwise they must not be read as one.
    if (opsys != ZIP_OPSYS_UNIX) return 0;
    // For example, attributes 0x81A40000 shift down to mode 0100644, and the mask leaves the
    // regular-file type.
    return (attributes >> 16) & S_IFMT;
}

// Lists the entries, refusing anything that is not a small plain file with a safe name.
bool listEntries(zip_t* zip, const PackLimits& limits, std::vector<Entry>& entries, std::string& error) {
    zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count <= 0) return error = "the pack is empty", false;
    // Checked before the loop, so the count the zip claims cannot make the listing long. The comma
    // form used throughout stores the message first and then yields the value to return.
    if (uint64_t(count) > limits.maxEntries)
        return error = fmt::format("the pack holds {} files; a level pack holds at most {}", count, limits.maxEntries),
               false;
    uint64_t total = 0;
    std::set<std::string> names;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // libzip flags the fields it could fill in; the name and both sizes must be there, since
        // the checks below compute with them.
        if (zip_stat_index(zip, i, ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
            return error = "the pack's list of files is damaged", false;
        std::string name = st.name;
        // IsSafeEntryName would refuse separators too; testing here first gives a more exact
        // message. "../a.ogg" is reported as leading outside, "songs/a.ogg" as having folders.
        if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
            bool escapes = name.starts_with('/') || name.starts_with('\\') || name.find("..") != std::string::npos;
            return error = fmt::format("the pack holds \"{}\", a path {}; a pack holds bare file names only", name,
                                       escapes ? "that leads outside its folder" : "with folders"),
                   false;
        }
        if (!IsSafeEntryName(name))
            return error = fmt::format("the pack holds a file named \"{}\", which is not a safe file name", name), false;
        // Unique names make the first match in findEntry the only one.
        if (!names.insert(name).second)
            return error = fmt::format("the pack holds \"{}\" twice", name), false;
        bool dosFolder = false;
        unsigned type = unixFileType(zip, i, dosFolder);
        if (type == S_IFLNK) return error = fmt::format("\"{}\" in the pack is a link", name), false;
        // Type 0 passes because many zip makers record no Unix mode; the folder bit is tested
        // separately for those.
        if ((type != 0 && type != S_IFREG) || dosFolder)
            return error = fmt::format("\"{}\" in the pack is not a plain file", name), false;
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return error = fmt::format("\"{}\" in the pack is encrypted", name), false;
        if (!(st.valid & ZIP_STAT_COMP_METHOD) ||
            (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE))
            return error = fmt::format("\"{}\" in the pack is compressed in a way the game does not read", name), false;
        // With the default limits, 200 MB packed into 1 MB is refused at 200 times, while an entry
        // under 1 MB skips this test. Multiplying avoids dividing by a packed size of zero, and
        // the message uses at least 1 for the same reason.
        if (st.size >= limits.ratioFloorBytes && double(st.size) > limits.maxRatio * double(st.comp_size))
            return error = fmt::format("\"{}\" in the pack would inflate {:.0f} times; the pack looks like a zip bomb",
                                       name, double(st.size) / double(std::max<zip_uint64_t>(st.comp_size, 1))),
                   false;
        total += st.size;
        // The entry's own size is tested as well as the sum, because a huge declared size could
        // wrap the 64-bit total round to a small number.
        if (st.size > limits.maxTotalBytes || total > limits.maxTotalBytes)
            return error = fmt::format("the pack would unpack to more than {}", SizeText(limits.maxTotalBytes)), false;
        entries.push_back({i, name, st.size});
    }
    return true;
}

// Inflates one entry, never past the size its header declared (the checks above
// bounded that); libzip checks the CRC when the entry ends.
bool readEntry(zip_t* zip, const Entry& entry, std::string& out, std::string& error) {
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(zip, entry.index, 0));
    if (!file) return error = fmt::format("\"{}\" in the pack cannot be read: {}", entry.name, zip_strerror(zip)), false;
    // Allocates the whole declared size at once, so listEntries must have bounded it beforehand.
    out.assign(entry.size, '\0');
    uint64_t got = 0;
    while (got < entry.size) {
        // One read may return fewer bytes than asked for, hence the loop and the moving offset.
        zip_int64_t n = zip_fread(file.get(), out.data() + got, entry.size - got);
        if (n < 0)
            return error = fmt::format("\"{}\" in the pack is damaged: {}", entry.name,
                                       zip_file_strerror(file.get())),
                   false;
        if (n == 0) break;
        got += uint64_t(n);
    }
    char extra = 0;
    // The extra one-byte read must return 0. A 1 means the data runs on past the declared size,
    // and a negative value means an error found at the end, such as a wrong CRC. For an empty
    // entry this is the only read.
    if (got != entry.size || zip_fread(file.get(), &extra, 1) != 0)
        return error = fmt::format("\"{}\" in the pack is not the size its header says", entry.name), false;
    return true;
}

bool readString(const nlohmann::json& tree, const char* key, bool required, std::string& out, std::string& error) {
    auto it = tree.find(key);
    // A missing optional key succeeds and leaves `out` as it was, but a key that is present must
    // be valid even when optional.
    if (it == tree.end()) {
        if (required) error = fmt::format("the pack's manifest has no \"{}\"", key);
        return !required;
    }
    // The type is tested first, because get_ref throws on a value that is not a string. The limit
    // is 1024 bytes, not characters.
    if (!it->is_string() || it->get_ref<const std::string&>().size() > 1024)
        return error = fmt::format("the pack's manifest has a bad \"{}\"", key), false;
    out = it->get<std::string>();
    return true;
}

bool parseManifest(std::string_view text, PackManifest& m, std::string& error) {
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // line tests.
    nlohmann::json tree = nlohmann::json::parse(text, nullptr, false);
    if (tree.is_discarded() || !tree.is_object()) return error = "the pack's manifest is not a JSON object", false;
    auto format = tree.find("format");
    if (format == tree.end() || !format->is_number_integer())
        return error = "the pack's manifest has no format version", false;
    // Only format 1 is read: 2 is reported as newer, 0 as unknown. This comes before the other
    // keys, since another format may give them another meaning.
    if (format->get<int64_t>() != kPackFormatVersion)
        return error = format->get<int64_t>() > kPackFormatVersion
                           ? fmt::format("the pack has format {}, made by a newer version of the game", format->dump())
                           : fmt::format("the pack has the unknown format {}", format->dump()),
               false;
    m.format = kPackFormatVersion;
    // The chain stops at the first failure, so `error` describes that key. Only "level" and
    // "contentHash" are required.
    return readString(tree, "title", false, m.title, error) && readString(tree, "artist", false, m.artist, error) &&
           readString(tree, "author", false, m.author, error) && readString(tree, "level", true, m.level, error) &&
           readString(tree, "song", false, m.song, error) &&
           readString(tree, "contentHash", true, m.contentHash, error);
}

// Returns a pointer into the vector, valid only while the vector is not changed; ReadLevelPack
// adds no entries after listing them.
const Entry* findEntry(const std::vector<Entry>& entries, std::string_view name) {
    for (const Entry& e : entries)
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace

std::string SizeText(uint64_t bytes) {
    // Megabytes round down and kilobytes round up, so 1.5 MB reads "1 MB" and a single byte reads
    // "1 KB", not "0 KB".
    if (bytes >= (uint64_t(1) << 20)) return fmt::format("{} MB", bytes >> 20);
    return fmt::format("{} KB", (bytes + 1023) >> 10);
}

bool IsSafeEntryName(std::string_view name) {
    // The leading-dot rule also covers "." and "..". Windows drops dots and spaces at the end of a
    // name, so "a.ogg." could land on "a.ogg".
    if (name.empty() || name.size() > 255 || name.front() == '.' || name.back() == '.' || name.back() == ' ')
        return false;
    for (char c : name) {
        // Where char is signed, the bytes of non-ASCII UTF-8 letters are negative and would look
        // like control characters without this cast.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|')
            return false;
    }
    return !isDeviceName(name);
}

// The checks run from cheap to costly: the entry list, the manifest, the names it gives, the
// level, then the song and the hash. Each failure returns at once with its reason.
PackReadResult ReadLevelPack(std::string_view zipBytes, const PackLimits& limits) {
    PackReadResult result;
    // An alias into the result, so every message a helper writes is already in what gets returned.
    std::string& error = result.error;
    zip_error_t zerr;
    zip_error_init(&zerr);
    // The 0 leaves the buffer with the caller: libzip reads zipBytes in place, so it must stay
    // alive until the archive is closed.
    zip_source_t* source = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &zerr);
    if (!source) {
        error = "the pack cannot be opened";
        zip_error_fini(&zerr);
        return result;
    }
    // On success the archive owns the source. On failure it does not, which is why the branch
    // below frees it by hand.
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerr));
    if (!zip) {
        zip_source_free(source);
        error = fmt::format("the file is not a readable zip ({})", zip_error_strerror(&zerr));
        zip_error_fini(&zerr);
        return result;
    }
    zip_error_fini(&zerr);

    std::vector<Entry> entries;
    // Must come before any readEntry, since it works from the declared sizes alone and sets the
    // bounds that reading relies on.
    if (!listEntries(zip.get(), limits, entries, error)) return result;
    const Entry* manifestEntry = findEntry(entries, kManifestName);
    if (!manifestEntry) return error = "the pack has no manifest.json", result;
    if (manifestEntry->size > limits.maxManifestBytes) return error = "the pack's manifest is too large", result;
    std::string manifestText;
    PackContents& c = result.contents;
    if (!readEntry(zip.get(), *manifestEntry, manifestText, error) || !parseManifest(manifestText, c.manifest, error))
        return result;
    const PackManifest& m = c.manifest;

    // The manifest names the level and its song; the pack holds those and nothing else.
    if (m.level == kManifestName || !m.level.ends_with(".vorlo"))
        return error = fmt::format("the pack's manifest names \"{}\" as its level, which is not a .vorlo file", m.level),
               result;
    // The song must be a different entry from the level and the manifest, so that each of the
    // three has one role.
    if (!m.song.empty() && (m.song == m.level || m.song == kManifestName || !KrEditorUtils::HasAudioFileExtension(m.song)))
        return error = fmt::format("the pack's manifest names \"{}\" as its song, which is not a song file", m.song),
               result;
    // A match here also proves the level's name safe, because listEntries accepted only safe
    // names; the song's name gains the same below.
    const Entry* levelEntry = findEntry(entries, m.level);
    if (!levelEntry) return error = fmt::format("the pack has no level file \"{}\"", m.level), result;
    const Entry* songEntry = m.song.empty() ? nullptr : findEntry(entries, m.song);
    if (!m.song.empty() && !songEntry) return error = fmt::format("the pack has no song file \"{}\"", m.song), result;
    // Compares addresses, not names. Without a song, songEntry is null and matches no entry, so a
    // stray "readme.txt" or an undeclared song is refused.
    for (const Entry& e : entries)
        if (&e != manifestEntry && &e != levelEntry && &e != songEntry)
            return error = fmt::format("the pack holds \"{}\", which its manifest does not name", e.name), result;
    if (levelEntry->size > Vorlo::kMaxLevelFileBytes) return error = "the pack's level file is too large", result;

    if (!readEntry(zip.get(), *levelEntry, c.levelText, error)) return result;
    Vorlo::LevelData doc;
    // The decoded level is used only to check that it reads and which song it plays; the result
    // keeps the original text, which the hash needs.
    Vorlo::LevelFileResult level = Vorlo::ReadLevelText(c.levelText, m.level, doc);
    if (!level.ok) return error = "the pack's level does not read: " + level.summary, result;
    // Two empty names agree, which is how a level without a song passes.
    if (doc.songFilename != m.song)
        return error = fmt::format("the pack's manifest names the song \"{}\" but its level plays \"{}\"", m.song,
                                   doc.songFilename),
               result;
    // The song is inflated only once the level is known to be good. Without one, songBytes stays
    // empty, as the hash expects.
    if (songEntry && !readEntry(zip.get(), *songEntry, c.songBytes, error)) return result;
    if (LevelContentHash(c.levelText, c.songBytes) != m.contentHash)
        return error = "the pack's content does not match its manifest's content hash (damaged or changed)", result;
    // Set only after every check. A refused pack may leave some contents filled in, so callers
    // must test `ok` before using them.
    result.ok = true;
    return result;
}

PackReadResult ReadLevelPackFile(const std::string& path, const PackLimits& limits) {
    PackReadResult result;
    // Opening at the end makes tellg give the file's size; the seek below goes back to the start
    // for reading.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return result.error = "the file cannot be opened", result;
    std::streamoff size = in.tellg();
    // The zip holds at most the inflated total plus its headers (stored entries).
    if (size < 0 || uint64_t(size) > limits.maxTotalBytes + (1 << 20))
        return result.error = fmt::format("the file is larger than a level pack may be ({})",
                                          SizeText(limits.maxTotalBytes)),
               result;
    std::string bytes(size_t(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) return result.error = "the file cannot be read", result;
    // The local buffer outlives the archive, which is closed inside this call, and the result
    // holds its own copies.
    return ReadLevelPack(bytes, limits);
}

std::optional<PackManifest> ReadInstalledManifest(const std::filesystem::path& folder, std::string& error) {
    auto text = engine::files::readText(folder / kManifestName);
    if (!text) {
        error = "it has no readable manifest";
        return std::nullopt;
    }
    PackManifest m;
    // An oversized text is never parsed. parseManifest sets a message on each failure, so an empty
    // `error` means the size was at fault; this relies on the caller passing `error` in empty.
    if (text->size() > PackLimits{}.maxManifestBytes || !parseManifest(*text, m, error)) {
        if (error.empty()) error = "its manifest is too large";
        return std::nullopt;
    }
    // No entry list has vetted the name here, so it is checked directly before a caller can build
    // a path from it.
    if (!IsSafeEntryName(m.level) || !m.level.ends_with(".vorlo")) {
        error = "its manifest names no level file";
        return std::nullopt;
    }
    return m;
}

}  // namespace LevelShare
