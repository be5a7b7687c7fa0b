// Percent-encoding of names put into URL paths (dictionary names carry spaces and accents, file
// names anything).
#pragma once

#include <string>
#include <string_view>

namespace ww::services {

// Encodes every byte but the unreserved characters and "/" as %XX with uppercase hex, so a
// UTF-8 name reaches the server byte for byte.
std::string PercentEncodePath(std::string_view path);

}  // namespace ww::services
