// Encoding commands and reading replies of RESP2.
#include "servers/realtime/directory/redis_protocol.h"

#include <charconv>

namespace ww::realtime {
namespace {

// Bounds that no reply of the directory comes near; past them the stream is taken as broken.
constexpr long long kMaximumBulkBytes = 64LL << 20;
constexpr long long kMaximumElements = 1 << 20;
constexpr int kMaximumDepth = 8;

}  // namespace

std::string EncodeRedisCommand(const std::vector<std::string>& arguments) {
  std::string command = "*" + std::to_string(arguments.size()) + "\r\n";
  for (const std::string& argument : arguments) {
    command += "$" + std::to_string(argument.size()) + "\r\n";
    command += argument;
    command += "\r\n";
  }
  return command;
}

void RedisReader::Feed(std::string_view bytes) {
  if (!error_.empty()) return;
  // What was read is dropped once it is most of the buffer, so the buffer stays near one reply.
  if (offset_ > 0 && offset_ * 2 >= buffer_.size()) {
    buffer_.erase(0, offset_);
    offset_ = 0;
  }
  buffer_.append(bytes);
}

std::optional<RedisReply> RedisReader::Next() {
  if (!error_.empty() || offset_ >= buffer_.size()) return std::nullopt;
  std::size_t at = offset_;
  RedisReply reply;
  switch (Parse(at, reply, 0)) {
    case Parsed::kDone:
      offset_ = at;
      return reply;
    case Parsed::kMore:
      return std::nullopt;
    case Parsed::kBad:
      if (error_.empty()) error_ = "not a Redis reply";
      return std::nullopt;
  }
  return std::nullopt;
}

RedisReader::Parsed RedisReader::Line(std::size_t& at, std::string_view& line) const {
  const auto end = buffer_.find("\r\n", at);
  if (end == std::string::npos) return Parsed::kMore;
  line = std::string_view(buffer_).substr(at, end - at);
  at = end + 2;
  return Parsed::kDone;
}

RedisReader::Parsed RedisReader::Number(std::size_t& at, long long& number) {
  std::string_view line;
  if (Line(at, line) == Parsed::kMore) return Parsed::kMore;
  auto [end, problem] = std::from_chars(line.data(), line.data() + line.size(), number);
  if (line.empty() || problem != std::errc() || end != line.data() + line.size()) {
    error_ = "a Redis reply holds a malformed number";
    return Parsed::kBad;
  }
  return Parsed::kDone;
}

RedisReader::Parsed RedisReader::Parse(std::size_t& at, RedisReply& reply, int depth) {
  if (at >= buffer_.size()) return Parsed::kMore;
  const char type = buffer_[at++];
  using Type = RedisReply::Type;
  switch (type) {
    case '+':
    case '-': {
      std::string_view line;
      if (Line(at, line) == Parsed::kMore) return Parsed::kMore;
      reply.type = type == '+' ? Type::kStatus : Type::kError;
      reply.text = line;
      return Parsed::kDone;
    }
    case ':': {
      reply.type = Type::kInteger;
      return Number(at, reply.integer);
    }
    case '$': {
      long long size = 0;
      if (Parsed parsed = Number(at, size); parsed != Parsed::kDone) return parsed;
      if (size == -1) {
        reply.type = Type::kNil;
        return Parsed::kDone;
      }
      if (size < 0 || size > kMaximumBulkBytes) {
        error_ = "a Redis reply holds a string of " + std::to_string(size) + " bytes";
        return Parsed::kBad;
      }
      const auto bytes = static_cast<std::size_t>(size);
      if (buffer_.size() - at < bytes + 2) return Parsed::kMore;
      if (buffer_.compare(at + bytes, 2, "\r\n") != 0) {
        error_ = "a Redis string does not end where its length says";
        return Parsed::kBad;
      }
      reply.type = Type::kString;
      reply.text = buffer_.substr(at, bytes);
      at += bytes + 2;
      return Parsed::kDone;
    }
    case '*': {
      long long count = 0;
      if (Parsed parsed = Number(at, count); parsed != Parsed::kDone) return parsed;
      if (count == -1) {
        reply.type = Type::kNil;
        return Parsed::kDone;
      }
      if (count < 0 || count > kMaximumElements || depth >= kMaximumDepth) {
        error_ = "a Redis reply holds an array it cannot take";
        return Parsed::kBad;
      }
      reply.type = Type::kArray;
      reply.elements.resize(static_cast<std::size_t>(count));
      for (RedisReply& element : reply.elements) {
        if (Parsed parsed = Parse(at, element, depth + 1); parsed != Parsed::kDone) return parsed;
      }
      return Parsed::kDone;
    }
    default:
      error_ = std::string("a Redis reply starts with the unknown type byte ") +
               std::to_string(static_cast<unsigned char>(type));
      return Parsed::kBad;
  }
}

}  // namespace ww::realtime
