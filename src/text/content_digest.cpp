// Digest comparison of the content check.
#include "text/content_digest.h"

#include "platform/codec/md5.h"

namespace ww::text {

std::string CombinedDigest(const std::vector<std::string>& files) {
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::string joined;
  for (std::string_view file : files) {
    // A digest is taken over the text, and a byte-order mark is not part of it.
    if (file.starts_with(kByteOrderMark)) file.remove_prefix(kByteOrderMark.size());
    joined += codec::Md5Hex(file);
  }
  return codec::Md5Hex(joined);
}

bool ReplyMatches(std::string_view reply, const std::string& localDigest) {
  static constexpr std::string_view kMarker = "<br />";
  std::string remainder;
  for (std::size_t at = 0; at < reply.size();) {
    if (reply.substr(at).starts_with(kMarker)) {
      at += kMarker.size();
    } else {
      remainder += reply[at++];
    }
  }
  return codec::Md5Hex(remainder) == localDigest;
}

}  // namespace ww::text
