// Request-target decoding for the content server.
#include "servers/content/request_target.h"

#include <algorithm>
#include <cstdint>

namespace ww::content {
namespace {

// Turns a raw target into a path in a fixed order: cut the query, decode the escapes, then check
// the decoded bytes. The checks come after decoding because %2e%2e or %5C would go unnoticed in
// the raw text. DecodeRequestPath runs them as one chain, in which the first failure sets the
// error and skips the rest.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Runs between escapes are copied whole: every request's path passes through here.
bool PercentDecode(std::string_view in, std::string& out) {
  out.reserve(in.size());
  // Each turn copies up to the next "%" and decodes one escape, whose three bytes the step of 3
  // passes. For /a%20b the first run is /a, the escape at 2 adds a space, and the next turn starts
  // at 5 with b.
  for (std::size_t i = 0; i < in.size(); i += 3) {
    const std::size_t escape = std::min(in.find('%', i), in.size());
    out.append(in.substr(i, escape - i));
    i = escape;
    if (i == in.size()) break;
    if (i + 2 >= in.size()) return false;
    int high = HexValue(in[i + 1]);
    int low = HexValue(in[i + 2]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
  }
  return true;
}

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, at most U+10FFFF.
bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {  // most of a path
      ++i;
      continue;
    }
    int extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) return false;
    // The lead byte carries 5, 4 or 3 bits of the code when 1, 2 or 3 bytes follow. C3 A9 gives 3,
    // then 3 * 64 + 0x29 = 0xE9.
    std::uint32_t code = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // A code below the smallest for its length is overlong: C0 80 gives 0, under 0x80.
    if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

bool HasDotSegment(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    if (segment == "." || segment == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

DecodedPath DecodeRequestPath(std::string_view target) {
  DecodedPath result;
  // Cut before decoding, so an encoded %3F stays in the path.
  std::string_view path = target.substr(0, target.find('?'));
  if (!path.starts_with('/')) {
    result.error = "the request target must be a path starting with /";
  } else if (!PercentDecode(path, result.path)) {
    result.error = "bad percent-encoding in the path";
  } else if (result.path.find('\0') != std::string::npos || result.path.find('\\') != std::string::npos) {
    result.error = "the path holds a NUL or a backslash";
  } else if (!IsUtf8(result.path)) {
    result.error = "the path is not UTF-8";
  } else if (HasDotSegment(result.path)) {
    result.error = "the path holds a . or .. segment";
  }
  // A failed decoding can leave part of the path behind.
  if (!result.ok()) result.path.clear();
  return result;
}

}  // namespace ww::content
