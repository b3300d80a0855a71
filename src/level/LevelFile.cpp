/*
 * Loads, checks and saves level files. Reading goes from readWholeFile through the lenient JSON
 * parser to LevelData::Decode, and what the stages report ends up in one list of problems, with a
 * line and column where known. CheckLevelFile runs that same reading first, then parses the text
 * again to check the song file and the event floors. Saving encodes the level and swaps it in
 * through a temporary file, so the old file keeps its content until the new one is fully written.
 */
#include "level/LevelFile.h"

#include "base/GameConstants.h"
#include "level/scrLevelMaker.h"
#include "platform/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vorlo {

std::string LevelFileProblem::describe() const {
    // Failures before parsing, such as an unreadable file, have no place, so their line stays 0.
    if (position.line <= 0) return message;
    return fmt::format("line {}, column {}: {}", position.line, position.column, message);
}

LevelFileResult ReadLevelText(std::string_view text, const std::string& fileName, LevelData& data,
                              const EventRegistry& registry) {
    LevelFileResult result;
    engine::LenientJsonOptions options;
    // Without recorded positions, offsetOf could not turn the decoder's pointers into places
    // below.
    options.recordPositions = true;
    options.maxBytes = kMaxLevelFileBytes;
    auto parsed = engine::parseLenientJson(text, options);
    if (!parsed) {
        // The parser gives its own position, so no pointer lookup is needed. `ok` stays false and
        // Decode is never reached.
        result.problems.push_back({LevelProblem::Severity::Error, parsed.error.position, parsed.error.message});
    } else {
        if (parsed.hadBom) {
            result.problems.push_back({LevelProblem::Severity::Warning, {1, 1},
                                       "the file starts with a byte order mark; it was skipped"});
        }
        std::vector<LevelProblem> problems;
        result.ok = data.Decode(*parsed.value, &problems, registry);
        for (const LevelProblem& p : problems) {
            engine::TextPosition where{};
            // A pointer without a known offset leaves `where` at its default, which describe()
            // shows as the message alone.
            if (auto offset = parsed.offsetOf(p.pointer)) where = engine::textPositionOf(text, *offset);
            result.problems.push_back({p.severity, where, p.message});
        }
    }
    // Takes the first error in the order found; warnings are passed over, so a level with only
    // warnings has an empty summary.
    for (const LevelFileProblem& p : result.problems)
        if (p.severity == LevelProblem::Severity::Error) {
            result.summary = fmt::format("{}: {}", fileName, p.describe());
            break;
        }
    if (!result.ok) engine::log::warningf("Level not loaded: {}", result.summary);
    return result;
}

namespace {

// The whole file, refusing folders and files too big to be a level before reading.
std::optional<std::string> readWholeFile(const std::string& path, std::string& error) {
    std::error_code ec;
    // The error_code overloads keep the filesystem calls from throwing. If this test itself fails
    // it answers false, and file_size below then supplies the reason.
    if (std::filesystem::is_directory(path, ec)) {
        error = "is a folder, not a level file";
        return std::nullopt;
    }
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = fmt::format("cannot be read ({})", ec.message());
        return std::nullopt;
    }
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxLevelFileBytes) {
        error = fmt::format("is {} bytes long; a level file may have at most {}", size, kMaxLevelFileBytes);
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return std::nullopt;
    }
    std::string text(size, '\0');
    in.read(text.data(), std::streamsize(size));
    // The file may have shrunk since its size was taken; cutting to the bytes really read leaves
    // no trailing zero bytes for the parser.
    text.resize(size_t(in.gcount()));
    return text;
}

// The song kinds the loader decodes, by extension in any letter case.
bool isSupportedSongKind(const std::string& name) {
    std::string ext = std::filesystem::path(name).extension().string();
    // Refuses names with no extension ("song") or a bare dot ("song."). Otherwise "Track.OGG"
    // becomes ".ogg" and is looked up as "ogg", without its dot.
    if (ext.size() < 2) return false;
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return std::find(GCS::SupportedAudioFiles.begin(), GCS::SupportedAudioFiles.end(), std::string_view(ext).substr(1)) !=
           GCS::SupportedAudioFiles.end();
}

// Used where no text could be read: the problem has no position, `ok` stays false, and the log
// gets the same line as the summary.
LevelFileResult failure(const std::string& path, const std::string& message) {
    LevelFileResult r;
    r.problems.push_back({LevelProblem::Severity::Error, {}, message});
    r.summary = fmt::format("{}: {}", path, message);
    engine::log::warningf("Level not loaded: {}", r.summary);
    return r;
}

}  // namespace

LevelFileResult ReadLevelFile(const std::string& path, LevelData& data, const EventRegistry& registry) {
    std::string error;
    auto text = readWholeFile(path, error);
    if (!text) return failure(path, error);
    return ReadLevelText(*text, path, data, registry);
}

size_t CountFloors(std::string_view path) {
    // Starts at 1 for the first floor, which needs no character. An empty path gives 1, and three
    // direction characters give 4; other characters after the first add nothing.
    size_t n = 1, i = 0;
    while (i < path.size()) {
        ++n;
        ++i;  // the first character always makes a floor
        while (i < path.size() && !scrLevelMaker::IsDirectionChar(static_cast<unsigned char>(path[i]))) ++i;
    }
    return n;
}

