// The byte pipe to the chat client: finding its socket and a non-blocking Unix
// socket connection to it. The presence client talks to an IpcTransport, so tests
// and the fuzz target can put bytes of their own in its place.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// Where the chat client's socket may be: the environment variables that name folders.
struct IpcEnvironment {
    std::optional<std::string> xdgRuntimeDir, tmpDir, tmp, temp;

    /// The variables of this process.
    static IpcEnvironment FromProcess();
};

/// Candidate socket paths in search order: "discord-ipc-0" … "discord-ipc-9" in the
/// first folder the environment names (XDG_RUNTIME_DIR, TMPDIR, TMP, TEMP, else
/// /tmp), then in its Flatpak ("app/com.discordapp.Discord") and Snap
/// ("snap.discord") subfolders. Folders that are not absolute paths are skipped.
std::vector<std::string> IpcSocketCandidates(const IpcEnvironment& env);

/// The first candidate that is a socket owned by this user (a socket of another user
/// in a shared temporary folder is never used); empty when there is none.
std::string FindIpcSocket(const IpcEnvironment& env);

/// Result of one non-blocking read or write.
struct IpcIo {
    enum class Status { Ok, WouldBlock, Closed };
    Status status = Status::Ok;
    size_t bytes = 0;
};

class IpcTransport {
public:
    enum class Open { Connected, NotFound, Failed };
    virtual ~IpcTransport() = default;
    /// Connects without blocking. NotFound: no chat client is listening.
    virtual Open open() = 0;
    virtual IpcIo write(const char* data, size_t size) = 0;
    virtual IpcIo read(char* data, size_t size) = 0;
    virtual void close() = 0;
};

/// A Unix stream socket to the socket found in the environment, never blocking.
class UnixIpcTransport : public IpcTransport {
public:
    /// `env` is read at each open (null: the process's environment).
    explicit UnixIpcTransport(std::optional<IpcEnvironment> env = std::nullopt);
    ~UnixIpcTransport() override;
    UnixIpcTransport(const UnixIpcTransport&) = delete;
    UnixIpcTransport& operator=(const UnixIpcTransport&) = delete;

    Open open() override;
    IpcIo write(const char* data, size_t size) override;
    IpcIo read(char* data, size_t size) override;
    void close() override;

private:
    std::optional<IpcEnvironment> env_;
    int fd_ = -1;
};
