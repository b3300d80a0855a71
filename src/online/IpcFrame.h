// Frames of the chat client's local IPC protocol.
//
// A frame is a little-endian 32-bit opcode, a little-endian 32-bit payload length,
// then the payload: UTF-8 JSON. Everything read from the socket is untrusted: a
// length above kMaxIpcPayload, an unknown opcode or a payload that is not a JSON
// object is an error that ends the connection; nothing is allocated for a length
// before its bytes have arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class IpcOpcode : uint32_t { Handshake = 0, Frame = 1, Close = 2, Ping = 3, Pong = 4 };

/// Largest payload accepted from the chat client (and sent to it).
inline constexpr size_t kMaxIpcPayload = 64 * 1024;
inline constexpr size_t kIpcHeaderSize = 8;

struct IpcFrame {
    IpcOpcode opcode = IpcOpcode::Frame;
    std::string payload;
};

/// Header and payload of one frame.
std::string EncodeIpcFrame(IpcOpcode opcode, std::string_view payload);

/// Cuts frames out of a byte stream that arrives in pieces of any size.
class IpcFrameReader {
public:
    enum class Status { NeedMore, Frame, Error };

    /// Appends bytes read from the socket.
    void feed(const char* data, size_t size);
    /// The next whole frame into `out`; Error (with the reason in `error`) for a
    /// frame that cannot be valid. After an error the reader must be reset.
    Status next(IpcFrame& out, std::string& error);
    /// Bytes held that do not yet make a whole frame (a connection that ends with
    /// some is cut mid-frame).
    size_t pending() const { return buffer_.size() - start_; }
    void reset();

private:
    std::string buffer_;
    size_t start_ = 0;
};

/// What a frame from the chat client asks of the client.
struct IpcMessage {
    enum class Kind {
        Ready,    ///< the READY event: the handshake was accepted
        Error,    ///< an ERROR event (to any command)
        Close,    ///< a close frame
        Ping,     ///< answer with a pong carrying the same payload
        Other,    ///< anything else (answers to our commands, pongs): nothing to do
        Malformed ///< not a JSON object: end the connection
    };
    Kind kind = Kind::Other;
};

/// Interprets one frame; only its opcode and the "evt" field of the JSON matter.
IpcMessage InterpretIpcFrame(const IpcFrame& frame);
