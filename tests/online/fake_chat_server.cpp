/*
 * Runs a small chat server on a Unix socket for the tests, with a thread of its own that polls a
 * wake-up pipe, the listening socket and at most one client connection. Bytes read go through an
 * IpcFrameReader to onFrame(), which records them and sends the answer that the chosen behaviour
 * calls for. The test's thread reads copies of the records under a mutex and hands pings over
 * through a queue, so the serving thread is the one that writes to the connection. Records and
 * counters survive stop() and start(), which lets a test count across a restart.
 */
#include "fake_chat_server.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Must stay longer than 32 bytes: the server that closes in the middle of a frame sends just that
// much of it.
const char* kReady =
    R"({"cmd":"DISPATCH","data":{"v":1,"config":{},"user":{"id":"1","username":"someone","discriminator":"0"}},"evt":"READY","nonce":null})";

}  // namespace

TempFolder::TempFolder() {
    std::string p = (fs::temp_directory_path() / "vorlo-online-XXXXXX").string();
    path = ::mkdtemp(p.data());
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The overload with an error code does not throw, which matters in a destructor.
    fs::remove_all(path, ec);
}

// Real time is the limit because the other side is a real thread, and the short sleep gives it a
// chance to run. `done` is looked at once more after the limit, so a result that arrives during
// the last sleep still counts.
bool PumpUntil(const std::function<void()>& step, const std::function<bool()>& done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        step();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

FakeChatServer::FakeChatServer(fs::path folder, Behaviour behaviour) : folder_(std::move(folder)), behaviour_(behaviour) {
    // The socket listens before the constructor returns, so a client's first attempt can already
    // succeed.
    start();
}

FakeChatServer::~FakeChatServer() { stop(); }

IpcEnvironment FakeChatServer::environment() const {
    IpcEnvironment e;
    e.xdgRuntimeDir = folder_.string();
    return e;
}

void FakeChatServer::start() {
    if (running_) return;
    // A socket file left from before is removed first, since bind() fails on an existing path.
    const std::string path = (folder_ / "discord-ipc-0").string();
    ::unlink(path.c_str());
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 4) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return;
    }
    int pipeFds[2];
    // Non-blocking, so that serve() can read the pipe until it is empty without getting stuck.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    // Set before the thread starts, because serve() leaves its loop as soon as it reads false.
    running_ = true;
    thread_ = std::thread([this] { serve(); });
}

void FakeChatServer::stop() {
    if (!running_) return;
    // The order matters: clear the flag, wake the thread, join it, and close the descriptors last.
    // Closed earlier, their numbers could be reused while the thread still polls them. The byte
    // spares the wait for the poll's timeout.
    running_ = false;
    char c = 'x';
    (void)!::write(wakeWrite_, &c, 1);
    thread_.join();
    ::close(listenFd_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
    listenFd_ = wakeRead_ = wakeWrite_ = -1;
    ::unlink((folder_ / "discord-ipc-0").c_str());
}

void FakeChatServer::ping(const std::string& payload) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Queued before the wake-up byte is written, or the thread could wake, find nothing and
        // leave the ping until a later wake-up.
        outgoing_.push_back(EncodeIpcFrame(IpcOpcode::Ping, payload));
    }
    char c = 'p';
    (void)!::write(wakeWrite_, &c, 1);
}

std::vector<std::string> FakeChatServer::handshakes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return handshakes_;
}

std::vector<std::string> FakeChatServer::activities() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return activities_;
}

std::vector<std::string> FakeChatServer::pongs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pongs_;
}

void FakeChatServer::sendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send() may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that
        // hung up into an error instead of a SIGPIPE that would end the test program.
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += size_t(n);
    }
}

