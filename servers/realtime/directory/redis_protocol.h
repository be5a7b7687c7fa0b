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

class RedisReader {
 public:
  void Feed(std::string_view bytes);
  // The next whole reply; nullopt while more bytes are needed, and for good once the bytes were
  // not RESP (then error() says why).
  std::optional<RedisReply> Next();
  const std::string& error() const { return error_; }

 private:
  enum class Parsed { kDone, kMore, kBad };
  Parsed Parse(std::size_t& at, RedisReply& reply, int depth);
  Parsed Line(std::size_t& at, std::string_view& line) const;
  Parsed Number(std::size_t& at, long long& number);

  std::string buffer_;
  std::size_t offset_ = 0;  // where the next reply starts
  std::string error_;
};

}  // namespace ww::realtime
