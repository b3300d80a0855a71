// Frames of the chat IPC protocol: cut out of a stream that arrives in any pieces,
// refused when they cannot be valid, and what each asks of the client.
#include "online/DiscordPresence.h"
#include "online/IpcFrame.h"
#include "online/IpcSocket.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Status = IpcFrameReader::Status;

TEST(IpcFrame, HeaderIsLittleEndianOpcodeThenLength) {
    std::string f = EncodeIpcFrame(IpcOpcode::Ping, "{}");
    // The explicit size of 10 is needed because the text holds zero bytes, at which a plain C
    // string would end: four bytes of opcode 3, four of length 2, then the payload.
    EXPECT_EQ(f, std::string("\x03\0\0\0\x02\0\0\0{}", 10));
}

TEST(IpcFrame, FramesArriveWholeWhateverTheReadSizes) {
    // The three frames take 23, 10 and 310 bytes, 343 together. Pieces of 1 and 3 bytes split the
    // headers, 8 is exactly one header, and 4096 delivers the whole stream in one feed.
    std::string stream = EncodeIpcFrame(IpcOpcode::Frame, R"({"evt":"READY"})") + EncodeIpcFrame(IpcOpcode::Ping, "{}") +
                         EncodeIpcFrame(IpcOpcode::Frame, std::string(300, ' ') + "{}");
    for (size_t piece : {size_t(1), size_t(3), size_t(8), size_t(4096)}) {
        SCOPED_TRACE(piece);
        IpcFrameReader reader;
        std::vector<IpcFrame> got;
        IpcFrame f;
        std::string error;
        for (size_t at = 0; at < stream.size(); at += piece) {
            reader.feed(stream.data() + at, std::min(piece, stream.size() - at));
            // One feed can complete several frames and next() hands out one per call, so the
            // reader is drained until it asks for more. With pieces of 4096 bytes all three come
            // out of a single feed.
            Status s;
            while ((s = reader.next(f, error)) == Status::Frame) got.push_back(f);
            ASSERT_EQ(s, Status::NeedMore) << error;
        }
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0].payload, R"({"evt":"READY"})");
        EXPECT_EQ(got[1].opcode, IpcOpcode::Ping);
        EXPECT_EQ(got[2].payload.size(), 302u);
        // Nothing may be left over, or it would be taken for the start of the next header.
        EXPECT_EQ(reader.pending(), 0u);
    }
}

