// Frame headers, unmasking and the rules of fragments and control frames.
#include "servers/realtime/websocket/frame_parser.h"

#include <algorithm>

namespace ww::realtime {

namespace {

// Turns the bytes of client frames into events, keeping its place between calls. Next either goes
// on with the payload of a data frame already begun or has NextHeader read a new header, which
// ReadStart checks against the message state. A control frame is reported only once it is whole,
// while data goes out in whatever pieces have arrived. The mask position, the bytes left in the
// frame and the UTF-8 state therefore live in the parser and must advance exactly with the bytes
// reported as consumed.
enum Opcode : unsigned {
  kContinuation = 0x0,
  kText = 0x1,
  kBinary = 0x2,
  kClose = 0x8,
  kPing = 0x9,
  kPong = 0xA,
};

constexpr std::size_t kMaximumControlPayload = 125;

// The top bit of the four-bit opcode marks control frames, the undefined ones included; ReadStart
// refuses those.
bool IsControl(unsigned opcode) { return (opcode & 0x8) != 0; }

FrameEvent More(std::size_t consumed) {
  FrameEvent event;
  event.consumed = consumed;
  return event;
}

FrameEvent Fail(std::uint16_t code) {
  FrameEvent event;
  event.kind = FrameEvent::Kind::kFail;
  event.code = code;
  return event;
}

std::uint64_t BigEndian(std::span<const char> bytes) {
  std::uint64_t value = 0;
  // The cast keeps a byte of 0x80 or more from being sign-extended over the higher bits. Bytes
  // 0x01 0x2C give 300.
  for (const char byte : bytes) value = (value << 8) | static_cast<unsigned char>(byte);
  return value;
}

// Codes a client may close with: the defined ones that may appear on the wire, and those of
// libraries and applications.
bool IsValidCloseCode(std::uint16_t code) {
  if (code >= 1000 && code <= 1013) return code != 1004 && code != 1005 && code != 1006;
  return code >= 3000 && code <= 4999;
}

bool IsUtf8(std::string_view text) {
  Utf8Stream stream;
  // Feeding alone accepts a text cut off inside a character, so the end has to be checked as well.
  return stream.Feed(text) && stream.complete();
}

FrameEvent ReadClose(std::span<const char> payload, std::size_t consumed) {
  FrameEvent event;
  event.kind = FrameEvent::Kind::kClose;
  event.consumed = consumed;
  event.code = kCloseNoStatus;
  if (payload.empty()) return event;
  // A code takes two bytes, so a single byte cannot be one.
  if (payload.size() == 1) return Fail(kCloseProtocolError);
  event.code = static_cast<std::uint16_t>(BigEndian(payload.first(2)));
  event.data = std::string_view(payload.data() + 2, payload.size() - 2);
  if (!IsValidCloseCode(event.code) || !IsUtf8(event.data)) return Fail(kCloseProtocolError);
  return event;
}

}  // namespace

struct FrameParser::Header {
  bool fin = false;
  unsigned opcode = 0;
  std::uint64_t length = 0;
  std::size_t size = 0;  // of the header itself, mask included
};

FrameEvent FrameParser::Next(std::span<char> bytes) {
  // The header was consumed by an earlier call, so the payload goes on at the first byte.
  if (inPayload_) return Payload(bytes, 0);
  return NextHeader(bytes);
}

FrameEvent FrameParser::NextHeader(std::span<char> bytes) {
  std::size_t at = 0;
  for (;;) {
    const auto rest = bytes.subspan(at);
    // Earlier empty fragments in this input stay consumed, which is why the offset is returned and
    // not 0.
    if (rest.size() < 2) return More(at);
    Header header;
    if (!ReadStart(rest, header)) return Fail(kCloseProtocolError);
    // Nothing has been stored yet, so the same header can be read again from its start when more
    // bytes come.
    if (rest.size() < header.size) return More(at);
    // The other 6 bytes are the two fixed ones and the four of the mask, which leaves 0, 2 or 8
    // for the extended length.
    const std::size_t lengthBytes = header.size - 6;
    if (lengthBytes > 0) {
      header.length = BigEndian(rest.subspan(2, lengthBytes));
      // The shortest form of a length is the only one, and a 64-bit one keeps its top bit clear.
      const bool canonical =
          lengthBytes == 2 ? header.length >= 126 : header.length >= 65536 && header.length >> 63 == 0;
      if (!canonical) return Fail(kCloseProtocolError);
    }
    // The mask is copied because the caller may drop the header before the rest of the payload
    // arrives. Each frame has its own mask, starting at its first byte.
    std::copy_n(rest.data() + 2 + lengthBytes, 4, reinterpret_cast<char*>(mask_));
    maskAt_ = 0;

    if (IsControl(header.opcode)) {
      // Waits before unmasking: these bytes are handed in again next time, and a second XOR would
      // mask them again.
      if (rest.size() < header.size + header.length) return More(at);
      const auto payload = rest.subspan(header.size, header.length);
      Unmask(payload);
      return Control(header, payload, at + header.size + header.length);
    }
    // A continuation keeps the count, the text flag and the UTF-8 state, so limits and checks run
    // over the whole message.
    if (header.opcode != kContinuation) {
      messageBytes_ = 0;
      text_ = header.opcode == kText;
      utf8_.Reset();
    }
    // Compares with the room left instead of adding, since a huge announced length could overflow
    // the sum. With a limit of 65536 and 60000 bytes announced so far, a frame may hold 5536 more.
    if (header.length > maxMessageBytes_ - std::min(messageBytes_, maxMessageBytes_))
      return Fail(kCloseTooBig);
    messageBytes_ += header.length;
    inMessage_ = !header.fin;
    at += header.size;
    // An empty fragment that does not end its message tells nothing.
    if (header.length == 0 && !header.fin) continue;
    // A final frame of length 0 gets here too: it yields an empty piece that carries the end of
    // the message.
    inPayload_ = true;
    finalFrame_ = header.fin;
    frameLeft_ = header.length;
    return Payload(bytes, at);
  }
}

// The first two bytes: what the frame is, whether it may come now, and how long its header is.
bool FrameParser::ReadStart(std::span<const char> bytes, Header& header) const {
  const auto first = static_cast<unsigned char>(bytes[0]);
  const auto second = static_cast<unsigned char>(bytes[1]);
  header.fin = (first & 0x80) != 0;
  header.opcode = first & 0x0F;
  header.length = second & 0x7F;
  const std::size_t lengthBytes = header.length == 126 ? 2 : header.length == 127 ? 8 : 0;
  header.size = 2 + lengthBytes + 4;
  const bool masked = (second & 0x80) != 0;
  if ((first & 0x70) != 0 || !masked) return false;
  if (IsControl(header.opcode)) {
    const bool known = header.opcode == kClose || header.opcode == kPing || header.opcode == kPong;
    return known && header.fin && header.length <= kMaximumControlPayload;
  }
  // A new message may not start inside an unfinished one, and a continuation needs one to
  // continue.
  if (header.opcode == kText || header.opcode == kBinary) return !inMessage_;
  return header.opcode == kContinuation && inMessage_;
}

FrameEvent FrameParser::Control(const Header& header, std::span<char> payload, std::size_t consumed) {
  if (header.opcode == kClose) return ReadClose(payload, consumed);
  FrameEvent event;
  event.kind = header.opcode == kPing ? FrameEvent::Kind::kPing : FrameEvent::Kind::kPong;
  event.consumed = consumed;
  event.data = std::string_view(payload.data(), payload.size());
  return event;
}

FrameEvent FrameParser::Payload(std::span<char> bytes, std::size_t at) {
  const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(frameLeft_, bytes.size() - at));
  // Only the header has arrived. It counts as consumed, and inPayload_ sends the next call
  // straight back here.
  if (take == 0 && frameLeft_ > 0) return More(at);
  const auto piece = bytes.subspan(at, take);
  Unmask(piece);
  frameLeft_ -= take;
  const bool ends = frameLeft_ == 0 && finalFrame_;
  // A character may be split between pieces or fragments, so completeness is demanded only at the
  // end of the message.
  if (text_ && (!utf8_.Feed(std::string_view(piece.data(), piece.size())) || (ends && !utf8_.complete())))
    return Fail(kCloseBadPayload);
  FrameEvent event;
  event.kind = FrameEvent::Kind::kData;
  event.consumed = at + take;
  event.data = std::string_view(piece.data(), piece.size());
  event.text = text_;
  if (frameLeft_ == 0) {
    inPayload_ = false;
    event.last = ends;
  }
  return event;
}

void FrameParser::Unmask(std::span<char> bytes) {
  for (char& byte : bytes) {
    byte = static_cast<char>(static_cast<unsigned char>(byte) ^ mask_[maskAt_]);
    // The position carries over between pieces: after 6 bytes the next piece starts with mask byte
    // 2.
    maskAt_ = (maskAt_ + 1) & 3;
  }
}

}  // namespace ww::realtime
