// Redis's wire protocol (RESP2): commands as arrays of bulk strings, and an incremental reader of
// replies that takes bytes as they arrive, however the socket splits them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ww::realtime {

struct RedisReply {
  enum class Type { kStatus, kError, kInteger, kString, kNil, kArray };
  Type type = Type::kNil;
  std::string text;  // of a status, an error or a string
  long long integer = 0;
  std::vector<RedisReply> elements;

  bool IsString() const { return type == Type::kString; }
  bool IsArray() const { return type == Type::kArray; }
  bool IsError() const { return type == Type::kError; }
};

std::string EncodeRedisCommand(const std::vector<std::string>& arguments);

// Each value is read once, as soon as its bytes are in: an array under way keeps the elements read
// so far and goes on with the next one when more bytes come, so a long reply costs what its bytes
// do, whatever the pieces, and an array's announced length reserves nothing.
class RedisReader {
 public:
  void Feed(std::string_view bytes);
  // The next whole reply; nullopt while more bytes are needed, and for good once the bytes were
  // not RESP (then error() says why).
  std::optional<RedisReply> Next();
  const std::string& error() const { return error_; }

 private:
  enum class Parsed { kDone, kOpened, kMore, kBad };
  // An array whose elements are still to come.
  struct Open {
    RedisReply array;
    std::size_t left = 0;
  };

  Parsed Value(RedisReply& value);
  Parsed Bulk(std::size_t& at, RedisReply& value);
  Parsed Array(std::size_t& at, RedisReply& value);
  Parsed Line(std::size_t& at, std::string_view& line);
  Parsed Number(std::size_t& at, long long& number);
  // Puts a whole value into the array under way; true when that made the outermost reply whole.
  bool Place(RedisReply& value);

  std::string buffer_;
  std::size_t offset_ = 0;    // where the next value starts
  std::size_t searched_ = 0;  // how far the current line was searched for its end
  std::vector<Open> open_;    // the arrays under way, outermost first
  std::string error_;
};

}  // namespace ww::realtime
