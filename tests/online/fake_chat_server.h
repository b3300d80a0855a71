// A stand-in for the chat client: a Unix socket "discord-ipc-0" in a temporary
// folder that tests point XDG_RUNTIME_DIR at, served by a thread. It answers the
// handshake with READY and records every frame, or behaves badly on purpose.
#pragma once

#include "online/IpcFrame.h"
#include "online/IpcSocket.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeChatServer {
public:
    enum class Behaviour {
        Friendly,       ///< READY after the handshake, a reply to every command
        Silent,         ///< reads and records, never answers
        NeverReads,     ///< accepts and then neither reads nor writes
        HugeLength,     ///< answers the handshake with a header announcing 2 GiB
        GarbageJson,    ///< answers the handshake with a frame that is not JSON
        ClosesMidFrame, ///< sends half a frame and hangs up
        CloseFrame,     ///< answers the handshake with a close frame
        ErrorEvent,     ///< answers the handshake with an ERROR event
    };

    FakeChatServer(std::filesystem::path folder, Behaviour behaviour = Behaviour::Friendly);
    ~FakeChatServer();
    FakeChatServer(const FakeChatServer&) = delete;
    FakeChatServer& operator=(const FakeChatServer&) = delete;

    /// Closes every connection and removes the socket file (a chat client that quit).
    void stop();
    /// Listens again after stop().
    void start();

    /// Sends a ping with `payload` on the current connection.
    void ping(const std::string& payload);

    int connections() const { return connections_.load(); }
    /// Client ids of the handshakes received, in order.
    std::vector<std::string> handshakes() const;
    /// The "activity" objects of the SET_ACTIVITY commands received (JSON text).
    std::vector<std::string> activities() const;
    /// Payloads of the pongs received.
    std::vector<std::string> pongs() const;
    /// Frames received that were neither a handshake, SET_ACTIVITY nor a pong.
    int otherFrames() const { return other_.load(); }

    /// The environment that leads a client here (and nowhere else).
    IpcEnvironment environment() const;
    const std::filesystem::path& folder() const { return folder_; }

private:
    void serve();
    void onFrame(int fd, const IpcFrame& frame);
    void sendAll(int fd, const std::string& bytes);

    std::filesystem::path folder_;
    Behaviour behaviour_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    int listenFd_ = -1;
    int wakeRead_ = -1, wakeWrite_ = -1;
    std::atomic<int> connections_{0};
    std::atomic<int> other_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> handshakes_, activities_, pongs_, outgoing_;
};

/// A temporary folder, removed with everything in it.
struct TempFolder {
    TempFolder();
    ~TempFolder();
    std::filesystem::path path;
};

/// Calls `step` (one frame) until `done` holds or `seconds` of real time passed.
bool PumpUntil(const std::function<void()>& step, const std::function<bool()>& done, double seconds = 10);
