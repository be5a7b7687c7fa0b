// Encoding of the service's frames and the bookkeeping of a gathered write.
#include "servers/realtime/frame_writer.h"

#include <algorithm>

namespace ww::realtime {

namespace {

// Builds unmasked WebSocket frames and lays out a batch of them for a scatter write. Binary and
// control frames share AppendHeader, and CloseFrame goes through AppendControlFrame.
// WriteBatch::Fill takes over the bytes to send, putting one binary header before all the payloads
// together; Gather then lists what lies past written_, so a partial write can be resumed.
constexpr unsigned char kFinal = 0x80;
constexpr unsigned char kBinary = 0x2;
constexpr std::size_t kMaximumControlPayload = 125;

void AppendHeader(unsigned char opcode, std::uint64_t length, std::string& out) {
  out.push_back(static_cast<char>(kFinal | opcode));
  if (length < 126) {
    out.push_back(static_cast<char>(length));
    return;
  }
  // A binary frame of 300 bytes starts 0x82, 126, 0x01, 0x2C: 126 announces two length bytes, 127
  // eight, the most significant first.
  const int bytes = length < 65536 ? 2 : 8;
  out.push_back(static_cast<char>(bytes == 2 ? 126 : 127));
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<char>(length >> shift));
}

// Appends the part of `piece` that lies past `skip` bytes, while there is room; counts `piece`
// into `skip` otherwise.
void Take(std::string_view piece, std::size_t& skip, std::span<iovec> out, std::size_t& used) {
  if (piece.empty() || used == out.size()) return;
  if (skip >= piece.size()) {
    skip -= piece.size();
    return;
  }
  // The entry points into the batch's own data, so it holds until the next Fill or Clear.
  out[used++] = {const_cast<char*>(piece.data() + skip), piece.size() - skip};
  skip = 0;
}

}  // namespace

void AppendBinaryHeader(std::uint64_t length, std::string& out) { AppendHeader(kBinary, length, out); }

void AppendControlFrame(ControlOpcode opcode, std::string_view payload, std::string& out) {
  // The protocol allows a control frame no more than 125 bytes; a close frame thus keeps its two
  // code bytes and up to 123 of the reason.
  payload = payload.substr(0, kMaximumControlPayload);
  AppendHeader(static_cast<unsigned char>(opcode), payload.size(), out);
  out.append(payload);
}

std::string CloseFrame(std::uint16_t code, std::string_view reason) {
  std::string payload;
  // With code 0 the payload stays empty, and the reason is left out too.
  if (code != 0) {
    payload.push_back(static_cast<char>(code >> 8));
    payload.push_back(static_cast<char>(code & 0xFF));
    payload.append(reason);
  }
  std::string frame;
  AppendControlFrame(ControlOpcode::kClose, payload, frame);
  return frame;
}

void WriteBatch::Fill(std::string control, std::vector<Payload>& payloads, std::string tail) {
  head_ = std::move(control);
  payloads_.swap(payloads);
  std::size_t payloadBytes = 0;
  for (const Payload& payload : payloads_) payloadBytes += payload->size();
  if (!payloads_.empty()) AppendBinaryHeader(payloadBytes, head_);
  tail_ = std::move(tail);
  total_ = head_.size() + payloadBytes + tail_.size();
  written_ = 0;
}

std::size_t WriteBatch::Gather(std::span<iovec> out) const {
  // With 30 bytes written, a head of 10 and a first payload of 100, the head lowers skip to 20 and
  // the payload's entry starts at its byte 20, with 80 left.
  std::size_t skip = written_;
  std::size_t used = 0;
  Take(head_, skip, out, used);
  for (const Payload& payload : payloads_) Take(*payload, skip, out, used);
  Take(tail_, skip, out, used);
  return used;
}

void WriteBatch::Clear() {
  head_.clear();
  payloads_.clear();
  tail_.clear();
  total_ = 0;
  written_ = 0;
}

}  // namespace ww::realtime
