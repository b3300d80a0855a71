/*
 * Turns payloads into wire frames, and received bytes back into frames and then into what each
 * frame asks for. Bytes go in through feed, next is called until it stops returning Frame, and
 * each frame it yields can go to InterpretIpcFrame. The reader keeps its place as an offset,
 * start_, so taking a frame moves no buffered bytes.
 */
#include "online/IpcFrame.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace {

void putLE32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

uint32_t getLE32(const char* p) {
    uint32_t v = 0;
    // The unsigned cast matters: where char is signed, a byte of 0x80 would widen to 0xffffff80
    // and the OR would spoil the higher bytes.
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint32_t(static_cast<unsigned char>(p[i]));
    return v;
}

}  // namespace

std::string EncodeIpcFrame(IpcOpcode opcode, std::string_view payload) {
    std::string out;
    out.reserve(kIpcHeaderSize + payload.size());
    putLE32(out, uint32_t(opcode));
    putLE32(out, uint32_t(payload.size()));
    out.append(payload);
    return out;
}

void IpcFrameReader::feed(const char* data, size_t size) {
    // Drop what was consumed before growing, so a long connection does not keep
    // every byte it ever read.
    if (start_ > 0 && start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > kMaxIpcPayload) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(data, size);
}

IpcFrameReader::Status IpcFrameReader::next(IpcFrame& out, std::string& error) {
    if (pending() < kIpcHeaderSize) return Status::NeedMore;
    const char* head = buffer_.data() + start_;
    const uint32_t opcode = getLE32(head);
    const uint32_t length = getLE32(head + 4);
    if (opcode > uint32_t(IpcOpcode::Pong)) {
        // Values the peer sent are not repeated: the log is written to disk.
        error = "a frame of an unknown type";
        return Status::Error;
    }
    // Checked before the length is used, so a huge claimed size is refused at once instead of
    // waited for. start_ does not move on an error, so next repeats it until reset.
    if (length > kMaxIpcPayload) {
        error = fmt::format("a frame larger than {} KiB", kMaxIpcPayload / 1024);
        return Status::Error;
    }
    if (pending() < kIpcHeaderSize + length) return Status::NeedMore;
    out.opcode = IpcOpcode(opcode);
    out.payload.assign(head + kIpcHeaderSize, length);
    start_ += kIpcHeaderSize + length;
    return Status::Frame;
}

void IpcFrameReader::reset() {
    buffer_.clear();
    start_ = 0;
}

IpcMessage InterpretIpcFrame(const IpcFrame& frame) {
    IpcMessage m;
    // Parsing comes before the opcode, so even a ping or a close with an empty payload counts as
    // Malformed.
    nlohmann::json j = nlohmann::json::parse(frame.payload, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) {
        m.kind = IpcMessage::Kind::Malformed;
        return m;
    }
    switch (frame.opcode) {
        case IpcOpcode::Close: m.kind = IpcMessage::Kind::Close; return m;
        case IpcOpcode::Ping: m.kind = IpcMessage::Kind::Ping; return m;
        case IpcOpcode::Frame: break;
        default: return m;  // a handshake or a pong from the other side asks nothing
    }
    auto evt = j.find("evt");
    // get_ref throws on any other type, hence the is_string test; a null "evt" leaves the kind at
    // Other.
    if (evt != j.end() && evt->is_string()) {
        const std::string& name = evt->get_ref<const std::string&>();
        if (name == "READY") m.kind = IpcMessage::Kind::Ready;
        else if (name == "ERROR") m.kind = IpcMessage::Kind::Error;
    }
    return m;
}
