// The presence client against a fake chat client on a Unix socket in a temporary
// folder: the handshake and READY, activities, pings, reconnection, and servers that
// misbehave. Time is the test's own: each frame advances it by 10 ms.
#include "fake_chat_server.h"
#include "online/DiscordIpcClient.h"
#include "platform/log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Behaviour = FakeChatServer::Behaviour;
using State = DiscordIpcClient::State;

// The state doubles as the image text, so a changed argument changes two fields, while two calls
// with the default argument give equal activities; the check for repeated activities relies on
// that.
DiscordActivity someActivity(const std::string& state = "First Light") {
    DiscordActivity a;
    a.details = "Orbiting";
    a.state = state;
    a.largeImageKey = "planets_icon_stars";
    a.largeImageText = state;
    return a;
}

class IpcClientTest : public ::testing::Test {
protected:
    void SetUp() override { engine::log::setQuiet(true); }

    // The search for a socket is confined to `env`, so with a folder of the test's own the client
    // cannot end up at a real chat client on the same machine.
    std::unique_ptr<DiscordIpcClient> makeClient(const IpcEnvironment& env, DiscordIpcOptions o = {}) {
        return std::make_unique<DiscordIpcClient>(std::make_unique<UnixIpcTransport>(env), 4242, o);
    }
    // Two clocks run here: each step moves the client's time by 10 ms, but `seconds` limits real
    // time. With a sleep of at least 1 ms after each step, 10 real seconds cover at most about 100
    // s of the client's time, enough for the waits between attempts.
    bool pump(DiscordIpcClient& c, const std::function<bool()>& done, double seconds = 10) {
        return PumpUntil([&] { c.poll(now += 0.01); }, done, seconds);
    }
    /// Frames for `seconds` of the test's time.
    void frames(DiscordIpcClient& c, double seconds) {
        // No real sleep here: 0.2 s is about 20 polls in a row, so the server's thread may have
        // had little time to run when this returns. To wait for something the server does, use
        // pump().
        for (double end = now + seconds; now < end;) c.poll(now += 0.01);
    }

    // As a fixture member it outlives the server and client, which are locals of the test body, so
    // the server can still remove its socket file.
    TempFolder folder;
    // Never set back within a test, so a second client made in the same test starts at a time
    // other than zero.
    double now = 0;
};

TEST_F(IpcClientTest, HandshakeThenReadyThenTheActivity) {
    FakeChatServer server(folder.path);
    auto client = makeClient(server.environment());
    client->setClientId("1234");
    client->setActivity(someActivity());
    // The server records on its own thread, so the wait is for its record and not for the client's
    // state, which may change earlier.
    ASSERT_TRUE(pump(*client, [&] { return !server.activities().empty(); }));
    EXPECT_EQ(client->state(), State::Ready);
    // The server stores the id as dumped JSON, quotes included; that also shows it was sent as a
    // string and not as a number.
    EXPECT_EQ(server.handshakes(), std::vector<std::string>{"\"1234\""}) << "one handshake with the client id";
    auto activity = nlohmann::json::parse(server.activities().front());
    EXPECT_EQ(activity["details"], "Orbiting");
    EXPECT_EQ(activity["state"], "First Light");
    EXPECT_EQ(activity["assets"]["large_image"], "planets_icon_stars");
    EXPECT_EQ(activity["assets"]["large_text"], "First Light");

    // The same activity again sends nothing; a new one replaces it.
    client->setActivity(someActivity());
    frames(*client, 0.2);
    EXPECT_EQ(server.activities().size(), 1u);
    client->setActivity(someActivity("Level Two"));
    ASSERT_TRUE(pump(*client, [&] { return server.activities().size() == 2; }));
    EXPECT_EQ(nlohmann::json::parse(server.activities().back())["state"], "Level Two");
    EXPECT_EQ(server.otherFrames(), 0);
}

TEST_F(IpcClientTest, NothingButTheHandshakeIsSentBeforeReady) {
    FakeChatServer server(folder.path, Behaviour::Silent);
    auto client = makeClient(server.environment());
    client->setClientId("1234");
    client->setActivity(someActivity());
    ASSERT_TRUE(pump(*client, [&] { return !server.handshakes().empty(); }));
    // This must stay shorter than the default ready timeout, or the client would give up on the
    // connection and leave AwaitingReady.
    frames(*client, 2);
    EXPECT_EQ(client->state(), State::AwaitingReady);
    EXPECT_TRUE(server.activities().empty()) << "the activity waits for READY";
    EXPECT_EQ(server.otherFrames(), 0);
}

TEST_F(IpcClientTest, EmptyFieldsAreLeftOut) {
    FakeChatServer server(folder.path);
    auto client = makeClient(server.environment());
    client->setClientId("1");
    DiscordActivity menu;
    // The state and the image text stay empty. They must be missing from the JSON, not sent as
    // empty strings.
    menu.details = "Level Select";
    menu.largeImageKey = "planets_icon_stars";
    client->setActivity(menu);
    ASSERT_TRUE(pump(*client, [&] { return !server.activities().empty(); }));
    auto activity = nlohmann::json::parse(server.activities().front());
    EXPECT_FALSE(activity.contains("state"));
    EXPECT_FALSE(activity["assets"].contains("large_text"));
    EXPECT_EQ(activity["details"], "Level Select");
}

TEST_F(IpcClientTest, APingIsAnsweredWithAPongOfTheSamePayload) {
    FakeChatServer server(folder.path);
    auto client = makeClient(server.environment());
    client->setClientId("1");
    // The ping needs an open connection: the server throws away queued frames when it has no
    // client.
    ASSERT_TRUE(pump(*client, [&] { return client->state() == State::Ready; }));
    server.ping(R"({"nonce":"abc"})");
    ASSERT_TRUE(pump(*client, [&] { return !server.pongs().empty(); }));
    EXPECT_EQ(server.pongs(), std::vector<std::string>{R"({"nonce":"abc"})"});
    EXPECT_EQ(client->state(), State::Ready);
}

