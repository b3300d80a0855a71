/*
 * Reads, replaces, copies and lists files on a POSIX system, reporting failure by a false or empty
 * result with a message in the optional error string. Reads pass through openForReading, which
 * accepts regular files alone. Whole-file writes and copies meet in atomicReplace, which fills a
 * temporary file and renames it into place, so a failed write leaves the old content whole;
 * appendText instead writes to the file directly. System call messages take their cause from
 * errno, which is read before a later call can change it.
 */
#include "platform/files.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::files {
namespace fs = std::filesystem;

namespace {

bool fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

std::string reason() { return std::strerror(errno); }

std::string show(const Path& p) { return p.string(); }

// write() may accept fewer bytes than asked: if it takes 60 of 100, the loop goes on at offset 60
// with 40 left. On failure errno still holds the cause for the caller's reason().
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// A regular file opened for reading, or -1 with the reason in `error`.
int openForReading(const Path& path, std::string* error, const char* verb) {
    std::error_code ec;
    auto st = fs::status(path, ec);
    if (ec || !fs::exists(st)) {
        fail(error, fmt::format("Cannot {} '{}': no such file", verb, show(path)));
        return -1;
    }
    // Directories and pipes are refused: reading a pipe could block the game forever.
    if (!fs::is_regular_file(st)) {
        fail(error, fmt::format("Cannot {} '{}': not a regular file", verb, show(path)));
        return -1;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail(error, fmt::format("Cannot {} '{}': {}", verb, show(path), reason()));
    return fd;
}

// Reads until read() reports the end instead of asking for the size first, so a file that grows
// meanwhile is still read on. On failure out may hold a partial result, which readText and
// readBytes discard.
template <class Buffer> bool readInto(const Path& path, Buffer& out, std::string* error) {
    int fd = openForReading(path, error, "read");
    if (fd < 0) return false;
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(error, fmt::format("Cannot read '{}': {}", show(path), reason()));
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.insert(out.end(), chunk, chunk + n);
    }
    ::close(fd);
    return true;
}

// Where a write to `path` really goes: a symbolic link keeps pointing at its file.
Path resolveTarget(const Path& path) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        // Renaming over the link would replace the link itself. The weak form also resolves a path
        // whose last parts do not exist yet.
        Path real = fs::weakly_canonical(path, ec);
        if (!ec) return real;
    }
    return path;
}

// Writes a temporary file beside `target` with `fill`, flushes it to the disk and
// renames it over the target; the folder entry is flushed too.
bool atomicReplace(const Path& requested, const std::function<bool(int fd, std::string& why)>& fill,
                   std::string* error) {
    static std::atomic<unsigned> counter{0};
    Path target = resolveTarget(requested);
    // The temporary file must share the target's folder because rename() cannot cross file
    // systems. A bare file name has an empty parent, which stands for the current folder.
    Path folder = target.parent_path().empty() ? Path(".") : target.parent_path();
    mode_t mode = 0666;  // narrowed by the umask
    struct stat st {};
    bool keepMode = ::stat(target.c_str(), &st) == 0;
    if (keepMode) {
        if (S_ISDIR(st.st_mode)) return fail(error, fmt::format("Cannot write '{}': it is a folder", show(requested)));
        mode = st.st_mode & 07777;
    }
    Path temp;
    int fd = -1;
    // O_EXCL refuses a name that is already taken, and only then is the next counter value tried;
    // other errors end the loop with errno intact. For save.txt in process 42 with the counter at
    // 0, the name is .save.txt.tmp-42-0.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder / fmt::format(".{}.tmp-{}-{}", target.filename().string(), ::getpid(), counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(error, fmt::format("Cannot write '{}': {}", show(requested), reason()));
    if (keepMode) (void)::fchmod(fd, mode);  // the umask must not change an existing file's mode
    std::string why;
    bool ok = fill(fd, why);
    // Flushed before the rename, or a crash could leave the target's name on a file whose data
    // never reached the disk.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        why = reason();
    }
    // close() runs whatever happened before, but its error counts only if nothing failed earlier,
    // so the first cause is the one reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = reason();
    }
    // The switch is a single step: readers opening the target see either the old file or the new
    // one, not a mix.
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        why = reason();
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return fail(error, fmt::format("Cannot write '{}': {}", show(requested), why));
    }
    syncFolder(folder);
    return true;
}

}  // namespace

std::optional<std::string> readText(const Path& path, std::string* error) {
    std::string out;
    if (!readInto(path, out, error)) return std::nullopt;
    return out;
}

std::optional<std::vector<uint8_t>> readBytes(const Path& path, std::string* error) {
    std::vector<uint8_t> out;
    if (!readInto(path, out, error)) return std::nullopt;
    return out;
}

bool writeAtomic(const Path& path, const void* data, size_t size, std::string* error) {
    return atomicReplace(
        path,
        [&](int fd, std::string& why) {
            if (writeAll(fd, static_cast<const char*>(data), size)) return true;
            why = reason();
            return false;
        },
        error);
}

bool writeText(const Path& path, std::string_view data, std::string* error) {
    return writeAtomic(path, data.data(), data.size(), error);
}

