// Fuzzes the content server's reading of Range headers. The input's first two bytes give the
// file size, the rest is the header. Parts must lie within the file, be few and never overlap,
// so that no reply is larger than the file; a refusal must say why.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "servers/content/byte_ranges.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint64_t fileSize = static_cast<std::uint64_t>(data[0]) << 8 | data[1];
  const std::string_view header(reinterpret_cast<const char*>(data + 2), size - 2);
  const ww::content::RangeChoice choice = ww::content::ChooseRanges(header, fileSize);
  using Answer = ww::content::RangeChoice::Answer;
  if (choice.answer == Answer::kUnsatisfiable && choice.why.empty()) std::abort();
  if (choice.answer != Answer::kParts) {
    if (!choice.ranges.empty()) std::abort();
    return 0;
  }
  if (choice.ranges.empty() || choice.ranges.size() > ww::content::kMostRanges) std::abort();
  std::vector<ww::content::ByteRange> sorted = choice.ranges;
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (sorted[i].first > sorted[i].last || sorted[i].last >= fileSize) std::abort();
    if (i > 0 && sorted[i].first <= sorted[i - 1].last) std::abort();
    total += sorted[i].size();
  }
  if (total > fileSize) std::abort();
  return 0;
}
