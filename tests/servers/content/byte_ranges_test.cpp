// Range requests: which ranges of a file are sent, how they go over the wire, and that thousands
// of ranges in one request cost the server neither memory nor bytes on the wire.
#include "servers/content/byte_ranges.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <future>
#include <string>
#include <vector>

#include "servers/content/fixture.h"
#include "servers/support/program.h"

namespace ww::content {
namespace {

using Answer = RangeChoice::Answer;

// Checks the choice of ranges as a plain function, then the replies over raw sockets, then the
// cost under load. Spread builds headers of one-byte ranges: Spread(3, 2) gives
// "bytes=0-0,2-2,4-4", and a step of 0 repeats the same range. RangeGet wraps such a header in a
// request, and Letters makes file contents in which a wrong offset shows. The reply test uses a
// server inside the test process, while the load test starts the server program on its own, so
// that its memory can be measured apart from the test's.
std::string Spread(int count, int step) {
  std::string header = "bytes=";
  for (int i = 0; i < count; ++i)
    header += (i ? "," : "") + std::to_string(i * step) + "-" + std::to_string(i * step);
  return header;
}

TEST(ByteRanges, OneOrAFewRangesWithinTheFileAreSentAndTheRestIsSettled) {
  // The size is that of the file, and both ends of a range are inclusive. The ranges stay empty
  // unless the answer is kParts.
  struct Case {
    std::string header;
    std::uint64_t size;
    Answer answer;
    std::vector<ByteRange> ranges;
  };
  // For a file of 100 bytes, "-10" means the last ten, 90 to 99, and "-200" is cut to the whole
  // file. Ends past the file become 99, even when the number is too big for 64 bits. Ranges keep
  // the order asked for, and one outside the file is dropped if another fits. Eight ranges are
  // accepted; nine are refused, although 0 to 16 all lie within the file.
  const std::vector<Case> cases = {
      {"bytes=0-9", 100, Answer::kParts, {{0, 9}}},
      {"bytes=90-", 100, Answer::kParts, {{90, 99}}},
      {"bytes=-10", 100, Answer::kParts, {{90, 99}}},
      {"bytes=-200", 100, Answer::kParts, {{0, 99}}},
      {"bytes=95-200", 100, Answer::kParts, {{95, 99}}},
      {"BYTES=0-0", 100, Answer::kParts, {{0, 0}}},
      {"bytes=0-99999999999999999999999", 100, Answer::kParts, {{0, 99}}},
      {"bytes=10-14,0-4", 100, Answer::kParts, {{10, 14}, {0, 4}}},
      {"bytes= 0-4 ,, 5-9", 100, Answer::kParts, {{0, 4}, {5, 9}}},
      {"bytes=0-9,200-300", 100, Answer::kParts, {{0, 9}}},
      {Spread(8, 2),
       100,
       Answer::kParts,
       {{0, 0}, {2, 2}, {4, 4}, {6, 6}, {8, 8}, {10, 10}, {12, 12}, {14, 14}}},
      // Overlapping ranges and headers that are not a list of byte ranges: the whole file.
      {"bytes=0-50,40-60", 100, Answer::kWhole, {}},
      {"bytes=0-,0-", 100, Answer::kWhole, {}},
      {"bytes=-10,85-", 100, Answer::kWhole, {}},
      {"bytes=9-0", 100, Answer::kWhole, {}},
      {"bytes=abc", 100, Answer::kWhole, {}},
      {"bytes=1-2-3", 100, Answer::kWhole, {}},
      {"bytes=", 100, Answer::kWhole, {}},
      {"items=0-9", 100, Answer::kWhole, {}},
      // Nothing within the file, or more ranges than are sent at once.
      {"bytes=100-", 100, Answer::kUnsatisfiable, {}},
      {"bytes=99999999999999999999999-", 100, Answer::kUnsatisfiable, {}},
      {"bytes=-0", 100, Answer::kUnsatisfiable, {}},
      {"bytes=0-", 0, Answer::kUnsatisfiable, {}},
      {"bytes=-5", 0, Answer::kUnsatisfiable, {}},
      {Spread(9, 2), 100, Answer::kUnsatisfiable, {}},
      {Spread(2700, 0), 100, Answer::kUnsatisfiable, {}},
  };
  for (const Case& c : cases) {
    const RangeChoice choice = ChooseRanges(c.header, c.size);
    // The header is cut in messages because Spread(2700, 0) is 10805 characters long.
    EXPECT_EQ(choice.answer, c.answer) << c.header.substr(0, 60);
    EXPECT_EQ(choice.ranges, c.ranges) << c.header.substr(0, 60);
    // A reason is given exactly when the ranges are refused.
    EXPECT_EQ(choice.why.empty(), c.answer != Answer::kUnsatisfiable) << c.header.substr(0, 60);
  }
}

// Extra header lines must bring their own line end, as they go in just before the Connection line.
// Asking for a close matters because SendRaw reads until the server closes.
std::string RangeGet(const std::string& range, const std::string& extra = "") {
  return "GET /" + std::string(testing::ServedContent::kWordlist) +
         " HTTP/1.1\r\nHost: localhost\r\nRange: " + range + "\r\n" + extra + "Connection: close\r\n\r\n";
}

// Byte i is the letter i % 26, so bytes 0-1 are "ab" and byte 26 is "a" again.
std::string Letters(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>('a' + i % 26);
  return bytes;
}

TEST(ByteRangeReplies, PartsComeWithTheirPositionsAndTheWholeFileWhenThatIsCheaper) {
  testing::ServedContent served;
  ASSERT_TRUE(served.server);
  const std::string file = Letters(1000);
  // The server is already running, so it has to serve the new 1000 bytes and not the short list it
  // started with.
  served.content.Write(testing::ServedContent::kWordlist, file);

  testing::RawReply one = testing::SendRaw(served.port(), RangeGet("bytes=10-19"));
  EXPECT_EQ(one.status, 206);
  EXPECT_EQ(one.body, file.substr(10, 10));
  EXPECT_NE(one.head.find("Content-Range: bytes 10-19/1000"), std::string::npos) << one.head;

  testing::RawReply two = testing::SendRaw(served.port(), RangeGet("bytes=900-,0-1"));
  EXPECT_EQ(two.status, 206);
  EXPECT_NE(two.head.find("Content-Type: multipart/byteranges; boundary="), std::string::npos) << two.head;
  // The open range 900- is reported with its real end, 999, and the data follows the blank line
  // after the part's headers.
  const std::size_t last = two.body.find("Content-Range: bytes 900-999/1000\r\n\r\n" + file.substr(900));
  const std::size_t first = two.body.find("Content-Range: bytes 0-1/1000\r\n\r\nab\r\n");
  EXPECT_NE(last, std::string::npos);
  // The tail was asked for first, so its part comes first.
  EXPECT_LT(last, first);
  EXPECT_LT(two.body.size(), file.size());

  struct Whole {
    std::string request;
    int status;
  };
  // Each of these gets the full length of 1000 despite its Range header: many tiny parts, ranges
  // that overlap at 400-500, an If-Range condition, and a HEAD request.
  const std::vector<Whole> wholes = {
      {RangeGet(Spread(8, 2)), 200},  // the parts' headers would outweigh the file
      {RangeGet("bytes=0-500,400-600"), 200},
      {RangeGet("bytes=0-9", "If-Range: \"v1\"\r\n"), 200},
      {"HEAD /" + std::string(testing::ServedContent::kWordlist) +
           " HTTP/1.1\r\nRange: bytes=0-9\r\nConnection: close\r\n\r\n",
       200},
  };
  for (const Whole& c : wholes) {
    testing::RawReply reply = testing::SendRaw(served.port(), c.request);
    EXPECT_EQ(reply.status, c.status) << c.request;
    EXPECT_NE(reply.head.find("Content-Length: 1000"), std::string::npos) << c.request;
  }
  // The last byte is 999, so 1000 is the first start that lies outside.
  testing::RawReply outside = testing::SendRaw(served.port(), RangeGet("bytes=1000-"));
  EXPECT_EQ(outside.status, 416);
  EXPECT_NE(outside.head.find("Content-Range: bytes */1000"), std::string::npos) << outside.head;
  EXPECT_EQ(outside.body, "no range lies within the file\n");
}

TEST(ByteRangeReplies, TwentyRequestsOfThousandsOfRangesAtOnceCostLittle) {
  testing::TemporaryFolder folder;
  const std::string file = Letters(100 * 1024);
  folder.Write("content/" + std::string(testing::ServedContent::kWordlist), file);
  server::testing::Program program(
      WW_CONTENT_SERVER_PROGRAM, {"--port", "0", "--content", (folder.path() / "content").string(), "--data",
                                  (folder.path() / "data").string()});
  const int port = program.WaitForPort();
  ASSERT_GT(port, 0);
  // Taken once the port is known, so that the cost of starting up is not counted as growth.
  const long before = program.ResidentBytes();

  // The header is 8 + 2699 * 3 = 8105 characters. Sending the 100 KiB file for each range would
  // make about 264 MiB for one request.
  std::string ranges = "bytes=0-";
  for (int i = 1; i < 2700; ++i) ranges += ",0-";
  const std::string request = RangeGet(ranges);
  ASSERT_LT(request.size(), 8300u);
  std::vector<std::future<testing::RawReply>> replies;
  // The async policy gives each request its own thread; a deferred one would run only at get(),
  // one after another.
  for (int i = 0; i < 20; ++i)
    replies.push_back(std::async(std::launch::async, [&] { return testing::SendRaw(port, request); }));
  for (auto& pending : replies) {
    const testing::RawReply reply = pending.get();
    // A refusal passes, and so does a real reply of at most two file sizes, 204800 bytes. Status 0
    // means no HTTP reply came.
    EXPECT_TRUE(reply.status == 416 || (reply.status != 0 && reply.body.size() <= 2 * file.size()))
        << reply.status << " with " << reply.body.size() << " bytes";
  }
  // The peak, which a reply built and freed between two looks would still show.
  const long growth = program.PeakResidentBytes() - before;
  // The limit is 100 MiB for all twenty requests together, less than one fully expanded reply
  // would take.
  EXPECT_LT(growth, 100L << 20) << "grew by " << growth / 1024 << " KiB";
  // An exit code of 0 after SIGTERM shows that the program ended by itself and was not killed by
  // the signal.
  kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.WaitForExit(), 0);
}

}  // namespace
}  // namespace ww::content
