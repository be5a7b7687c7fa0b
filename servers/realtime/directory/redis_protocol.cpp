// Encoding commands and reading replies of RESP2.
#include "servers/realtime/directory/redis_protocol.h"

#include <algorithm>
#include <charconv>

namespace ww::realtime {
namespace {

// Bounds that no reply of the directory comes near; past them the stream is taken as broken.
constexpr long long kMaximumBulkBytes = 64LL << 20;
constexpr long long kMaximumElements = 1 << 20;
constexpr std::size_t kMaximumDepth = 8;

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
  // What was read is dropped once it is most of the buffer, so the buffer stays near one value.
  if (offset_ > 0 && offset_ * 2 >= buffer_.size()) {
    buffer_.erase(0, offset_);
    searched_ -= offset_;
    offset_ = 0;
  }
  buffer_.append(bytes);
}

std::optional<RedisReply> RedisReader::Next() {
  while (error_.empty()) {
    RedisReply value;
    switch (Value(value)) {
      case Parsed::kMore:
        return std::nullopt;
      case Parsed::kBad:
        return std::nullopt;
      case Parsed::kOpened:
        break;
      case Parsed::kDone:
        if (Place(value)) return value;
        break;
    }
  }
  return std::nullopt;
}

bool RedisReader::Place(RedisReply& value) {
  while (!open_.empty()) {
    Open& innermost = open_.back();
    innermost.array.elements.push_back(std::move(value));
    if (--innermost.left > 0) return false;
    value = std::move(innermost.array);
    open_.pop_back();
  }
  return true;
}

// One value from where the last one ended; the bytes it used are passed over only once it is
// whole (or, for an array, once its header is).
RedisReader::Parsed RedisReader::Value(RedisReply& value) {
  if (offset_ >= buffer_.size()) return Parsed::kMore;
  std::size_t at = offset_ + 1;
  Parsed parsed = Parsed::kBad;
  const char type = buffer_[offset_];
  switch (type) {
    case '+':
    case '-': {
      std::string_view line;
      parsed = Line(at, line);
      value.type = type == '+' ? RedisReply::Type::kStatus : RedisReply::Type::kError;
      value.text = line;
      break;
    }
    case ':':
      value.type = RedisReply::Type::kInteger;
      parsed = Number(at, value.integer);
      break;
    case '$':
      parsed = Bulk(at, value);
      break;
    case '*':
      parsed = Array(at, value);
      break;
    default:
      error_ = "a Redis reply starts with the unknown type byte " +
               std::to_string(static_cast<unsigned char>(type));
      return Parsed::kBad;
  }
  if (parsed == Parsed::kDone || parsed == Parsed::kOpened) offset_ = searched_ = at;
  return parsed;
}

RedisReader::Parsed RedisReader::Bulk(std::size_t& at, RedisReply& value) {
  long long size = 0;
  if (Parsed parsed = Number(at, size); parsed != Parsed::kDone) return parsed;
  if (size == -1) return Parsed::kDone;  // nil, as a value starts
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
  value.type = RedisReply::Type::kString;
  value.text = buffer_.substr(at, bytes);
  at += bytes + 2;
  return Parsed::kDone;
}

RedisReader::Parsed RedisReader::Array(std::size_t& at, RedisReply& value) {
  long long count = 0;
  if (Parsed parsed = Number(at, count); parsed != Parsed::kDone) return parsed;
  if (count == -1) return Parsed::kDone;  // nil, as a value starts
  if (count < 0 || count > kMaximumElements || open_.size() >= kMaximumDepth) {
    error_ = "a Redis reply holds an array it cannot take";
    return Parsed::kBad;
  }
  value.type = RedisReply::Type::kArray;
  if (count == 0) return Parsed::kDone;
  open_.push_back({std::move(value), static_cast<std::size_t>(count)});
  return Parsed::kOpened;
}

// A line still without its end is searched again only from where the last search stopped.
RedisReader::Parsed RedisReader::Line(std::size_t& at, std::string_view& line) {
  const auto end = buffer_.find("\r\n", std::max(at, searched_));
  if (end == std::string::npos) {
    // The last byte may be the line's '\r'.
    searched_ = std::max(at, buffer_.size() - 1);
    return Parsed::kMore;
  }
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

}  // namespace ww::realtime