void FakeChatServer::onFrame(int fd, const IpcFrame& frame) {
    // Parsing without exceptions gives a discarded value for bad JSON. It is not an object, so
    // such a handshake is recorded as "?".
    nlohmann::json j = nlohmann::json::parse(frame.payload, nullptr, false);
    if (frame.opcode == IpcOpcode::Handshake) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            handshakes_.push_back(j.is_object() && j.contains("client_id") ? j["client_id"].dump() : "?");
        }
        switch (behaviour_) {
            case Behaviour::Friendly: sendAll(fd, EncodeIpcFrame(IpcOpcode::Frame, kReady)); break;
            // A header alone: opcode 1 and the length 0x7fffffff, with no payload behind it.
            case Behaviour::HugeLength: sendAll(fd, std::string("\x01\0\0\0\xff\xff\xff\x7f", 8)); break;
            case Behaviour::GarbageJson: sendAll(fd, EncodeIpcFrame(IpcOpcode::Frame, "{\"evt\":\"READY\",")); break;
            // 40 bytes are the 8 of the header and 32 of the payload, while the header still
            // announces the full length.
            case Behaviour::ClosesMidFrame: sendAll(fd, EncodeIpcFrame(IpcOpcode::Frame, kReady).substr(0, 40)); break;
            case Behaviour::CloseFrame:
                sendAll(fd, EncodeIpcFrame(IpcOpcode::Close, R"({"code":4000,"message":"Invalid Client ID"})"));
                break;
            case Behaviour::ErrorEvent:
                sendAll(fd, EncodeIpcFrame(IpcOpcode::Frame,
                                           R"({"cmd":"DISPATCH","data":{"code":4000,"message":"x"},"evt":"ERROR","nonce":null})"));
                break;
            case Behaviour::Silent:
            case Behaviour::NeverReads: break;
        }
        return;
    }
    if (frame.opcode == IpcOpcode::Pong) {
        std::lock_guard<std::mutex> lock(mutex_);
        pongs_.push_back(frame.payload);
        return;
    }
    if (frame.opcode == IpcOpcode::Frame && j.is_object() && j.value("cmd", "") == "SET_ACTIVITY") {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            activities_.push_back(j["args"]["activity"].dump());
        }
        // The reply repeats the activity and the nonce. Its null "evt" makes it neither a READY
        // nor an error to the client.
        nlohmann::json reply = {{"cmd", "SET_ACTIVITY"}, {"data", j["args"]["activity"]}, {"evt", nullptr},
                                {"nonce", j.value("nonce", "")}};
        sendAll(fd, EncodeIpcFrame(IpcOpcode::Frame, reply.dump()));
        return;
    }
    ++other_;
}

void FakeChatServer::serve() {
    int client = -1;
    IpcFrameReader reader;
    while (running_) {
        pollfd fds[3] = {{wakeRead_, POLLIN, 0}, {listenFd_, POLLIN, 0}, {client, POLLIN, 0}};
        // A server that never reads does not watch its connection at all.
        const nfds_t count = client >= 0 && behaviour_ != Behaviour::NeverReads ? 3 : 2;
        // The timeout bounds how long a cleared running_ can go unnoticed. An interrupted poll
        // just starts over.
        if (::poll(fds, count, 100) < 0) continue;
        if (fds[0].revents & POLLIN) {
            char buf[64];
            while (::read(wakeRead_, buf, sizeof buf) > 0) {
            }
            std::vector<std::string> out;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Swapped out under the lock and sent after it is released, so a slow send does
                // not hold up the test's thread. Without a client the frames are dropped.
                out.swap(outgoing_);
            }
            if (client >= 0)
                for (auto& bytes : out) sendAll(client, bytes);
        }
        // What the old connection still holds is read before a new one replaces it.
        const bool incoming = fds[1].revents & POLLIN;
        // A client that reconnects may have left frames on its old connection, so that one is read
        // to its end even when poll reported just the new one.
        if (count == 3 && ((fds[2].revents & (POLLIN | POLLHUP)) || incoming)) {
            char buf[4096];
            for (;;) {
                ssize_t n = ::recv(client, buf, sizeof buf, MSG_DONTWAIT);
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
                if (n <= 0) {
                    ::close(client);
                    client = -1;
                    break;
                }
                // The reader keeps an incomplete frame from one read to the next, so frames may be
                // split anywhere.
                reader.feed(buf, size_t(n));
                IpcFrame frame;
                std::string error;
                while (reader.next(frame, error) == IpcFrameReader::Status::Frame) onFrame(client, frame);
                // These two hang up once the bytes read are handled, so what onFrame() sent is the
                // last thing the client gets.
                if (behaviour_ == Behaviour::ClosesMidFrame || behaviour_ == Behaviour::CloseFrame) {
                    ::close(client);
                    client = -1;
                    break;
                }
            }
        }
        if (incoming) {
            int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                if (client >= 0) ::close(client);
                client = fd;
                // Half a frame from the old connection would otherwise be glued to the new
                // handshake.
                reader.reset();
                ++connections_;
            }
        }
    }
    if (client >= 0) ::close(client);
}
