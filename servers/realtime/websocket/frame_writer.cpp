// Encoding of the service's frames and the bookkeeping of a gathered write.
#include "servers/realtime/websocket/frame_writer.h"

#include <algorithm>

namespace ww::realtime {

namespace {

// Encodes unmasked, unfragmented frames and tracks a write that may take several system calls. A
// WriteBatch is filled once, then Gather lists what is left and Advance records what was written,
// until done; Clear readies it for the next Fill. The pieces point into the batch, so it must stay
// unchanged while they are in use.
constexpr unsigned char kFinal = 0x80;
constexpr unsigned char kBinary = 0x2;
constexpr std::size_t kMaximumControlPayload = 125;

std::size_t WriteHeader(unsigned char opcode, std::uint64_t length, char (&out)[kMaximumFrameHeader]) {
  out[0] = static_cast<char>(kFinal | opcode);
  if (length < 126) {
    out[1] = static_cast<char>(length);
    return 2;
  }
  const std::size_t bytes = length < 65536 ? 2 : 8;
  out[1] = static_cast<char>(bytes == 2 ? 126 : 127);
  // Writes the length with its highest byte first: 300 becomes 126, 0x01, 0x2C.
  for (std::size_t i = 0; i < bytes; ++i) out[2 + i] = static_cast<char>(length >> (8 * (bytes - 1 - i)));
  return 2 + bytes;
}

// Appends the part of `piece` that lies past `skip` bytes, while there is room; counts `piece`
// into `skip` otherwise.
void Take(std::string_view piece, std::size_t& skip, std::span<iovec> out, std::size_t& used) {
  // Empty pieces use up no iovec slot.
  if (piece.empty() || used == out.size()) return;
  if (skip >= piece.size()) {
    skip -= piece.size();
    return;
  }
  // iovec has no const pointer, but a send only reads through it.
  out[used++] = {const_cast<char*>(piece.data() + skip), piece.size() - skip};
  skip = 0;
}

}  // namespace

std::size_t WriteBinaryHeader(std::uint64_t length, char (&out)[kMaximumFrameHeader]) {
  return WriteHeader(kBinary, length, out);
}

void AppendControlFrame(ControlOpcode opcode, std::string_view payload, std::string& out) {
  payload = payload.substr(0, kMaximumControlPayload);
  char header[kMaximumFrameHeader];
  out.append(header, WriteHeader(static_cast<unsigned char>(opcode), payload.size(), header));
  out.append(payload);
}

std::string CloseFrame(std::uint16_t code, std::string_view reason) {
  std::string payload;
  // Without a code the reason is left out as well, since the first two payload bytes would be read
  // as a code.
  if (code != 0) {
    payload.push_back(static_cast<char>(code >> 8));
    payload.push_back(static_cast<char>(code & 0xFF));
    payload.append(reason);
  }
  std::string frame;
  AppendControlFrame(ControlOpcode::kClose, payload, frame);
  return frame;
}

void WriteBatch::Fill(std::string& control, std::vector<Payload>& payloads, std::string& close) {
  // An empty input is not swapped in, so old control bytes would be kept and sent again; the batch
  // must be cleared before it is filled.
  if (!control.empty()) control_.swap(control);
  payloads_.swap(payloads);
  if (!close.empty()) close_.swap(close);
  payloadBytes_ = 0;
  for (const Payload& payload : payloads_) payloadBytes_ += payload->size();
  // No payloads means no header, so that no empty message is sent.
  headerSize_ = payloads_.empty() ? 0 : WriteBinaryHeader(payloadBytes_, header_);
  total_ = control_.size() + headerSize_ + payloadBytes_ + close_.size();
  written_ = 0;
}

std::size_t WriteBatch::Gather(std::span<iovec> out) const {
  // With 10 control bytes, a 4-byte header and 12 bytes written, the control part is skipped and
  // the header's last 2 bytes come first.
  std::size_t skip = written_;
  std::size_t used = 0;
  Take(control_, skip, out, used);
  Take(std::string_view(header_, headerSize_), skip, out, used);
  for (const Payload& payload : payloads_) Take(*payload, skip, out, used);
  Take(close_, skip, out, used);
  return used;
}

void WriteBatch::Clear() {
  control_.clear();
  headerSize_ = 0;
  // Clearing keeps the vector's capacity, which the next Fill swaps back to the caller.
  payloads_.clear();
  payloadBytes_ = 0;
  close_.clear();
  total_ = 0;
  written_ = 0;
}

}  // namespace ww::realtime
