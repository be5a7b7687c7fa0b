// Saying what is wrong with a request line the HTTP reader refused, as precisely as its bytes
// allow: the reader's own errors only tell which part it stopped at.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ww::content {

struct RequestLineFault {
  std::string reason;
  bool unsupportedVersion = false;  // well-formed, but a version other than 1.x: 505 rather than 400
};

// `head` is the request as received, starting at its request line. Nullopt when the line is
// well-formed, so that the fault lies further on.
std::optional<RequestLineFault> DiagnoseRequestLine(std::string_view head);

}  // namespace ww::content
