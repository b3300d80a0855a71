/*
 * Keeps a connection to the chat client going in small steps, driven by poll. The state goes from
 * Waiting to AwaitingReady once the transport opens and the handshake is queued, then to Ready
 * when the client answers; an empty identifier means Off. The setters send nothing themselves:
 * poll reads, queues the latest activity and flushes. Failures go through drop, which returns to
 * Waiting with a growing delay, so callers check for that state after each step that may have
 * dropped the connection.
 */
#include "online/DiscordIpcClient.h"

#include "platform/log.h"

#include <algorithm>

namespace {
constexpr const char* kLogPrefix = "Chat presence: ";
}

DiscordIpcClient::DiscordIpcClient(std::unique_ptr<IpcTransport> transport, long pid, DiscordIpcOptions options)
    : transport_(std::move(transport)), pid_(pid), options_(options), backoff_(options.backoffStart) {}

DiscordIpcClient::~DiscordIpcClient() {
    if (transport_) transport_->close();
}

void DiscordIpcClient::setClientId(const std::string& clientId) {
    // DiscordController calls this every update, so an unchanged identifier must leave the
    // connection alone.
    if (clientId == clientId_) return;
    clientId_ = clientId;
    if (state_ != State::Off) {
        transport_->close();
        if (state_ == State::Ready || state_ == State::AwaitingReady) engine::log::info(std::string(kLogPrefix) + "switched off");
    }
    reader_.reset();
    output_.clear();
    written_ = 0;
    backoff_ = options_.backoffStart;
    reportedMissing_ = false;
    // Zero lets the next poll try at once instead of sitting out the old delay. The activity is
    // kept and goes out again once the new connection is ready.
    nextAttempt_ = 0;
    state_ = clientId_.empty() ? State::Off : State::Waiting;
}

// Only the newest activity is held: a later one replaces one not yet sent, and an equal one is not
// sent again.
void DiscordIpcClient::setActivity(const DiscordActivity& activity) {
    if (activity_ && *activity_ == activity) return;
    activity_ = activity;
    unsent_ = true;
}

// The times passed in must come from one clock that does not run backwards, since the retry and
// timeout checks compare them between calls.
void DiscordIpcClient::poll(double now) {
    if (state_ == State::Off) return;
    if (state_ == State::Waiting) {
        if (now < nextAttempt_) return;
        startConnection(now);
        if (state_ == State::Waiting) return;
    }
    readFrames(now);
    if (state_ == State::Waiting) return;
    // A new activity waits until all earlier output is written. Three changes during a stalled
    // write therefore become one frame with the last of them.
    if (state_ == State::Ready && unsent_ && activity_ && written_ == output_.size()) {
        queue(IpcOpcode::Frame, EncodeSetActivity(*activity_, pid_, std::to_string(++nonce_)));
        unsent_ = false;
        ++activitiesSent_;
    }
    flush(now);
    if (state_ == State::Waiting) return;
    if (state_ == State::AwaitingReady && now - connectedAt_ > options_.readyTimeout)
        drop(now, true, "the chat client did not answer the handshake");
}

void DiscordIpcClient::startConnection(double now) {
    switch (transport_->open()) {
        case IpcTransport::Open::Connected: break;
        case IpcTransport::Open::NotFound:
            // The usual case when no chat client runs: said once, then quiet.
            if (!reportedMissing_) engine::log::info(std::string(kLogPrefix) + "no chat client is running");
            reportedMissing_ = true;
            drop(now, false, "");
            return;
        case IpcTransport::Open::Failed:
            drop(now, true, "cannot connect to the chat client");
            return;
    }
    // Having found a client, the next time none is running is worth logging again.
    reportedMissing_ = false;
    reader_.reset();
    output_.clear();
    written_ = 0;
    // The stall timer starts afresh here, so time spent disconnected does not count against the
    // new connection.
    connectedAt_ = lastWriteProgress_ = now;
    state_ = State::AwaitingReady;
    queue(IpcOpcode::Handshake, EncodeHandshake(clientId_));
}

