// The digests by which the device and the content server compare their copies of a kind of file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ww::text {

// MD5 over the concatenated lowercase MD5 digests of the files' texts (without a byte-order
// mark), in table order.
std::string CombinedDigest(const std::vector<std::string>& files);

// Whether the server's reply (its files' digests, each optionally followed by "<br />") describes
// the same files; nothing else may be in the reply, so a line break or uppercase never matches.
bool ReplyMatches(std::string_view reply, const std::string& localDigest);

}  // namespace ww::text