LevelFileResult CheckLevelFile(const std::string& path, LevelData& data, const EventRegistry& registry) {
    std::string error;
    auto text = readWholeFile(path, error);
    if (!text) return failure(path, error);
    LevelFileResult result = ReadLevelText(*text, path, data, registry);
    // Drop the byte order mark note: such a file loads fine.
    std::erase_if(result.problems, [](const LevelFileProblem& p) { return p.severity == LevelProblem::Severity::Warning && p.position.line == 1 && p.message.find("byte order mark") != std::string::npos; });

    // ReadLevelText does not hand back its tree, so the text is parsed again. A parse failure here
    // only ends the extra checks, as the first reading has already reported it.
    engine::LenientJsonOptions options;
    options.recordPositions = true;
    auto parsed = engine::parseLenientJson(*text, options);
    if (!parsed || !parsed.value->is_object()) return result;
    const nlohmann::ordered_json& tree = *parsed.value;
    auto at = [&](const std::string& pointer) {
        auto offset = parsed.offsetOf(pointer);
        return offset ? engine::textPositionOf(*text, *offset) : engine::TextPosition{};
    };
    // Checks on the text as written, so they run even when decoding failed.
    if (auto s = tree.find("settings"); s != tree.end() && s->is_object()) {
        if (auto song = s->find("songFilename"); song != s->end() && song->is_string()) {
            std::string name = song->get<std::string>();
            // Names that IsSafeSongFilename refuses skip both song checks, so they are never
            // joined to the level's folder. An accepted name can fail both and give two problems
            // at the same place.
            if (!name.empty() && LevelData::IsSafeSongFilename(name) && !isSupportedSongKind(name))
                result.problems.push_back({LevelProblem::Severity::Error, at("/settings/songFilename"),
                                           fmt::format("the song file \"{}\" is not a kind the game plays ({})", name,
                                                       GCS::SupportedAudioFilesText())});
            if (!name.empty() && LevelData::IsSafeSongFilename(name)) {
                std::filesystem::path file = std::filesystem::path(path).parent_path() / name;
                std::error_code ec;
                // With an error_code this answers false on failure too, so a file that cannot be
                // examined counts as missing.
                if (!std::filesystem::is_regular_file(file, ec))
                    result.problems.push_back({LevelProblem::Severity::Error, at("/settings/songFilename"),
                                               fmt::format("the song file \"{}\" is not beside the level", name)});
            }
        }
    }
    auto pathIt = tree.find("pathData");
    auto actions = tree.find("actions");
    if (pathIt != tree.end() && pathIt->is_string() && actions != tree.end() && actions->is_array()) {
        size_t floors = CountFloors(pathIt->get_ref<const std::string&>());
        for (size_t i = 0; i < actions->size(); ++i) {
            const auto& a = (*actions)[i];
            if (!a.is_object()) continue;
            auto f = a.find("floor");
            // A missing or non-numeric floor is passed over here; this check only concerns the
            // range.
            if (f == a.end() || !f->is_number()) continue;
            double floor = f->get<double>();
            // -1 is allowed because it is LevelEvent::NoFloor. With 4 floors, 3 passes and 4 is
            // reported. Comparing as double keeps a huge number from being cut down to an int
            // before the test.
            if (floor < -1 || floor >= double(floors))
                result.problems.push_back({LevelProblem::Severity::Error, at("/actions/" + std::to_string(i) + "/floor"),
                                           fmt::format("the event is on floor {}, but the path has floors 0 to {}",
                                                       f->dump(), floors - 1)});
        }
    }
    std::stable_sort(result.problems.begin(), result.problems.end(), [](const LevelFileProblem& a, const LevelFileProblem& b) {
        return std::pair(a.position.line, a.position.column) < std::pair(b.position.line, b.position.column);
    });
    return result;
}

bool WriteFileAtomically(const std::string& path, std::string_view content, std::string* error) {
    auto fail = [&](const std::string& what) {
        // Reads errno, so cleanup calls that could change it must be bracketed by saving and
        // restoring it before fail is called.
        if (error) *error = fmt::format("{}: {} ({})", path, what, std::strerror(errno));
        return false;
    };
    std::filesystem::path target(path);
    // The temporary file goes in the target's own folder because rename cannot cross file systems.
    // A bare file name has no parent, so "." stands in.
    std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string tmpl = (dir / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    // mkstemp replaces the X's in place: for "a.vorlo" the template ".a.vorlo.tmp-XXXXXX" becomes
    // the real name, which unlink and rename use later.
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return fail("cannot create a temporary file");
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        // write may take only part of the data, so the loop advances by what was accepted. An
        // interrupted call that wrote nothing is simply repeated.
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int saved = errno;
            ::close(fd);
            ::unlink(tmpl.c_str());
            errno = saved;
            return fail("cannot write");
        }
        p += n;
        left -= size_t(n);
    }
    // The temporary file is private (0600): give it the old file's mode, else the usual one.
    struct stat old {};
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    // Must come before the rename: otherwise a crash could leave the new name pointing at data
    // that never reached the disk.
    if (::fsync(fd) != 0) {
        int saved = errno;
        ::close(fd);
        ::unlink(tmpl.c_str());
        errno = saved;
        return fail("cannot flush to disk");
    }
    ::close(fd);
    // The switch itself: readers of `path` see either the old file or the complete new one.
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmpl.c_str());
        errno = saved;
        return fail("cannot replace the file");
    }
    // Make the rename itself durable.
    int dirfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    // Best effort: the file is already replaced, so a folder that cannot be opened or flushed does
    // not turn success into failure.
    if (dirfd >= 0) {
        ::fsync(dirfd);
        ::close(dirfd);
    }
    return true;
}

bool WriteLevelFile(const std::string& path, const LevelData& data, std::string* error) {
    return WriteFileAtomically(path, data.Encode(), error);
}

}  // namespace Vorlo