void DiscordIpcClient::drop(double now, bool warn, const std::string& why) {
    transport_->close();
    if (!why.empty()) {
        const std::string line = std::string(kLogPrefix) + why + "; trying again in " +
                                 std::to_string(int(backoff_)) + " s";
        if (warn) engine::log::warning(line);
        else engine::log::info(line);
    }
    reader_.reset();
    output_.clear();
    written_ = 0;
    state_ = State::Waiting;
    // The current delay is used first and doubled afterwards, so the log line names the real wait.
    // With a start of 5 and a maximum of 30, the waits would be 5, 10, 20, 30.
    nextAttempt_ = now + backoff_;
    backoff_ = std::min(backoff_ * 2, options_.backoffMax);
}

void DiscordIpcClient::readFrames(double now) {
    char chunk[4096];
    size_t total = 0;
    // Limits the work of one poll. The check comes before each read, so the last chunk can pass
    // the limit by up to 4095 bytes.
    while (total < options_.maxReadPerPoll) {
        IpcIo r = transport_->read(chunk, sizeof chunk);
        if (r.status == IpcIo::Status::WouldBlock) break;
        if (r.status == IpcIo::Status::Closed) {
            // Leftover bytes in the reader mean a frame was cut off, which is a warning; a close
            // between frames is only information.
            if (reader_.pending() > 0) drop(now, true, "the chat client closed the connection in the middle of a frame");
            else drop(now, false, "the chat client closed the connection");
            return;
        }
        total += r.bytes;
        reader_.feed(chunk, r.bytes);
        IpcFrame frame;
        std::string error;
        // One chunk may hold several frames or just part of one, so frames are taken out until the
        // reader needs more bytes.
        for (;;) {
            IpcFrameReader::Status s = reader_.next(frame, error);
            if (s == IpcFrameReader::Status::NeedMore) break;
            if (s == IpcFrameReader::Status::Error) {
                drop(now, true, "dropped the connection: " + error);
                return;
            }
            handle(frame, now);
            // Handling the frame may have dropped the connection and reset the reader, so reading
            // on would use a closed transport.
            if (state_ == State::Waiting) return;
        }
    }
}

void DiscordIpcClient::handle(const IpcFrame& frame, double now) {
    switch (InterpretIpcFrame(frame).kind) {
        case IpcMessage::Kind::Malformed: drop(now, true, "dropped the connection: a frame that is not JSON"); return;
        case IpcMessage::Kind::Close: drop(now, false, "the chat client ended the connection"); return;
        case IpcMessage::Kind::Error: drop(now, true, "the chat client reported an error"); return;
        case IpcMessage::Kind::Ping: queue(IpcOpcode::Pong, frame.payload); return;
        case IpcMessage::Kind::Ready:
            if (state_ == State::AwaitingReady) {
                // Who is logged in is not logged: these logs go into bug reports.
                engine::log::info(std::string(kLogPrefix) + "connected to the chat client");
                state_ = State::Ready;
                unsent_ = true;  // a new connection starts without our activity
                // The delay is reset only here, not when the transport opens, so a client that
                // accepts but never answers is retried ever more slowly.
                backoff_ = options_.backoffStart;
            }
            return;
        case IpcMessage::Kind::Other: return;
    }
}

void DiscordIpcClient::queue(IpcOpcode op, const std::string& payload) {
    // Sent bytes are discarded only when nothing is left to send; otherwise written_ must stay a
    // valid offset into the buffer.
    if (written_ > 0 && written_ == output_.size()) {
        output_.clear();
        written_ = 0;
    }
    output_ += EncodeIpcFrame(op, payload);
}

void DiscordIpcClient::flush(double now) {
    if (written_ == output_.size()) {
        // Having nothing to send counts as progress, so an idle connection never looks stalled.
        lastWriteProgress_ = now;
        return;
    }
    while (written_ < output_.size()) {
        IpcIo w = transport_->write(output_.data() + written_, output_.size() - written_);
        if (w.status == IpcIo::Status::Closed) {
            drop(now, true, "the chat client closed the connection");
            return;
        }
        if (w.status == IpcIo::Status::WouldBlock || w.bytes == 0) break;
        // Writes may be partial: if 100 of 300 bytes are taken, the next attempt starts at offset
        // 100.
        written_ += w.bytes;
        lastWriteProgress_ = now;
    }
    if (written_ == output_.size()) {
        output_.clear();
        written_ = 0;
        return;
    }
    // Two signs of a client that no longer reads: too many unsent bytes, or no byte accepted for
    // longer than the stall timeout.
    if (output_.size() - written_ > options_.maxOutput || now - lastWriteProgress_ > options_.stallTimeout)
        drop(now, true, "the chat client stopped reading");
}