TEST_F(IpcClientTest, ReconnectsWithBackOffWhenTheChatClientRestarts) {
    FakeChatServer server(folder.path);
    auto client = makeClient(server.environment());
    client->setClientId("1");
    client->setActivity(someActivity());
    ASSERT_TRUE(pump(*client, [&] { return server.activities().size() == 1; }));

    server.stop();
    ASSERT_TRUE(pump(*client, [&] { return client->state() == State::Waiting; }));
    // Nobody listens: every attempt fails and the wait doubles.
    frames(*client, 1.05 + 2.05);
    EXPECT_EQ(client->state(), State::Waiting);
    // backoff() tells the next wait, not the one under way. After the loss 1 s is waited and it
    // reads 2; the failure at 1 s starts a wait of 2 s and it reads 4; the failure at about 3 s
    // starts a wait of 4 s and it reads 8.
    EXPECT_DOUBLE_EQ(client->backoff(), 8) << "1 s, 2 s and 4 s waited or under way";

    server.start();
    // The 4 s wait is still running, so this takes some 400 frames before the next attempt.
    ASSERT_TRUE(pump(*client, [&] { return server.activities().size() == 2; }));
    EXPECT_EQ(server.connections(), 2);
    EXPECT_EQ(server.handshakes().size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(server.activities().back())["state"], "First Light")
        << "the new connection gets the activity again";
    EXPECT_DOUBLE_EQ(client->backoff(), 1) << "a READY resets the back-off";
}

TEST_F(IpcClientTest, TheBackOffStopsGrowingAtSixtySeconds) {
    TempFolder empty;
    IpcEnvironment env;
    // Naming a folder matters: with an empty environment the search falls back to /tmp, where a
    // real socket may exist.
    env.xdgRuntimeDir = empty.path.string();
    auto client = makeClient(env);
    client->setClientId("1");
    engine::log::Capture log;
    // Each round outlasts the wait under way, with two frames to spare. Doubling from 1 reaches 32
    // after five steps and the limit on the sixth, so twelve rounds also show that it stays there.
    for (int i = 0; i < 12; ++i) frames(*client, client->backoff() + 0.02);
    EXPECT_DOUBLE_EQ(client->backoff(), 60);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 0) << "no chat client running is not a fault";
    EXPECT_EQ(log.count(engine::LogLevel::Info, "no chat client is running"), 1) << "said once";
}

TEST_F(IpcClientTest, AnEmptyClientIdSwitchesOffAndCloses) {
    FakeChatServer server(folder.path);
    auto client = makeClient(server.environment());
    client->setClientId("");
    frames(*client, 1);
    EXPECT_EQ(client->state(), State::Off);
    EXPECT_EQ(server.connections(), 0) << "no connection without an id";

    client->setClientId("1");
    ASSERT_TRUE(pump(*client, [&] { return client->state() == State::Ready; }));
    client->setClientId("");
    // Checked without a poll in between: the call itself must switch the client off.
    EXPECT_EQ(client->state(), State::Off);
    // Longer than the first back-off of 1 s, so a retry still scheduled would show up as a second
    // connection.
    frames(*client, 2);
    EXPECT_EQ(server.connections(), 1) << "no attempt while off";
}

// Each misbehaving server costs one warning and a connection closed; the client then
// waits to try again. A close frame is an orderly end (a line, not a warning).
TEST_F(IpcClientTest, AHostileServerIsDroppedWithOneWarning) {
    struct Case {
        Behaviour behaviour;
        const char* says;
        int warnings;
    } cases[] = {
        {Behaviour::HugeLength, "larger than 64 KiB", 1},
        {Behaviour::GarbageJson, "not JSON", 1},
        {Behaviour::ClosesMidFrame, "middle of a frame", 1},
        {Behaviour::ErrorEvent, "reported an error", 1},
        {Behaviour::NeverReads, "did not answer", 1},
        {Behaviour::CloseFrame, "ended the connection", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        TempFolder dir;
        FakeChatServer server(dir.path, c.behaviour);
        DiscordIpcOptions o;
        // For the server that never reads, this timeout is what ends the connection; 1 s is about
        // 100 frames.
        o.readyTimeout = 1;
        auto client = makeClient(server.environment(), o);
        engine::log::Capture log;
        client->setClientId("1");
        client->setActivity(someActivity());
        ASSERT_TRUE(pump(*client, [&] { return server.connections() == 1 && client->state() == State::Waiting; }));
        EXPECT_EQ(log.count(engine::LogLevel::Warning, "Chat presence"), c.warnings);
        // Both levels are added up so that a close frame, logged as information, passes the same
        // check as the faults.
        EXPECT_EQ(log.count(engine::LogLevel::Info, "Chat presence") + log.count(engine::LogLevel::Warning, "Chat presence"), 1)
            << "one line for the end of the connection";
        EXPECT_EQ(log.count(engine::LogLevel::Warning, c.says) + log.count(engine::LogLevel::Info, c.says), 1);
        EXPECT_TRUE(server.activities().empty());
        // Both texts really come from the servers: the first is the message in the close frame,
        // the second is the announced length ff ff ff 7f read as a little-endian number.
        for (auto& m : log.messages()) {
            EXPECT_EQ(m.second.find("Invalid Client ID"), std::string::npos) << "nothing the server says is logged";
            EXPECT_EQ(m.second.find("2147483647"), std::string::npos) << "not even the length it announced";
        }
        server.stop();
    }
}

}  // namespace
