// Reading a Range header and settling what of the file to send.
#include "servers/content/byte_ranges.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace ww::content {
namespace {

// Turns a Range header and a file size into the parts to send, an unsatisfiable answer, or the
// RangeChoice as it was constructed. ChooseRanges splits the list at commas, ReadSpec parses an
// element, Resolve clips it to the file, and Overlap looks at the ranges that remain. Another
// unit, a malformed element or overlapping ranges yield the untouched choice. Ranges outside the
// file are dropped as long as another lies within it.
constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();

// One element of the list as written: "FIRST-LAST", "FIRST-" or "-SUFFIX".
struct RangeSpec {
  bool suffix = false;
  bool open = false;
  std::uint64_t first = 0;
  std::uint64_t last = 0;  // the suffix length for a suffix
};

// Digits, saturating at the largest value: a position past any file is as good as infinite.
bool TakeNumber(std::string_view& text, std::uint64_t& out) {
  std::size_t count = 0;
  out = 0;
  for (; count < text.size() && text[count] >= '0' && text[count] <= '9'; ++count) {
    const auto digit = static_cast<std::uint64_t>(text[count] - '0');
    // The test comes before the multiplication, so nothing wraps: 18446744073709551615 is still
    // read exactly, one more saturates, and further digits keep it there.
    out = out > (kLargest - digit) / 10 ? kLargest : out * 10 + digit;
  }
  text.remove_prefix(count);
  // Tells a written "0" from no digits at all.
  return count > 0;
}

bool ReadSpec(std::string_view text, RangeSpec& spec) {
  if (text.starts_with('-')) {
    text.remove_prefix(1);
    spec.suffix = true;
    return TakeNumber(text, spec.last) && text.empty();
  }
  if (!TakeNumber(text, spec.first) || !text.starts_with('-')) return false;
  text.remove_prefix(1);
  spec.open = text.empty();
  // "5-" is open and "5-9" is closed; "9-5" and "5-9x" are malformed.
  return spec.open || (TakeNumber(text, spec.last) && text.empty() && spec.last >= spec.first);
}

// The bytes of the file the range covers, or nullopt when it lies outside the file.
std::optional<ByteRange> Resolve(const RangeSpec& spec, std::uint64_t fileSize) {
  if (fileSize == 0) return std::nullopt;
  if (spec.suffix) {
    if (spec.last == 0) return std::nullopt;
    // In a 1000-byte file "-300" gives 700 to 999, and "-5000" gives the whole file, 0 to 999. The
    // empty file was turned away above, so fileSize - 1 cannot wrap.
    return ByteRange{fileSize > spec.last ? fileSize - spec.last : 0, fileSize - 1};
  }
  if (spec.first >= fileSize) return std::nullopt;
  // "900-2000" of 1000 bytes is cut to 900 to 999.
  return ByteRange{spec.first, spec.open ? fileSize - 1 : std::min(spec.last, fileSize - 1)};
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool StartsWithBytesUnit(std::string_view header) {
  constexpr std::string_view kUnit = "bytes=";
  if (header.size() < kUnit.size()) return false;
  for (std::size_t i = 0; i < kUnit.size(); ++i) {
    char c = header[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kUnit[i]) return false;
  }
  return true;
}

// Takes a copy, so sorting leaves the caller's ranges in the order they were requested.
bool Overlap(std::vector<ByteRange> ranges) {
  std::sort(ranges.begin(), ranges.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < ranges.size(); ++i) {
    // Ends are inclusive: 0-99 and 99-150 overlap, 0-99 and 100-199 do not. After sorting,
    // comparing neighbours is enough.
    if (ranges[i].first <= ranges[i - 1].last) return true;
  }
  return false;
}

}  // namespace

RangeChoice ChooseRanges(std::string_view header, std::uint64_t fileSize) {
  RangeChoice choice;
  if (!StartsWithBytesUnit(header)) return choice;
  std::string_view list = header.substr(6);
  std::size_t elements = 0;
  std::vector<ByteRange> within;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view element = Trim(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    if (element.empty()) continue;  // a list may hold empty elements
    // Counted before parsing and resolving, so elements outside the file use up the limit too,
    // while empty ones do not.
    if (++elements > kMostRanges) {
      choice.answer = RangeChoice::Answer::kUnsatisfiable;
      choice.why = "more ranges than the server sends at once";
      return choice;
    }
    RangeSpec spec;
    // One malformed element discards the whole header, including ranges already accepted.
    if (!ReadSpec(element, spec)) return choice;
    if (auto range = Resolve(spec, fileSize)) within.push_back(*range);
  }
  // A list without elements, such as "bytes=,", must leave here, or the next test would call it
  // unsatisfiable.
  if (elements == 0 || Overlap(within)) return choice;
  if (within.empty()) {
    choice.answer = RangeChoice::Answer::kUnsatisfiable;
    choice.why = "no range lies within the file";
    return choice;
  }
  choice.answer = RangeChoice::Answer::kParts;
  choice.ranges = std::move(within);
  return choice;
}

}  // namespace ww::content
