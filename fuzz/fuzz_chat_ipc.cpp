// Everything the chat client sends is untrusted. The fuzzer plays the chat client:
// its bytes arrive at the presence client in pieces whose sizes the input chooses,
// over connections that it may end at any point. The client must never crash, never
// hold more than a frame's worth of input, and every frame it answers must be one
// it could have sent. Each read takes one control byte: 0xff hangs up, 0xfe has
// nothing yet, any other value n delivers up to 37n + 1 bytes.
// Seed corpus: tests/data/online/fuzz_corpus_chat_ipc.
#include "online/DiscordIpcClient.h"
#include "online/IpcFrame.h"
#include "platform/log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <memory>
#include <string>

namespace {

struct Script {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    std::vector<std::string> written;  ///< one stream per connection
};

class ScriptedTransport : public IpcTransport {
public:
    explicit ScriptedTransport(Script& s) : s_(s) {}
    Open open() override {
        if (s_.at >= s_.size) return Open::NotFound;
        open_ = true;
        s_.written.emplace_back();
        return Open::Connected;
    }
    IpcIo write(const char* data, size_t size) override {
        if (!open_) return {IpcIo::Status::Closed, 0};
        // Accept some of it, as a socket with a small buffer would.
        size_t n = size > 7 ? size / 2 + 1 : size;
        s_.written.back().append(data, n);
        return {IpcIo::Status::Ok, n};
    }
    IpcIo read(char* out, size_t size) override {
        if (!open_) return {IpcIo::Status::Closed, 0};
        if (s_.at >= s_.size) return {IpcIo::Status::Closed, 0};
        const uint8_t control = s_.data[s_.at++];
        if (control == 0xff) return {IpcIo::Status::Closed, 0};  // the peer hangs up
        if (control == 0xfe) return {IpcIo::Status::WouldBlock, 0};
        size_t n = std::min<size_t>({size_t(control) * 37 + 1, size, s_.size - s_.at});
        std::memcpy(out, s_.data + s_.at, n);
        s_.at += n;
        return {IpcIo::Status::Ok, n};
    }
    void close() override { open_ = false; }

private:
    Script& s_;
    bool open_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::log::setQuiet(true), true);
    (void)quiet;

    // The frame reader on its own, with the whole input as one stream.
    {
        IpcFrameReader reader;
        reader.feed(reinterpret_cast<const char*>(data), size);
        IpcFrame f;
        std::string error;
        while (reader.next(f, error) == IpcFrameReader::Status::Frame) {
            if (f.payload.size() > kMaxIpcPayload) std::abort();
            (void)InterpretIpcFrame(f);
        }
    }

    // The client, fed in pieces over as many connections as the input makes.
    Script script{data, size, 0, {}};
    DiscordIpcOptions options;
    options.backoffStart = 0.01;
    options.backoffMax = 0.02;
    DiscordIpcClient client(std::make_unique<ScriptedTransport>(script), 1, options);
    client.setClientId("1234");
    DiscordActivity a;
    a.details = "Orbiting";
    a.state = "First Light";
    client.setActivity(a);
    double now = 0;
    for (int frame = 0; frame < 4096 && script.at < size; ++frame) {
        client.poll(now += 0.016);
        if (frame % 64 == 0) {
            a.state = std::to_string(frame);
            client.setActivity(a);
        }
    }

    // What the client wrote on each connection is a handshake and then frames of
    // ours (the last one may be cut where the connection ended).
    for (const std::string& stream : script.written) {
        IpcFrameReader mine;
        mine.feed(stream.data(), stream.size());
        IpcFrame f;
        std::string error;
        IpcFrameReader::Status s;
        bool first = true;
        while ((s = mine.next(f, error)) == IpcFrameReader::Status::Frame) {
            if ((f.opcode == IpcOpcode::Handshake) != first || f.opcode == IpcOpcode::Close) std::abort();
            if (InterpretIpcFrame(f).kind == IpcMessage::Kind::Malformed) std::abort();
            first = false;
        }
        if (s == IpcFrameReader::Status::Error) std::abort();
    }
    return 0;
}
