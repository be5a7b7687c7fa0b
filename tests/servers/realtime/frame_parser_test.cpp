// The client frames the service reads: whole and fragmented messages, control frames between
// fragments, every length form, and each way a client can break the protocol; the same events
// whether the bytes arrive at once or a few at a time.
#include "servers/realtime/websocket/frame_parser.h"

#include <gtest/gtest.h>

#include "servers/realtime/fixture.h"

#include <string>
#include <vector>

namespace ww::realtime {
namespace {

using testing::ClientFrame;

std::string Masked(unsigned char first, const std::string& payload) { return ClientFrame(first, payload); }
std::string Unmasked(unsigned char first, const std::string& payload) {
  return ClientFrame(first, payload, false);
}

// Any key: the frames it follows fail before their payload is read.
const std::string kAnyMask = "\x01\x02\x03\x04";

// Feeds `input` `chunk` bytes at a time, keeping what the parser has not used as the session
// does; one line per message or control frame, up to a close or a failure.
std::vector<std::string> Events(const std::string& input, std::size_t chunk, std::uint64_t maxMessageBytes) {
  FrameParser parser(maxMessageBytes);
  std::vector<std::string> seen;
  std::string pending;
  std::string message;
  for (std::size_t at = 0; at < input.size(); at += chunk) {
    pending += input.substr(at, chunk);
    for (;;) {
      const FrameEvent event = parser.Next(std::span<char>(pending));
      const std::string data(event.data);
      pending.erase(0, event.consumed);
      switch (event.kind) {
        case FrameEvent::Kind::kMore:
          break;
        case FrameEvent::Kind::kData:
          message += data;
          if (event.last) seen.push_back((event.text ? "text " : "binary ") + std::exchange(message, {}));
          continue;
        case FrameEvent::Kind::kPing:
          seen.push_back("ping " + data);
          continue;
        case FrameEvent::Kind::kPong:
          seen.push_back("pong " + data);
          continue;
        case FrameEvent::Kind::kClose:
          seen.push_back("close " + std::to_string(event.code) + " " + data);
          return seen;
        case FrameEvent::Kind::kFail:
          seen.push_back("fail " + std::to_string(event.code));
          return seen;
      }
      break;
    }
  }
  return seen;
}

struct Case {
  const char* what;
  std::string input;
  std::vector<std::string> events;
  std::uint64_t maxMessageBytes = 1 << 20;
};

void Check(const Case& c) {
  SCOPED_TRACE(c.what);
  for (const std::size_t chunk : {c.input.size(), std::size_t{1}, std::size_t{7}}) {
    SCOPED_TRACE("pieces of " + std::to_string(chunk));
    EXPECT_EQ(Events(c.input, chunk, c.maxMessageBytes), c.events);
  }
}

TEST(FrameParserTest, ReadsMessagesAndControlFramesInEveryLengthForm) {
  const std::string medium(300, 'm');
  const std::string large(70000, 'l');
  const Case cases[] = {
      {"a binary message", Masked(0x82, "hello"), {"binary hello"}},
      {"a text message", Masked(0x81, "hi"), {"text hi"}},
      {"an empty message", Masked(0x82, ""), {"binary "}},
      {"a 16-bit length", Masked(0x82, medium), {"binary " + medium}},
      {"a 64-bit length", Masked(0x82, large), {"binary " + large}},
      {"messages back to back", Masked(0x82, "a") + Masked(0x81, "b"), {"binary a", "text b"}},
      {"fragments with a ping and an empty fragment between",
       Masked(0x02, "ab") + Masked(0x89, "tick") + Masked(0x00, "") + Masked(0x80, "cd"),
       {"ping tick", "binary abcd"}},
      {"a fragmented text message", Masked(0x01, "te") + Masked(0x80, "xt"), {"text text"}},
      {"a pong, then a close with code and reason",
       Masked(0x8A, "x") + Masked(0x88,
                                  "\x03\xE8"
                                  "bye"),
       {"pong x", "close 1000 bye"}},
      {"a close without a code", Masked(0x88, ""), {"close 1005 "}},
      {"a close of an application's code", Masked(0x88, "\x0F\xA0"), {"close 4000 "}},
      {"nothing after a close is read", Masked(0x88, "") + Masked(0x82, "late"), {"close 1005 "}},
      {"a message of exactly the limit",
       Masked(0x02, std::string(60, 'x')) + Masked(0x80, std::string(40, 'y')),
       {"binary " + std::string(60, 'x') + std::string(40, 'y')},
       100},
  };
  for (const Case& c : cases) Check(c);
}

TEST(FrameParserTest, EndsTheConnectionOnEveryBreachOfTheProtocol) {
  const Case cases[] = {
      {"an unmasked frame", Unmasked(0x82, "hello"), {"fail 1002"}},
      {"an unmasked frame after a good one",
       Masked(0x82, "ok") + Unmasked(0x82, "x"),
       {"binary ok", "fail 1002"}},
      {"a reserved bit (no extension was agreed)", Masked(0xC2, "x"), {"fail 1002"}},
      {"a reserved bit on a continuation", Masked(0x02, "a") + Masked(0x90, "b"), {"fail 1002"}},
      {"an unknown data opcode", Masked(0x83, "x"), {"fail 1002"}},
      {"an unknown control opcode", Masked(0x8B, ""), {"fail 1002"}},
      {"a fragmented ping", Masked(0x09, "p"), {"fail 1002"}},
      {"a ping over 125 bytes", Masked(0x89, std::string(126, 'p')), {"fail 1002"}},
      {"a continuation with no message", Masked(0x80, "x"), {"fail 1002"}},
      {"a new message inside a fragmented one", Masked(0x02, "a") + Masked(0x82, "b"), {"fail 1002"}},
      {"a 16-bit length that fits in 7 bits",
       std::string("\x82\xFE\x00\x05", 4) + kAnyMask + "hello",
       {"fail 1002"}},
      {"a 64-bit length that fits in 16 bits",
       std::string("\x82\xFF\0\0\0\0\0\0\x01\x2C", 10) + kAnyMask,
       {"fail 1002"}},
      {"a 64-bit length with its top bit set",
       std::string("\x82\xFF\x80\0\0\0\0\0\0\0", 10) + kAnyMask,
       {"fail 1002"}},
      {"a close of one byte", Masked(0x88, "\x03"), {"fail 1002"}},
      {"a close with a code never sent", Masked(0x88, "\x03\xED"), {"fail 1002"}},
      {"a close with a code below 1000", Masked(0x88, std::string("\x00\x10", 2)), {"fail 1002"}},
      {"a close reason that is not UTF-8", Masked(0x88, "\x03\xE8\xFF"), {"fail 1002"}},
      {"a frame past the limit", Masked(0x82, std::string(101, 'x')), {"fail 1009"}, 100},
      {"fragments past the limit",
       Masked(0x02, std::string(60, 'x')) + Masked(0x80, std::string(41, 'y')),
       {"fail 1009"},
       100},
  };
  for (const Case& c : cases) Check(c);
}

// A text message fails at the first piece no valid text goes on from, without waiting for the
// rest of it; a character may be split between fragments, and binary messages are not text.
TEST(FrameParserTest, ChecksTextForUtf8AsItArrives) {
  const Case cases[] = {
      {"a character split between fragments, with a ping between",
       Masked(0x01, "\xE2\x82") + Masked(0x89, "p") + Masked(0x80, "\xAC"),
       {"ping p", "text \xE2\x82\xAC"}},
      {"a binary message of any bytes", Masked(0x82, "\xFF\xC0"), {"binary \xFF\xC0"}},
      {"a stray continuation byte", Masked(0x81, "\xC3\x28"), {"fail 1007"}},
      {"a first fragment that cannot be text, its rest never sent", Masked(0x01, "ok\xFF"), {"fail 1007"}},
      {"an overlong form", Masked(0x81, "\xC0\xAF"), {"fail 1007"}},
      {"an overlong three-byte form", Masked(0x81, "\xE0\x80\xAF"), {"fail 1007"}},
      {"a surrogate", Masked(0x81, "\xED\xA0\x80"), {"fail 1007"}},
      {"a value past U+10FFFF", Masked(0x81, "\xF4\x90\x80\x80"), {"fail 1007"}},
      {"a message that ends inside a character", Masked(0x01, "a\xE2\x82") + Masked(0x80, ""), {"fail 1007"}},
      {"a text message after a bad binary one",
       Masked(0x82, "\xE2") + Masked(0x81, "\xE2\x82\xAC"),
       {"binary \xE2", "text \xE2\x82\xAC"}},
  };
  for (const Case& c : cases) Check(c);
}

// What lets an oversized message be thrown away as it comes: a frame's payload is told in the
// pieces that have arrived, not held back until the frame is whole.
TEST(FrameParserTest, TellsAFramesPayloadAsItArrives) {
  std::string frame = Masked(0x82, std::string(70000, 'z'));
  FrameParser parser(1 << 20);
  std::span<char> bytes(frame);
  const FrameEvent header = parser.Next(bytes.first(14 + 1000));
  EXPECT_EQ(header.kind, FrameEvent::Kind::kData);
  EXPECT_EQ(header.consumed, 14u + 1000u);
  EXPECT_EQ(header.data, std::string(1000, 'z'));
  EXPECT_FALSE(header.last);
  const FrameEvent rest = parser.Next(bytes.subspan(14 + 1000));
  EXPECT_EQ(rest.kind, FrameEvent::Kind::kData);
  EXPECT_EQ(rest.data.size(), 69000u);
  EXPECT_TRUE(rest.last);
}

}  // namespace
}  // namespace ww::realtime
