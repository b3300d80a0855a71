#include "level/LevelFile.h"

#include "platform/log.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vorlo {

std::string LevelFileProblem::describe() const {
    if (position.line <= 0) return message;
    return fmt::format("line {}, column {}: {}", position.line, position.column, message);
}

LevelFileResult ReadLevelText(std::string_view text, const std::string& fileName, LevelData& data,
                              const EventRegistry& registry) {
    LevelFileResult result;
    engine::LenientJsonOptions options;
    options.recordPositions = true;
    options.maxBytes = kMaxLevelFileBytes;
    auto parsed = engine::parseLenientJson(text, options);
    if (!parsed) {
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
            if (auto offset = parsed.offsetOf(p.pointer)) where = engine::textPositionOf(text, *offset);
            result.problems.push_back({p.severity, where, p.message});
        }
    }
    for (const LevelFileProblem& p : result.problems)
        if (p.severity == LevelProblem::Severity::Error) {
            result.summary = fmt::format("{}: {}", fileName, p.describe());
            break;
        }
    if (!result.ok) engine::log::warningf("Level not loaded: {}", result.summary);
    return result;
}

LevelFileResult ReadLevelFile(const std::string& path, LevelData& data, const EventRegistry& registry) {
    auto fail = [&](std::string message) {
        LevelFileResult r;
        r.problems.push_back({LevelProblem::Severity::Error, {}, message});
        r.summary = fmt::format("{}: {}", path, message);
        engine::log::warningf("Level not loaded: {}", r.summary);
        return r;
    };
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return fail("is a folder, not a level file");
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return fail(fmt::format("cannot be read ({})", ec.message()));
    if (size > kMaxLevelFileBytes)
        return fail(fmt::format("is {} bytes long; a level file may have at most {}", size, kMaxLevelFileBytes));
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot be opened");
    std::string text(size, '\0');
    in.read(text.data(), std::streamsize(size));
    text.resize(size_t(in.gcount()));
    return ReadLevelText(text, path, data, registry);
}

bool WriteFileAtomically(const std::string& path, std::string_view content, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = fmt::format("{}: {} ({})", path, what, std::strerror(errno));
        return false;
    };
    std::filesystem::path target(path);
    std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string tmpl = (dir / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return fail("cannot create a temporary file");
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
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
    if (::fsync(fd) != 0) {
        int saved = errno;
        ::close(fd);
        ::unlink(tmpl.c_str());
        errno = saved;
        return fail("cannot flush to disk");
    }
    ::close(fd);
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmpl.c_str());
        errno = saved;
        return fail("cannot replace the file");
    }
    // Make the rename itself durable.
    int dirfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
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
