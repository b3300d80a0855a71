// A client of the chat client's local IPC protocol that publishes the activity.
//
// poll() is called once per frame and never waits: the socket is non-blocking,
// partial reads and writes are buffered, and the work per call is bounded. The
// connection goes: handshake {"v":1,"client_id":ID} → the READY event → activities.
// Only the latest activity is kept; it is sent once READY has come and the previous
// command has left the buffer. A ping is answered with a pong.
//
// Everything the chat client sends is untrusted. A frame over 64 KiB, an unknown
// opcode, JSON that does not parse, a connection cut mid-frame, no READY within
// readyTimeout or bytes that nobody reads for stallTimeout drop the connection with
// one warning; a close frame or an ERROR event end it with one line. Nothing the
// chat client sends (user names, messages) is logged. After any end the client
// tries again after a back-off: 1 s, doubling to 60 s, back to 1 s after a READY.
#pragma once

#include "online/DiscordPresence.h"
#include "online/IpcFrame.h"
#include "online/IpcSocket.h"

#include <memory>
#include <optional>
#include <string>

struct DiscordIpcOptions {
    double backoffStart = 1, backoffMax = 60;
    double readyTimeout = 10;  ///< seconds from connecting to READY
    double stallTimeout = 10;  ///< seconds that written bytes may wait unread
    size_t maxOutput = 64 * 1024;   ///< bytes waiting to be written before the peer counts as stuck
    size_t maxReadPerPoll = 256 * 1024;
};

class DiscordIpcClient {
public:
    enum class State { Off, Waiting, AwaitingReady, Ready };

    DiscordIpcClient(std::unique_ptr<IpcTransport> transport, long pid, DiscordIpcOptions options = {});
    ~DiscordIpcClient();
    DiscordIpcClient(const DiscordIpcClient&) = delete;
    DiscordIpcClient& operator=(const DiscordIpcClient&) = delete;

    /// Connects with `clientId` (from the next poll on); an empty id switches off and
    /// closes the connection. A new id starts a new connection.
    void setClientId(const std::string& clientId);
    /// Keeps `activity` to publish (replacing one not yet sent); it is sent again on
    /// every new connection.
    void setActivity(const DiscordActivity& activity);
    /// One frame's work at time `now` (seconds of a steady clock).
    void poll(double now);

    State state() const { return state_; }
    /// Seconds between the last drop and the next attempt.
    double backoff() const { return backoff_; }
    /// Activities written to the socket so far (all connections).
    int activitiesSent() const { return activitiesSent_; }

private:
    void startConnection(double now);
    void drop(double now, bool warn, const std::string& why);
    void readFrames(double now);
    void handle(const IpcFrame& frame, double now);
    void queue(IpcOpcode op, const std::string& payload);
    void flush(double now);

    std::unique_ptr<IpcTransport> transport_;
    long pid_;
    DiscordIpcOptions options_;
    std::string clientId_;
    State state_ = State::Off;
    double nextAttempt_ = 0;
    double backoff_;
    double connectedAt_ = 0;
    double lastWriteProgress_ = 0;
    bool reportedMissing_ = false;
    IpcFrameReader reader_;
    std::string output_;
    size_t written_ = 0;  ///< bytes of output_ already on the socket
    std::optional<DiscordActivity> activity_;
    bool unsent_ = false;  ///< activity_ has not been sent on this connection
    unsigned long nonce_ = 0;
    int activitiesSent_ = 0;
};
