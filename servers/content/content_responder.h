// The content server's answers: files and the hash check from the snapshot in memory, ranges of
// a file within bounds, and a clear refusal, with its reason in the body, of everything else.
#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/span_body.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/system/error_code.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "servers/content/byte_ranges.h"
#include "servers/content/content_files.h"
#include "servers/content/request_target.h"

namespace ww::content {

namespace http = boost::beast::http;

using Request = http::request<http::string_body>;

// A reply whose body views bytes that `owner` keeps alive until it is written: the snapshot's
// files and digests are sent as they sit in memory.
struct Reply {
  http::response<http::span_body<const char>> message;
  std::shared_ptr<const void> owner;
  bool close = false;  // the connection cannot go on after it
};

inline constexpr std::string_view kTextType = "text/plain; charset=utf-8";

// Beast of this Boost has a string_view of its own.
inline std::string_view Std(boost::beast::string_view text) { return {text.data(), text.size()}; }

// A reply that owns its body, sent as it is (no line feed added).
Reply OwnedReply(http::status status, std::string body, std::string_view contentType);

class ContentResponder {
 public:
  explicit ContentResponder(const ContentFiles& files) : files_(files) {}

  // `target` is the request's target as DecodeRequestPath read it.
  Reply Respond(const Request& request, const DecodedPath& target,
                const std::shared_ptr<const ContentSnapshot>& snapshot) const;

  // For a request the HTTP reader refused: the status and reason of what was wrong with it.
  // `head` is what was received of it.
  static Reply Unreadable(const boost::system::error_code& error, std::string_view head);
  // When the work a request needs cannot be taken now.
  static Reply Busy();

 private:
  Reply Route(const Request& request, const std::string& path,
              const std::shared_ptr<const ContentSnapshot>& snapshot) const;
  Reply ServeFile(const Request& request, int index, const ContentSnapshot& snapshot) const;
  std::optional<Reply> ServeRanges(const std::vector<ByteRange>& ranges, const FileState& state,
                                   const ContentFile& file) const;
  Reply CheckFilesHash(const Request& request, const std::shared_ptr<const ContentSnapshot>& snapshot) const;
  Reply RefuseMethod(const Request& request, const std::string& path) const;

  const ContentFiles& files_;
};

}  // namespace ww::content
