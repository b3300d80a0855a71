/*
 * Finds a Unix socket that belongs to this user and moves bytes through it without waiting. open
 * walks the candidate paths, tests each file's owner, connects, tests the peer and keeps the first
 * descriptor that passes. read and write then use that descriptor and reduce errno to three
 * outcomes. A Closed result does not release the descriptor; close, the next open or the
 * destructor does.
 */
#include "online/IpcSocket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::optional<std::string> variable(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

bool ownedSocket(const std::string& path) {
    struct stat st {};
    // lstat: a link planted in a shared folder is not followed.
    if (::lstat(path.c_str(), &st) != 0) return false;
    return S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
}

// The process on the other end runs as this user (checked on the connection, so a
// socket swapped after the look at the file is caught too).
bool peerIsThisUser(int fd) {
#ifdef SO_PEERCRED
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::getuid();
#else
    (void)fd;
    return true;
#endif
}

}  // namespace

IpcEnvironment IpcEnvironment::FromProcess() {
    IpcEnvironment e;
    e.xdgRuntimeDir = variable("XDG_RUNTIME_DIR");
    e.tmpDir = variable("TMPDIR");
    e.tmp = variable("TMP");
    e.temp = variable("TEMP");
    return e;
}

std::vector<std::string> IpcSocketCandidates(const IpcEnvironment& env) {
    std::string base = "/tmp";
    for (const auto* v : {&env.xdgRuntimeDir, &env.tmpDir, &env.tmp, &env.temp})
        if (*v && !(*v)->empty()) {
            base = **v;
            break;
        }
    std::vector<std::string> out;
    // The first variable that is set decides alone: a relative value gives an empty list, not a
    // try at the next variable or /tmp.
    if (base.front() != '/') return out;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // An empty prefix gives "/discord-ipc-0" rather than "//discord-ipc-0"; a base of
    // "/run/user/1000/" has only lost its last slash above.
    if (base == "/") base.clear();
    for (const char* sub : {"", "/app/com.discordapp.Discord", "/snap.discord"})
        for (int i = 0; i < 10; ++i) out.push_back(base + sub + "/discord-ipc-" + std::to_string(i));
    return out;
}

std::string FindIpcSocket(const IpcEnvironment& env) {
    for (const std::string& path : IpcSocketCandidates(env))
        if (ownedSocket(path)) return path;
    return {};
}

UnixIpcTransport::UnixIpcTransport(std::optional<IpcEnvironment> env) : env_(std::move(env)) {}

UnixIpcTransport::~UnixIpcTransport() { close(); }

IpcTransport::Open UnixIpcTransport::open() {
    close();
    const IpcEnvironment env = env_ ? *env_ : IpcEnvironment::FromProcess();
    bool sawSocket = false;
    for (const std::string& path : IpcSocketCandidates(env)) {
        sockaddr_un addr{};
        // The path must leave room for its terminating zero, which the memcpy below copies too. A
        // longer path is skipped and does not count as a socket seen, so it alone leads to
        // NotFound.
        if (path.size() >= sizeof addr.sun_path || !ownedSocket(path)) continue;
        sawSocket = true;
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return Open::Failed;
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        // A local stream socket connects at once or not at all (a full backlog gives
        // EAGAIN); a socket file nobody listens on any more is skipped.
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 && peerIsThisUser(fd)) {
            fd_ = fd;
            return Open::Connected;
        }
        ::close(fd);
    }
    return sawSocket ? Open::Failed : Open::NotFound;
}

IpcIo UnixIpcTransport::write(const char* data, size_t size) {
    if (fd_ < 0) return {IpcIo::Status::Closed, 0};
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error; otherwise SIGPIPE would by
    // default end the process. The count sent may be smaller than size, and the caller must offer
    // the rest again.
    ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return {IpcIo::Status::Ok, size_t(n)};
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {IpcIo::Status::WouldBlock, 0};
    return {IpcIo::Status::Closed, 0};
}

IpcIo UnixIpcTransport::read(char* data, size_t size) {
    if (fd_ < 0) return {IpcIo::Status::Closed, 0};
    ssize_t n = ::recv(fd_, data, size, MSG_DONTWAIT);
    if (n > 0) return {IpcIo::Status::Ok, size_t(n)};
    // Zero means the peer ended the stream, so callers must not pass a size of 0, or an open
    // connection would look closed.
    if (n == 0) return {IpcIo::Status::Closed, 0};
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {IpcIo::Status::WouldBlock, 0};
    return {IpcIo::Status::Closed, 0};
}

void UnixIpcTransport::close() {
    if (fd_ >= 0) ::close(fd_);
    // Forgetting the number keeps a second close from hitting a descriptor the process has since
    // reused.
    fd_ = -1;
}
