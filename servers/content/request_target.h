// Strict decoding of the path of a request target, so that a path is either exactly one of the
// names the server knows or refused with a reason.
#pragma once

#include <string>
#include <string_view>

namespace ww::content {

struct DecodedPath {
  std::string path;   // percent-decoded UTF-8, starting with "/"; the query is dropped
  std::string error;  // why the target is malformed; empty when it decoded
  bool ok() const { return error.empty(); }
};

// Refuses a target that is not an absolute path, has a "%" not followed by two hex digits,
// decodes to a NUL, a backslash, invalid UTF-8 or a "." or ".." segment.
DecodedPath DecodeRequestPath(std::string_view target);

}  // namespace ww::content
