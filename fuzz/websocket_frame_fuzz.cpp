// Fuzzes the server's reader of client WebSocket frames as a connection drives it: the bytes come
// in pieces of a size the input picks, and what an event leaves unread is handed back with the
// next piece. No event may point outside the bytes it was given or consume more than them, and
// the reader must not stall: an event that consumes nothing and ends nothing, again and again,
// would spin the connection's read loop forever. A text message it lets through whole is UTF-8.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/codec/utf8.h"
#include "servers/realtime/websocket/frame_parser.h"

namespace {

using ww::realtime::FrameEvent;

constexpr int kMostEventsWithoutProgress = 4;

void CheckWithin(const FrameEvent& event, std::span<const char> bytes) {
  if (event.consumed > bytes.size()) std::abort();
  if (event.data.empty()) return;
  if (event.data.data() < bytes.data() || event.data.data() + event.data.size() > bytes.data() + bytes.size())
    std::abort();
}

void CheckText(const FrameEvent& event, std::string& message) {
  if (event.kind != FrameEvent::Kind::kData || !event.text) return;
  message.append(event.data);
  if (!event.last) return;
  if (!ww::codec::IsValidUtf8(message)) std::abort();
  message.clear();
}

// Runs the reader over what has arrived; false once it has ended the connection.
bool ReadAll(ww::realtime::FrameParser& parser, std::vector<char>& pending, std::string& message) {
  std::size_t at = 0;
  int withoutProgress = 0;
  for (;;) {
    const std::span<char> rest = std::span<char>(pending).subspan(at);
    const FrameEvent event = parser.Next(rest);
    CheckWithin(event, rest);
    CheckText(event, message);
    at += event.consumed;
    if (event.kind == FrameEvent::Kind::kClose || event.kind == FrameEvent::Kind::kFail) return false;
    if (event.kind == FrameEvent::Kind::kMore) break;
    withoutProgress = event.consumed == 0 ? withoutProgress + 1 : 0;
    if (withoutProgress > kMostEventsWithoutProgress) std::abort();
  }
  pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 32;
  ww::realtime::FrameParser parser(4096);
  std::vector<char> pending;
  std::string message;
  for (std::size_t fed = 1; fed < size;) {
    const std::size_t count = std::min(piece, size - fed);
    pending.insert(pending.end(), data + fed, data + fed + count);
    fed += count;
    if (!ReadAll(parser, pending, message)) break;
  }
  return 0;
}
