// Reads the WebSocket frames a client sends on an open connection, with no I/O of its own: it is
// handed the bytes received so far and tells what they hold, piece by piece, so that a message is
// passed on as it arrives instead of being held whole. Client frames must be masked; control
// frames (ping, pong, close) may come between the fragments of a message; no extension is ever
// agreed, so a reserved bit is a protocol error. A text message is checked for UTF-8 piece by
// piece, and fails at the first piece that cannot be valid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "servers/realtime/websocket/utf8_stream.h"

namespace ww::realtime {

// Close codes of the frame layer's own.
constexpr std::uint16_t kCloseNormal = 1000;
constexpr std::uint16_t kCloseProtocolError = 1002;
constexpr std::uint16_t kCloseNoStatus = 1005;  // what a close frame without a code means
constexpr std::uint16_t kCloseBadPayload = 1007;
constexpr std::uint16_t kCloseTooBig = 1009;

struct FrameEvent {
  enum class Kind {
    kMore,  // nothing complete: the bytes from `consumed` on start what comes next
    kData,  // a piece of a message; `last` when it ends the message, `text` of a text message
    kPing,  // `data` is the payload to answer with
    kPong,
    kClose,  // the client closes with `code` (kCloseNoStatus when it gave none) and `data` as reason
    kFail,   // the client broke the protocol or sent text that is not UTF-8: it fails with `code`
  };
  Kind kind = Kind::kMore;
  std::size_t consumed = 0;  // bytes of the input this event used, headers included
  std::string_view data;     // within the input, unmasked
  bool last = false;
  bool text = false;
  std::uint16_t code = 0;
};

class FrameParser {
 public:
  // A message, all its fragments together, may hold at most `maxMessageBytes`; past that the
  // connection fails with kCloseTooBig as soon as a frame header announces it.
  explicit FrameParser(std::uint64_t maxMessageBytes) : maxMessageBytes_(maxMessageBytes) {}

  // The next event from the front of `bytes`, whose payload it unmasks in place. The caller keeps
  // the bytes from `consumed` on and hands them back, with what arrives after them, next time.
  // After a kClose or a kFail the parser has nothing more to tell.
  FrameEvent Next(std::span<char> bytes);

 private:
  struct Header;
  FrameEvent NextHeader(std::span<char> bytes);
  bool ReadStart(std::span<const char> bytes, Header& header) const;
  FrameEvent Control(const Header& header, std::span<char> payload, std::size_t consumed);
  FrameEvent Payload(std::span<char> bytes, std::size_t at);
  void Unmask(std::span<char> bytes);

  std::uint64_t maxMessageBytes_;
  std::uint64_t messageBytes_ = 0;  // announced by the frames of the message under way
  std::uint64_t frameLeft_ = 0;     // payload of the current data frame not yet seen
  bool inPayload_ = false;
  bool finalFrame_ = false;
  bool inMessage_ = false;  // a continuation frame is due
  bool text_ = false;
  Utf8Stream utf8_;  // of the text message under way
  unsigned char mask_[4] = {};
  std::size_t maskAt_ = 0;
};

}  // namespace ww::realtime