TEST(IpcFrame, LengthsAndOpcodesThatCannotBeValidAreRefusedFromTheHeader) {
    // No payload byte is ever fed, so a refusal must come from the eight header bytes alone,
    // before anything is stored for the announced length. Opcode 5 is refused although its length
    // is fine.
    struct Case {
        uint32_t opcode, length;
        Status expected;
    } cases[] = {
        {1, uint32_t(kMaxIpcPayload), Status::NeedMore},  // the largest accepted: waits for its bytes
        {1, uint32_t(kMaxIpcPayload) + 1, Status::Error},
        {1, 0xffffffffu, Status::Error},
        {5, 2, Status::Error},
        {0xffffffffu, 2, Status::Error},
    };
    for (const Case& c : cases) {
        std::string header;
        // Written out by hand, low byte first, so that the test does not depend on the encoder:
        // opcode 5 with length 2 gives 05 00 00 00 02 00 00 00.
        for (uint32_t v : {c.opcode, c.length})
            for (int i = 0; i < 4; ++i) header.push_back(char((v >> (8 * i)) & 0xff));
        IpcFrameReader reader;
        reader.feed(header.data(), header.size());
        IpcFrame f;
        std::string error;
        EXPECT_EQ(reader.next(f, error), c.expected) << c.opcode << " " << c.length;
        if (c.expected == Status::Error) {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(IpcFrame, WhatEachFrameAsks) {
    using Kind = IpcMessage::Kind;
    // Malformed means that the payload is not a JSON object, and this holds for a ping too. An
    // object whose "evt" is null, a number or an unknown name is merely Other, so new events do
    // not end the connection. The byte ff can never occur in UTF-8, so the parser refuses that
    // text.
    struct Case {
        IpcOpcode op;
        const char* payload;
        Kind kind;
    } cases[] = {
        {IpcOpcode::Frame, R"({"cmd":"DISPATCH","evt":"READY","data":{}})", Kind::Ready},
        {IpcOpcode::Frame, R"({"cmd":"SET_ACTIVITY","evt":"ERROR","data":{"code":4000}})", Kind::Error},
        {IpcOpcode::Frame, R"({"cmd":"SET_ACTIVITY","evt":null,"data":{}})", Kind::Other},
        {IpcOpcode::Frame, R"({"evt":"ACTIVITY_JOIN"})", Kind::Other},
        {IpcOpcode::Frame, R"({"evt":7})", Kind::Other},
        {IpcOpcode::Close, R"({"code":4000,"message":"Invalid Client ID"})", Kind::Close},
        {IpcOpcode::Ping, R"({})", Kind::Ping},
        {IpcOpcode::Pong, R"({})", Kind::Other},
        {IpcOpcode::Frame, R"({"evt":"READY")", Kind::Malformed},
        {IpcOpcode::Frame, R"([1,2])", Kind::Malformed},
        {IpcOpcode::Ping, "", Kind::Malformed},
        {IpcOpcode::Frame, "{\"evt\":\"\xff\"}", Kind::Malformed},
    };
    for (const Case& c : cases) {
        IpcFrame f{c.op, c.payload};
        EXPECT_EQ(InterpretIpcFrame(f).kind, c.kind) << c.payload;
    }
}

TEST(IpcCommands, SetActivityCarriesPidNonceAndClipsLongTexts) {
    DiscordActivity a;
    a.details = "Orbiting";
    // 127 bytes and then a three-byte character: the cut falls before it.
    a.state = std::string(127, 'a') + "\xe2\x98\x85" + "tail";
    // The state goes in with 134 bytes and comes out with 127. A cut inside the three-byte
    // character would leave invalid UTF-8, which this parse would refuse.
    auto j = nlohmann::json::parse(EncodeSetActivity(a, 77, "5"));
    EXPECT_EQ(j["cmd"], "SET_ACTIVITY");
    EXPECT_EQ(j["nonce"], "5");
    EXPECT_EQ(j["args"]["pid"], 77);
    EXPECT_EQ(j["args"]["activity"]["state"], std::string(127, 'a'));
    EXPECT_FALSE(j["args"]["activity"].contains("assets")) << "no assets without an image or its text";
    // Comparing whole objects also rules out extra keys, and it tells the number 1 from the text
    // "1".
    EXPECT_EQ(nlohmann::json::parse(EncodeHandshake("99")), (nlohmann::json{{"v", 1}, {"client_id", "99"}}));
}

// ------------------------------------------------------------------ finding the socket

TEST(IpcSocketSearch, TheFirstFolderNamedThenItsFlatpakAndSnapFolders) {
    IpcEnvironment env;
    env.tmpDir = "/var/tmp/x/";
    env.temp = "/ignored";
    auto c = IpcSocketCandidates(env);
    // Three folders with ten socket numbers each. The slash at the end of the folder must not be
    // doubled in the paths.
    ASSERT_EQ(c.size(), 30u);
    EXPECT_EQ(c[0], "/var/tmp/x/discord-ipc-0");
    EXPECT_EQ(c[9], "/var/tmp/x/discord-ipc-9");
    EXPECT_EQ(c[10], "/var/tmp/x/app/com.discordapp.Discord/discord-ipc-0");
    EXPECT_EQ(c[20], "/var/tmp/x/snap.discord/discord-ipc-0");

    env.xdgRuntimeDir = "/run/user/1000";
    // The runtime folder wins although tmpDir is still set, and /tmp serves when nothing is named.
    // A relative folder, below, gets no such fallback.
    EXPECT_EQ(IpcSocketCandidates(env)[0], "/run/user/1000/discord-ipc-0");
    EXPECT_EQ(IpcSocketCandidates(IpcEnvironment{})[0], "/tmp/discord-ipc-0");
    IpcEnvironment relative;
    relative.xdgRuntimeDir = "run/user";
    EXPECT_TRUE(IpcSocketCandidates(relative).empty()) << "a relative folder is not searched";
}

TEST(IpcSocketSearch, OnlyASocketOfThisUserIsUsed) {
    namespace fs = std::filesystem;
    // mkdtemp replaces the X's in place, so it needs a writable buffer and not a constant.
    std::string p = (fs::temp_directory_path() / "vorlo-ipc-XXXXXX").string();
    fs::path dir = ::mkdtemp(p.data());
    IpcEnvironment env;
    env.xdgRuntimeDir = dir.string();
    EXPECT_EQ(FindIpcSocket(env), "");

    // A plain file and a link are not sockets.
    { std::FILE* f = std::fopen((dir / "discord-ipc-0").c_str(), "w"); std::fclose(f); }
    fs::create_directories(dir / "app/com.discordapp.Discord");
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sock = (dir / "app/com.discordapp.Discord/discord-ipc-3").string();
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
    // bind() creates the socket file. There is no listen(), and the search must find the file all
    // the same.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The link leads to a genuine socket of this user and stands earlier in the search order. If
    // links were followed, its own path would be returned instead of `sock`.
    fs::create_symlink(sock, dir / "discord-ipc-1");
    EXPECT_EQ(FindIpcSocket(env), sock) << "the Flatpak folder's socket, not the file or the link";
    ::close(fd);
    // Closing a Unix socket leaves its file behind, so the folder is removed with its contents.
    fs::remove_all(dir);
}

}  // namespace
