// Fuzzes the content server's decoder of request targets. A target it accepts must decode to a
// path that cannot leave the served tree (it starts with "/", holds no NUL, backslash or dot
// segment), and the game's own percent-encoding of that path must decode back to it: the client
// and the server agree on every name the server can serve. A refused target leaves no path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/services/url.h"
#include "servers/content/request_target.h"

namespace {

bool HasDotSegment(std::string_view path) {
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (segment == "." || segment == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view target(reinterpret_cast<const char*>(data), size);
  const ww::content::DecodedPath decoded = ww::content::DecodeRequestPath(target);
  if (!decoded.ok()) {
    if (!decoded.path.empty()) std::abort();
    return 0;
  }
  const std::string& path = decoded.path;
  if (!path.starts_with('/') || path.find('\0') != std::string::npos ||
      path.find('\\') != std::string::npos || HasDotSegment(path))
    std::abort();
  const ww::content::DecodedPath again =
      ww::content::DecodeRequestPath(ww::services::PercentEncodePath(path));
  if (!again.ok() || again.path != path) std::abort();
  return 0;
}
