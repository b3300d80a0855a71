// What the chat presence costs a frame when the chat client never reads: the client
// connected over a real Unix socket to a peer that accepts, says READY and then
// neither reads nor answers. Each frame polls the socket and, in the worst case, has
// a new activity to send, until the socket's buffer is full and the writes are
// refused. The "stalled" counter says whether the buffer did fill up.
#include "online/DiscordIpcClient.h"
#include "online/IpcFrame.h"
#include "platform/log.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

double steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Accepts one connection, sends READY, then never reads again.
class DeafServer {
public:
    DeafServer() {
        std::string p = (fs::temp_directory_path() / "vorlo-bench-XXXXXX").string();
        folder = ::mkdtemp(p.data());
        listen_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", (folder / "discord-ipc-0").c_str());
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 1) != 0) std::abort();
        thread_ = std::thread([this] {
            int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) return;
            std::string ready = EncodeIpcFrame(IpcOpcode::Frame, R"({"cmd":"DISPATCH","evt":"READY","data":{}})");
            (void)!::send(fd, ready.data(), ready.size(), MSG_NOSIGNAL);
            while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ::close(fd);
        });
    }
    ~DeafServer() {
        stop_ = true;
        ::shutdown(listen_, SHUT_RDWR);
        ::close(listen_);
        thread_.join();
        fs::remove_all(folder);
    }
    IpcEnvironment environment() const {
        IpcEnvironment e;
        e.xdgRuntimeDir = folder.string();
        return e;
    }
    fs::path folder;

private:
    int listen_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void BM_PresencePollPeerNeverReads(benchmark::State& state) {
    engine::log::setQuiet(true);
    const bool newActivityEachFrame = state.range(0) != 0;
    DeafServer server;
    DiscordIpcOptions options;
    options.stallTimeout = 1e9;  // measure the stuck connection, not its drop
    DiscordIpcClient client(std::make_unique<UnixIpcTransport>(server.environment()), 1, options);
    client.setClientId("1234");
    DiscordActivity a;
    a.details = "Orbiting";
    a.largeImageKey = "planets_icon_stars";
    a.state = "First Light";
    client.setActivity(a);
    for (int i = 0; i < 2000 && client.state() != DiscordIpcClient::State::Ready; ++i) {
        client.poll(steadyNow());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (client.state() != DiscordIpcClient::State::Ready) {
        state.SkipWithError("the peer never said READY");
        return;
    }
    long frame = 0;
    for (auto _ : state) {
        if (newActivityEachFrame) {
            a.state = "First Light " + std::to_string(++frame);
            client.setActivity(a);
        }
        client.poll(steadyNow());
    }
    state.counters["sent"] = double(client.activitiesSent());
    state.counters["stalled"] = client.activitiesSent() < frame ? 1 : 0;
    state.counters["connected"] = client.state() == DiscordIpcClient::State::Ready ? 1 : 0;
}
BENCHMARK(BM_PresencePollPeerNeverReads)->Arg(0)->Arg(1)->ArgName("newActivityEachFrame");

// No chat client running: the client waits out its back-off.
void BM_PresencePollNoChatClient(benchmark::State& state) {
    engine::log::setQuiet(true);
    IpcEnvironment env;
    env.xdgRuntimeDir = "/nonexistent-vorlo-bench";
    DiscordIpcClient client(std::make_unique<UnixIpcTransport>(env), 1);
    client.setClientId("1234");
    for (auto _ : state) client.poll(steadyNow());
}
BENCHMARK(BM_PresencePollNoChatClient);

}  // namespace
