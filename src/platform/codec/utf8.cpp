// utf8proc wrappers; every path decodes through one lenient decoder so bad bytes behave the same.
#include "platform/codec/utf8.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace ww::codec {
namespace {

// Decodes UTF-8 one code point at a time and builds case mapping, counting, normalisation and log
// excerpts on that. DecodeAt yields a Step, ForEachCodepoint walks the text by steps, and MapEach
// writes each mapped code point back through Append. IsValidUtf8 and LogExcerpt run their own
// loops because they need the valid flag, which ForEachCodepoint does not pass on. The character
// tests take a single code point and rest on Category.
struct Step {
  char32_t codepoint;
  std::size_t length;
  // Tells a bad byte from a real U+FFFD in the text, which has the same code point but a length of
  // 3.
  bool valid;
};

// One code point at text[at]; a byte that starts no valid sequence is one step of U+FFFD.
Step DecodeAt(std::string_view text, std::size_t at) {
  utf8proc_int32_t codepoint = 0;
  const auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                                       static_cast<utf8proc_ssize_t>(text.size() - at), &codepoint);
  // Using up one byte keeps the callers' loops moving. The bytes E2 82 41 give U+FFFD twice, then
  // "A".
  if (length <= 0) return {kReplacementCharacter, 1, false};
  return {static_cast<char32_t>(codepoint), static_cast<std::size_t>(length), true};
}

template <typename Visit>
void ForEachCodepoint(std::string_view text, Visit visit) {
  for (std::size_t at = 0; at < text.size();) {
    const Step step = DecodeAt(text, at);
    visit(step.codepoint);
    at += step.length;
  }
}

void Append(std::string& out, char32_t codepoint) {
  auto value = static_cast<utf8proc_int32_t>(codepoint);
  // Surrogates lie below the upper limit but are not valid either. After this check the encoded
  // length is 1 to 4 bytes, which the buffer holds.
  if (codepoint > 0x10FFFF || !utf8proc_codepoint_valid(value)) value = kReplacementCharacter;
  utf8proc_uint8_t buffer[4];
  const auto length = utf8proc_encode_char(value, buffer);
  out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

template <typename Map>
std::string MapEach(std::string_view text, Map map) {
  std::string out;
  // Only a starting size: a bad byte grows from one byte to the three of U+FFFD.
  out.reserve(text.size());
  ForEachCodepoint(text, [&](char32_t c) { Append(out, map(c)); });
  return out;
}

// utf8proc_map allocates its result with malloc, so it goes back through free and not delete.
struct FreeDeleter {
  void operator()(utf8proc_uint8_t* p) const { std::free(p); }
};

}  // namespace

// The length in bytes can change even though the code point count does not: "ß" takes two bytes,
// "ẞ" three.
std::string ToUpper(std::string_view text) {
  return MapEach(text, [](char32_t c) {
    return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
  });
}

std::string ToLower(std::string_view text) {
  return MapEach(text, [](char32_t c) {
    return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
  });
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const Step step = DecodeAt(text, at);
    if (!step.valid) return false;
    at += step.length;
  }
  return true;
}

std::string ToNfc(std::string_view text) {
  // utf8proc refuses invalid input as a whole, so bad bytes are replaced first.
  const std::string clean = MapEach(text, [](char32_t c) { return c; });
  utf8proc_uint8_t* mapped = nullptr;
  // Composition joins a base letter and its mark: "e" with U+0301 (65 CC 81) becomes "é" (C3 A9).
  const auto length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(clean.data()),
                                   static_cast<utf8proc_ssize_t>(clean.size()), &mapped,
                                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  const std::unique_ptr<utf8proc_uint8_t, FreeDeleter> owner(mapped);
  // If mapping fails, the caller still gets valid UTF-8, only not normalised.
  if (length < 0) return clean;
  return std::string(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
}

std::size_t CodepointCount(std::string_view text) {
  std::size_t count = 0;
  ForEachCodepoint(text, [&](char32_t) { ++count; });
  return count;
}

std::string LogExcerpt(std::string_view text, std::size_t maxBytes) {
  static constexpr std::string_view kEllipsis = "\u2026";
  // What is shown is never longer than the text, so a text within the bound is never cut.
  const std::size_t room =
      text.size() <= maxBytes ? maxBytes : maxBytes - std::min(maxBytes, kEllipsis.size());
  std::string excerpt;
  for (std::size_t at = 0; at < text.size();) {
    const Step step = DecodeAt(text, at);
    const utf8proc_category_t category = Category(step.codepoint);
    const bool shown = step.valid && category != UTF8PROC_CATEGORY_CC && category != UTF8PROC_CATEGORY_ZL &&
                       category != UTF8PROC_CATEGORY_ZP;
    // A bad byte becomes one "?", and so does a whole control character of two bytes such as
    // U+0085. A real U+FFFD in the text is valid and stays.
    const std::string_view piece = shown ? text.substr(at, step.length) : "?";
    // For 12 plain letters and a maxBytes of 10 the room is 10 - 3 = 7, so seven letters and the
    // three-byte ellipsis make exactly 10 bytes.
    if (excerpt.size() + piece.size() > room) return excerpt + std::string(kEllipsis);
    excerpt += piece;
    at += step.length;
  }
  return excerpt;
}

std::u32string Decode(std::string_view text) {
  std::u32string out;
  // Each code point takes at least one byte, so this is enough for the whole result.
  out.reserve(text.size());
  ForEachCodepoint(text, [&](char32_t c) { out.push_back(c); });
  return out;
}

std::string Encode(std::u32string_view codepoints) {
  std::string out;
  out.reserve(codepoints.size());
  for (char32_t c : codepoints) Append(out, c);
  return out;
}

utf8proc_category_t Category(char32_t codepoint) {
  // Values past the Unicode range count as unassigned, so the tests below answer false for them.
  if (codepoint > 0x10FFFF) return UTF8PROC_CATEGORY_CN;
  return utf8proc_category(static_cast<utf8proc_int32_t>(codepoint));
}

bool IsLetter(char32_t codepoint) {
  switch (Category(codepoint)) {
    // Combining marks are not letters here: a decomposed "é" is a letter followed by a non-letter,
    // while its NFC form is one letter.
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
      return true;
    default:
      return false;
  }
}

bool IsDigit(char32_t codepoint) { return Category(codepoint) == UTF8PROC_CATEGORY_ND; }

bool IsWhitespace(char32_t codepoint) {
  // These are control characters (category Cc), which the separator categories below would miss.
  if ((codepoint >= U'\t' && codepoint <= U'\r') || codepoint == U'\u0085') return true;
  const utf8proc_category_t category = Category(codepoint);
  return category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL ||
         category == UTF8PROC_CATEGORY_ZP;
}

bool IsPunctuation(char32_t codepoint) {
  switch (Category(codepoint)) {
    // Symbols have categories of their own, so "$" and "+" are not punctuation, while "_" and "%"
    // are.
    case UTF8PROC_CATEGORY_PC:
    case UTF8PROC_CATEGORY_PD:
    case UTF8PROC_CATEGORY_PS:
    case UTF8PROC_CATEGORY_PE:
    case UTF8PROC_CATEGORY_PI:
    case UTF8PROC_CATEGORY_PF:
    case UTF8PROC_CATEGORY_PO:
      return true;
    default:
      return false;
  }
}

}  // namespace ww::codec
