// Which bytes of a file a Range header asks for, within what the server agrees to send: one
// range, or a few that do not overlap; many are refused and overlapping ones get the whole file,
// so that no request makes the reply larger than the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ww::content {

struct ByteRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;  // inclusive
  std::uint64_t size() const { return last - first + 1; }
  bool operator==(const ByteRange&) const = default;
};

struct RangeChoice {
  enum class Answer { kWhole, kParts, kUnsatisfiable };
  Answer answer = Answer::kWhole;
  std::vector<ByteRange> ranges;  // for kParts: within the file, in the order asked, none overlapping
  std::string_view why;           // for kUnsatisfiable: the reason, for the reply
};

inline constexpr std::size_t kMostRanges = 8;

// `header` is the Range header's value. A header that is not a valid list of byte ranges is
// ignored (the whole file); more than kMostRanges ranges, or none within the file, are refused.
RangeChoice ChooseRanges(std::string_view header, std::uint64_t fileSize);

}  // namespace ww::content
