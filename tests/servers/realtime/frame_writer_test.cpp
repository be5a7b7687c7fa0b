// The frames the service writes, and a gathered write resumed after partial writes of every size.
#include "servers/realtime/websocket/frame_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ww::realtime {
namespace {

// The lengths sit on both sides of each boundary: 125 is the last that fits in the second byte,
// 126 to 65535 follow the marker 0x7E in two bytes, and 65536 needs 0x7F and eight bytes.
TEST(FrameWriterTest, HeadersTakeTheShortestLengthForm) {
  const struct {
    std::uint64_t length;
    std::string header;
  } cases[] = {
      {0, std::string("\x82\x00", 2)},
      {125, "\x82\x7D"},
      {126, std::string("\x82\x7E\x00\x7E", 4)},
      {65535, "\x82\x7E\xFF\xFF"},
      {65536, std::string("\x82\x7F\0\0\0\0\0\x01\0\0", 10)},
  };
  for (const auto& c : cases) {
    char header[kMaximumFrameHeader];
    const std::size_t size = WriteBinaryHeader(c.length, header);
    // The array is not initialised, so only the returned size is compared.
    EXPECT_EQ(std::string(header, size), c.header) << c.length;
  }
}

TEST(FrameWriterTest, ControlFramesCarryTheirPayloadAndAtMost125Bytes) {
  // The length 0x0A is 10: two bytes of code, 1008 being 0x03F0 high byte first, and eight of
  // reason.
  EXPECT_EQ(CloseFrame(1008, "flooding"),
            "\x88\x0A\x03\xF0"
            "flooding");
  // Code 0 gives a close with no payload at all, so the reason is dropped too.
  EXPECT_EQ(CloseFrame(0, "ignored"), std::string("\x88\x00", 2));
  // The code takes two of the 125 bytes, which leaves 123 of the 200 for the reason.
  const std::string longest = CloseFrame(1001, std::string(200, 'r'));
  EXPECT_EQ(longest.size(), 2u + 125u);
  EXPECT_EQ(longest[1], '\x7D');
  std::string frames;
  AppendControlFrame(ControlOpcode::kPong, "tick", frames);
  AppendControlFrame(ControlOpcode::kPing, "", frames);
  EXPECT_EQ(frames, std::string("\x8A\x04tick\x89\x00", 8));
}

Payload Make(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

// Writes the batch as a socket would that takes at most `step` bytes a call, through `room` pieces.
std::string WriteInSteps(WriteBatch& batch, std::size_t step, std::size_t room) {
  std::string wire;
  while (!batch.done()) {
    // Pieces are gathered afresh each round, because Advance may have stopped inside one. The loop
    // ends only if every round takes something, so step and room must be at least 1.
    std::vector<iovec> pieces(room);
    const std::size_t used = batch.Gather(pieces);
    std::size_t taken = 0;
    for (std::size_t i = 0; i < used && taken < step; ++i) {
      const std::size_t n = std::min(step - taken, pieces[i].iov_len);
      wire.append(static_cast<const char*>(pieces[i].iov_base), n);
      taken += n;
    }
    batch.Advance(taken);
  }
  return wire;
}

TEST(FrameWriterTest, ABatchWritesControlFramesThenOneMessageThenTheCloseWhateverEachCallTakes) {
  std::string control;
  AppendControlFrame(ControlOpcode::kPong, "p", control);
  const std::string close = CloseFrame(1000, "");
  // Three payloads of 3, 0 and 4 bytes share one header of length 7. The literal is split because
  // "abcdef" would otherwise be read as more hex digits of \x07.
  const std::string expected = control +
                               "\x82\x07"
                               "abcdefg" +
                               close;
  for (const std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{5}, expected.size()}) {
    for (const std::size_t room : {std::size_t{1}, std::size_t{2}, std::size_t{16}}) {
      SCOPED_TRACE("steps of " + std::to_string(step) + ", " + std::to_string(room) + " pieces");
      std::vector<Payload> queue = {Make("abc"), Make(""), Make("defg")};
      // Fill empties what it is given, so each round works on copies.
      std::string controlTaken = control;
      std::string closeTaken = close;
      WriteBatch batch;
      batch.Fill(controlTaken, queue, closeTaken);
      EXPECT_TRUE(queue.empty());
      EXPECT_TRUE(controlTaken.empty());
      EXPECT_TRUE(closeTaken.empty());
      // The pong frame is 3 bytes, so this is 3 + 7 = 10.
      EXPECT_EQ(batch.queuedBytes(), control.size() + 7) << "control frames and payloads, no header or close";
      EXPECT_EQ(WriteInSteps(batch, step, room), expected);
    }
  }
}

TEST(FrameWriterTest, ABatchWithoutPayloadsHasNoMessageHeader) {
  std::vector<Payload> none;
  std::string noControl;
  std::string close;
  WriteBatch batch;
  batch.Fill(noControl, none, close);
  EXPECT_TRUE(batch.empty());
  close = CloseFrame(1002, "");
  // The same batch is filled again, now with a close alone; an empty message header before it
  // would show in the bytes.
  batch.Fill(noControl, none, close);
  EXPECT_EQ(WriteInSteps(batch, 100, 4), CloseFrame(1002, ""));
}

}  // namespace
}  // namespace ww::realtime
