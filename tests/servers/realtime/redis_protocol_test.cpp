// Redis's wire protocol as the directory speaks it: commands encoded as arrays of bulk strings,
// and replies read whole however the bytes are split, with nesting, errors, nil and bad input.
#include "servers/realtime/directory/redis_protocol.h"

#include <gtest/gtest.h>

#include <chrono>

namespace ww::realtime {
namespace {

using Type = RedisReply::Type;

// A reply as one line, so that a table can say what each should read as.
std::string Describe(const RedisReply& reply) {
  // The first character follows the type byte of the protocol, so a status and a string with the
  // same text read differently: +OK against "OK" in quotes.
  switch (reply.type) {
    case Type::kStatus:
      return "+" + reply.text;
    case Type::kError:
      return "-" + reply.text;
    case Type::kInteger:
      return ":" + std::to_string(reply.integer);
    case Type::kString:
      return "\"" + reply.text + "\"";
    case Type::kNil:
      return "nil";
    // Elements are described by the same function, so nesting shows as brackets within brackets,
    // as in ["0" ["k:a" "k:b"]].
    case Type::kArray: {
      std::string text = "[";
      for (std::size_t i = 0; i < reply.elements.size(); ++i)
        text += (i ? " " : "") + Describe(reply.elements[i]);
      return text + "]";
    }
  }
  return "?";
}

TEST(RedisProtocolTest, CommandsAreArraysOfBulkStrings) {
  // Lengths count bytes, and an empty argument is still sent, as $0. The last case gives its sizes
  // explicitly because a plain literal would end at the NUL: the argument has 6 bytes and the
  // whole command 4 + 4 + 5 + 4 + 8 = 25.
  const struct {
    std::vector<std::string> arguments;
    std::string bytes;
  } cases[] = {
      {{"PING"}, "*1\r\n$4\r\nPING\r\n"},
      {{"HSET", "ww:room:a", "node", ""}, "*4\r\n$4\r\nHSET\r\n$9\r\nww:room:a\r\n$4\r\nnode\r\n$0\r\n\r\n"},
      {{"SET", std::string("a\r\nb\0c", 6)}, std::string("*2\r\n$3\r\nSET\r\n$6\r\na\r\nb\0c\r\n", 25)},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeRedisCommand(c.arguments), c.bytes) << c.arguments.front();
}

// Each entry is exactly one reply, which both tests below rely on: one cuts it at each position,
// the other joins them all into one stream.
const struct {
  std::string bytes;
  std::string reads;
} kReplies[] = {
    {"+OK\r\n", "+OK"},
    {"-ERR unknown command\r\n", "-ERR unknown command"},
    {":0\r\n", ":0"},
    {":-42\r\n", ":-42"},
    {"$5\r\nhello\r\n", "\"hello\""},
    {"$0\r\n\r\n", "\"\""},
    {"$4\r\na\r\nb\r\n", "\"a\r\nb\""},
    {"$-1\r\n", "nil"},
    {"*-1\r\n", "nil"},
    {"*0\r\n", "[]"},
    {"*2\r\n$1\r\n0\r\n*2\r\n$3\r\nk:a\r\n$3\r\nk:b\r\n", "[\"0\" [\"k:a\" \"k:b\"]]"},
    {"*4\r\n$8\r\npmessage\r\n$1\r\n*\r\n$-1\r\n:3\r\n", "[\"pmessage\" \"*\" nil :3]"},
    {"*2\r\n:1\r\n-ERR inside\r\n", "[:1 -ERR inside]"},
};

TEST(RedisProtocolTest, EveryReplyReadsTheSameHoweverItsBytesAreSplit) {
  for (const auto& c : kReplies) {
    // Split 0 feeds nothing first and then everything; a split at the full size feeds the reply in
    // one go.
    for (std::size_t split = 0; split <= c.bytes.size(); ++split) {
      RedisReader reader;
      reader.Feed(std::string_view(c.bytes).substr(0, split));
      auto reply = reader.Next();
      // No proper prefix may yield a reply. ":-42" without its line end, for one, could still go
      // on with more digits.
      if (split < c.bytes.size()) {
        EXPECT_FALSE(reply) << "a reply from " << split << " of " << c.bytes.size() << " bytes";
        reader.Feed(std::string_view(c.bytes).substr(split));
        reply = reader.Next();
      }
      ASSERT_TRUE(reply) << c.bytes << " split at " << split;
      EXPECT_EQ(Describe(*reply), c.reads) << "split at " << split;
      // The reply is handed out once and leaves nothing behind, and having waited for more bytes
      // has not been taken for an error.
      EXPECT_FALSE(reader.Next());
      EXPECT_EQ(reader.error(), "");
    }
  }
}

TEST(RedisProtocolTest, PipelinedRepliesComeOutInOrderOneByteAtATime) {
  std::string all;
  std::vector<std::string> expected;
  for (const auto& c : kReplies) {
    all += c.bytes;
    expected.push_back(c.reads);
  }
  RedisReader reader;
  std::vector<std::string> read;
  for (char byte : all) {
    // Asking after each byte shows that a reply comes out as soon as its last byte is in, and that
    // the next one starts cleanly after it.
    reader.Feed(std::string_view(&byte, 1));
    while (auto reply = reader.Next()) read.push_back(Describe(*reply));
  }
  EXPECT_EQ(read, expected);
}

// Read again from its start with every piece, or with its announced elements made up front, a
// reply this long in pieces this small would take minutes.
TEST(RedisProtocolTest, ALongReplyInSmallPiecesIsReadInTimeItsBytesTake) {
  constexpr int kElements = 200000;
  // Each element takes 4 bytes, so the reply is 800,009 bytes with its 9-byte header, and pieces
  // of 64 make 12,501 calls of Feed and Next.
  std::string bytes = "*" + std::to_string(kElements) + "\r\n";
  for (int i = 0; i < kElements; ++i) bytes += ":" + std::to_string(i % 10) + "\r\n";
  RedisReader reader;
  std::optional<RedisReply> reply;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t at = 0; at < bytes.size(); at += 64) {
    reader.Feed(std::string_view(bytes).substr(at, 64));
    // Next comes up empty for each piece but the last, so the reply is kept outside the loop.
    if (auto read = reader.Next()) reply = std::move(read);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  ASSERT_TRUE(reply) << reader.error();
  ASSERT_EQ(reply->elements.size(), static_cast<std::size_t>(kElements));
  // Element i holds i % 10, so element 12345 must be 5; a lost or doubled element before it would
  // shift the value.
  EXPECT_EQ(reply->elements[12345].integer, 5);
  EXPECT_FALSE(reader.Next());
}

TEST(RedisProtocolTest, BytesThatAreNotRespStopTheReaderForGood) {
  // A length of -1 means nil, but other negative lengths are errors. The string of 99999999999
  // bytes is refused on its length line alone, without waiting for the content. In the last case
  // nine arrays are nested in each other, deeper than the reader takes.
  const struct {
    std::string bytes;
    std::string error;
  } cases[] = {
      {"?what\r\n", "a Redis reply starts with the unknown type byte 63"},
      {":12x\r\n", "a Redis reply holds a malformed number"},
      {"$\r\n", "a Redis reply holds a malformed number"},
      {"$3\r\nabcd\r\n", "a Redis string does not end where its length says"},
      {"$-2\r\n", "a Redis reply holds a string of -2 bytes"},
      {"$99999999999\r\n", "a Redis reply holds a string of 99999999999 bytes"},
      {"*-5\r\n", "a Redis reply holds an array it cannot take"},
      {"*1\r\n*1\r\n*1\r\n*1\r\n*1\r\n*1\r\n*1\r\n*1\r\n*1\r\n:1\r\n",
       "a Redis reply holds an array it cannot take"},
  };
  for (const auto& c : cases) {
    RedisReader reader;
    reader.Feed(c.bytes);
    EXPECT_FALSE(reader.Next()) << c.bytes;
    EXPECT_EQ(reader.error(), c.error) << c.bytes;
    // Once the framing is lost there is no telling where the next reply starts, so even a
    // well-formed one must not be read.
    reader.Feed("+OK\r\n");
    EXPECT_FALSE(reader.Next()) << "nothing is read after a broken stream";
  }
}

}  // namespace
}  // namespace ww::realtime
