// The frames the service sends (unmasked, never fragmented), and one gathered write of them: the
// control frames and the header of a message in one buffer, the message's payloads as they are
// shared by every recipient, and a close frame last, written with as few system calls as the
// socket allows and resumed where a partial write stopped.
#pragma once

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "servers/realtime/peer.h"

namespace ww::realtime {

enum class ControlOpcode : unsigned char { kClose = 0x8, kPing = 0x9, kPong = 0xA };

constexpr std::size_t kMaximumFrameHeader = 10;

// Writes the header of a final binary frame of `length` bytes to `out`; its size.
std::size_t WriteBinaryHeader(std::uint64_t length, char (&out)[kMaximumFrameHeader]);
// A control frame's payload holds at most 125 bytes; a longer one is cut there.
void AppendControlFrame(ControlOpcode opcode, std::string_view payload, std::string& out);
// A close frame with a code and a reason; a code of 0 sends an empty one.
std::string CloseFrame(std::uint16_t code, std::string_view reason);

class WriteBatch {
 public:
  // Control frames first, then one binary frame of the payloads, then the close frame. Each is
  // taken and left empty: the storage is swapped, not copied, and used again.
  void Fill(std::string& control, std::vector<Payload>& payloads, std::string& close);
  bool empty() const { return total_ == 0; }
  bool done() const { return written_ == total_; }
  // What a send queue's limit counts of the batch: its control frames and payloads.
  std::size_t queuedBytes() const { return control_.size() + payloadBytes_; }

  // What is left to write, as at most `out.size()` pieces; the number of pieces used.
  std::size_t Gather(std::span<iovec> out) const;
  // `bytes` of what Gather gave have been written.
  void Advance(std::size_t bytes) { written_ += bytes; }
  void Clear();

 private:
  std::string control_;
  char header_[kMaximumFrameHeader];
  std::size_t headerSize_ = 0;
  std::vector<Payload> payloads_;
  std::size_t payloadBytes_ = 0;
  std::string close_;
  std::size_t total_ = 0;
  std::size_t written_ = 0;
};

}  // namespace ww::realtime
