// Hex key files: read with white space ignored, created once with owner-only access.
#include "servers/common/key_file.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <sstream>

namespace ww::server {
namespace {

// Converts keys between raw bytes and hex text files. CreateKeyFile draws random bytes from
// libsodium and writes them through ToHex; ReadKeyFile drops white space and decodes pairs of
// digits through HexValue, where -1 marks a character that is no hex digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

}  // namespace

std::string ToHex(const std::uint8_t* data, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    hex.push_back(kDigits[data[i] >> 4]);
    hex.push_back(kDigits[data[i] & 0xf]);
  }
  return hex;
}

std::optional<Key> ReadKeyFile(const std::filesystem::path& file, std::size_t bytes, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read the key file " + file.string();
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string digits;
  for (const char c : text.str()) {
    if (!std::isspace(static_cast<unsigned char>(c))) digits.push_back(c);
  }
  Key key;
  // Decoding stops at the first bad pair and leaves the key short, which the size test below turns
  // into an error.
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    const int high = HexValue(digits[i]), low = HexValue(digits[i + 1]);
    if (high < 0 || low < 0) break;
    key.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  // Both tests are needed: for 32 bytes, 65 digits still decode to 32 bytes and fail only the
  // first, while 64 characters with a "g" among them fail only the second.
  if (digits.size() != bytes * 2 || key.size() != bytes) {
    error = "the key file " + file.string() + " must hold " + std::to_string(bytes * 2) + " hex digits";
    return std::nullopt;
  }
  return key;
}

std::optional<Key> CreateKeyFile(const std::filesystem::path& file, std::size_t bytes, std::string& error) {
  // Must come before randombytes_buf; a result of 1 means libsodium was already started, so only
  // negative values are failures.
  if (sodium_init() < 0) {
    error = "libsodium cannot start";
    return std::nullopt;
  }
  Key key(bytes);
  randombytes_buf(key.data(), key.size());
  const std::string text = ToHex(key.data(), key.size()) + "\n";
  // O_EXCL refuses an existing file, and the mode given at creation leaves no moment at which
  // others could read the key.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot create the key file " + file.string();
    return std::nullopt;
  }
  const bool written =
      ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) {
    // A partial file left behind would make the next creation fail on O_EXCL.
    std::filesystem::remove(file);
    error = "cannot write the key file " + file.string();
    return std::nullopt;
  }
  return key;
}

}  // namespace ww::server