bool writeBytes(const Path& path, const std::vector<uint8_t>& data, std::string* error) {
    return writeAtomic(path, data.data(), data.size(), error);
}

// O_APPEND places each write at the current end even when others append too. A failure midway can
// leave part of data in the file.
bool appendText(const Path& path, std::string_view data, std::string* error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return fail(error, fmt::format("Cannot write '{}': {}", show(path), reason()));
    bool ok = writeAll(fd, data.data(), data.size());
    std::string why = ok ? "" : reason();
    ::close(fd);
    return ok ? true : fail(error, fmt::format("Cannot write '{}': {}", show(path), why));
}

bool copy(const Path& from, const Path& to, bool overwrite, std::string* error) {
    std::error_code ec;
    // Compares the files themselves, so another spelling of the path, a symbolic link or a hard
    // link to the source is caught.
    if (fs::exists(to, ec) && fs::equivalent(from, to, ec))
        return fail(error, fmt::format("Cannot copy '{}' onto itself", show(from)));
    // symlink_status() looks at the link itself, so a dangling link also counts as an existing
    // file.
    if (!overwrite && fs::exists(fs::symlink_status(to, ec)))
        return fail(error, fmt::format("Cannot copy to '{}': the file exists", show(to)));
    int in = openForReading(from, error, "copy");
    if (in < 0) return false;
    // A new target gets default permissions and an existing one keeps its own; the source's are
    // not carried over.
    bool ok = atomicReplace(
        to,
        [&](int out, std::string& why) {
            char chunk[65536];
            for (;;) {
                ssize_t n = ::read(in, chunk, sizeof chunk);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    why = fmt::format("reading '{}': {}", show(from), reason());
                    return false;
                }
                if (n == 0) return true;
                if (!writeAll(out, chunk, size_t(n))) {
                    why = reason();
                    return false;
                }
            }
        },
        error);
    ::close(in);
    return ok;
}

bool exists(const Path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool isFile(const Path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool isFolder(const Path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::optional<uint64_t> size(const Path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    auto n = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return uint64_t(n);
}

std::optional<std::chrono::system_clock::time_point> modifiedTime(const Path& path) {
    std::error_code ec;
    auto t = fs::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(t));
}

std::optional<std::vector<FolderEntry>> listFolder(const Path& folder, bool includeHidden, std::string* error) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        fail(error, fmt::format("Cannot list '{}': {}", show(folder), ec.message()));
        return std::nullopt;
    }
    std::vector<FolderEntry> out;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::string name = it->path().filename().string();
        if (!includeHidden && !name.empty() && name[0] == '.') continue;
        FolderEntry e;
        e.name = std::move(name);
        std::error_code ec2;
        e.folder = it->is_directory(ec2);
        if (!e.folder && it->is_regular_file(ec2)) e.size = uint64_t(it->file_size(ec2));
        out.push_back(std::move(e));
    }
    auto lower = [](const std::string& s) {
        std::string l = s;
        for (char& c : l)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return l;
    };
    // Folders come first, then names without regard to ASCII case; the exact name settles ties, so
    // A.txt stands before a.txt whatever order the file system gave.
    std::sort(out.begin(), out.end(), [&](const FolderEntry& a, const FolderEntry& b) {
        if (a.folder != b.folder) return a.folder;
        std::string la = lower(a.name), lb = lower(b.name);
        return la != lb ? la < lb : a.name < b.name;
    });
    return out;
}

bool createFolders(const Path& folder, std::string* error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::error_code ec2;
    // Success is judged by the folder being there, so one that already existed is fine.
    if (fs::is_directory(folder, ec2)) return true;
    return fail(error, fmt::format("Cannot create the folder '{}': {}", show(folder),
                                   ec ? ec.message() : "a file is in the way"));
}

// A path that does not exist counts as removed; a folder is removed only when empty.
bool remove(const Path& path, std::string* error) {
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) return fail(error, fmt::format("Cannot remove '{}': {}", show(path), ec.message()));
    return true;
}

bool rename(const Path& from, const Path& to, std::string* error) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) return fail(error, fmt::format("Cannot rename '{}' to '{}': {}", show(from), show(to), ec.message()));
    syncFolder(to.parent_path().empty() ? Path(".") : to.parent_path());
    return true;
}

// Flushing a folder saves its entries, that is, names created or renamed in it; flushing a file
// does not guarantee that.
bool syncFolder(const Path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

Path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return Path(home);
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // found is null when the user has no entry, even though the call returns 0. The returned Path
    // copies the text out of buffer.
    if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return Path(found->pw_dir);
    return Path(".");
}

Path dataFolder() {
    // The base directory rules ignore relative values.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return Path(xdg) / "vorlo";
    return homeFolder() / ".local" / "share" / "vorlo";
}

Path programFile() {
    std::error_code ec;
    // On Linux this link names the running program; an empty path means it could not be read.
    Path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? Path() : self;
}

// Creating an entry in a folder needs both write and search permission.
bool folderWritable(const Path& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

}  // namespace engine::files
