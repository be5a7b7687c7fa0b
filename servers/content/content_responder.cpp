// Routing and answers of the content server.
#include "servers/content/content_responder.h"

#include <boost/beast/http/error.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "servers/content/multipart_form.h"
#include "servers/content/request_line.h"
#include "servers/content/request_target.h"

namespace ww::content {
namespace {

constexpr std::string_view kHashCheckPath = "/checkfileshash.php";

// Beast of this Boost has a string_view of its own.
boost::beast::string_view Beast(std::string_view text) { return {text.data(), text.size()}; }

// Builds a reply around bytes it does not copy: the body is a pointer and a length, so owner must
// keep them alive until the reply is written. The body is set before prepare_payload, which
// derives Content-Length from it.
Reply View(http::status status, std::shared_ptr<const void> owner, std::string_view body,
           std::string_view type) {
  Reply reply;
  reply.message.result(status);
  reply.message.version(11);
  reply.message.set(http::field::content_type, Beast(type));
  reply.message.body() = {body.data(), body.size()};
  reply.message.prepare_payload();
  reply.owner = std::move(owner);
  return reply;
}

Reply Text(http::status status, std::string_view text) {
  auto owned = std::make_shared<const std::string>(std::string(text) + "\n");
  // The view is taken before the pointer is moved from. Moving the shared_ptr leaves the string
  // where it is, so the view stays valid.
  const std::string_view body = *owned;
  return View(status, std::move(owned), body, kTextType);
}

}  // namespace

// The body moves into shared ownership and the reply carries that owner. The content type may be a
// temporary, since setting a header field copies it.
Reply OwnedReply(http::status status, std::string body, std::string_view contentType) {
  auto owned = std::make_shared<const std::string>(std::move(body));
  const std::string_view view = *owned;
  return View(status, std::move(owned), view, contentType);
}

namespace {

// The Content-Range value, with an inclusive end: the first 100 bytes of a 1000-byte file give
// "bytes 0-99/1000".
std::string ContentRange(const ByteRange& range, std::uint64_t size) {
  return "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" +
         std::to_string(size);
}

struct ReadRefusal {
  http::error error;
  http::status status;
  std::string_view reason;
};

// Read by Unreadable once the request line has been ruled out as the cause. An error that is not
// listed keeps the general "malformed request" with status 400.
const ReadRefusal kReadRefusals[] = {
    {http::error::bad_line_ending, http::status::bad_request, "malformed header: lines must end in CR LF"},
    {http::error::bad_field, http::status::bad_request, "malformed header: a field name is not a token"},
    {http::error::bad_value, http::status::bad_request,
     "malformed header: a field value holds a control byte"},
    {http::error::bad_obs_fold, http::status::bad_request, "malformed header: folded lines are not accepted"},
    {http::error::bad_content_length, http::status::bad_request, "malformed or conflicting Content-Length"},
    {http::error::bad_transfer_encoding, http::status::bad_request,
     "unsupported Transfer-Encoding: only chunked is read, and never with a Content-Length"},
    {http::error::bad_chunk, http::status::bad_request, "malformed chunked body"},
    {http::error::bad_chunk_extension, http::status::bad_request, "malformed chunk extension"},
    {http::error::header_limit, http::status::request_header_fields_too_large, "request head too large"},
    {http::error::body_limit, http::status::payload_too_large, "request body too large"},
};

}  // namespace

// Starts from a general 400 and replaces it with something more exact where it can. Errors that
// may come from the request line are first put to DiagnoseRequestLine, which looks at the received
// text itself; without a finding the table decides.
Reply ContentResponder::Unreadable(const boost::system::error_code& error, std::string_view head) {
  Reply reply = Text(http::status::bad_request, "malformed request");
  // bad_line_ending is both here and in the table, because it can arise in the request line or in
  // a later header line.
  const bool inRequestLine = error == http::error::bad_method || error == http::error::bad_target ||
                             error == http::error::bad_version || error == http::error::bad_line_ending;
  const std::optional<RequestLineFault> fault = inRequestLine ? DiagnoseRequestLine(head) : std::nullopt;
  if (fault) {
    reply =
        Text(fault->unsupportedVersion ? http::status::http_version_not_supported : http::status::bad_request,
             fault->reason);
  } else {
    for (const ReadRefusal& refusal : kReadRefusals) {
      if (error == refusal.error) reply = Text(refusal.status, refusal.reason);
    }
  }
  // After a failed parse it is unknown where the next request would begin, so the connection
  // cannot be reused.
  reply.close = true;
  return reply;
}

// Unlike Unreadable this leaves close unset: the request itself was well formed, and the client is
// asked to come back in a second.
Reply ContentResponder::Busy() {
  Reply reply = Text(http::status::service_unavailable, "the server is busy; try again");
  reply.message.set(http::field::retry_after, "1");
  return reply;
}

// Checks what concerns any request, in order, before Route looks at the path: version, CONNECT,
// then a target that could not be decoded. The snapshot must not be null, since the routes for
// files and digests read through it.
Reply ContentResponder::Respond(const Request& request, const DecodedPath& target,
                                const std::shared_ptr<const ContentSnapshot>& snapshot) const {
  Reply reply;
  // Beast gives the version as major times ten plus minor, so 10 is HTTP/1.0 and 11 is HTTP/1.1.
  if (request.version() != 10 && request.version() != 11) {
    reply = Text(http::status::http_version_not_supported, "only HTTP/1.1 and HTTP/1.0 are served");
    reply.close = true;
  } else if (request.method() == http::verb::connect) {
    reply = Text(http::status::bad_request, "CONNECT is for proxies, and this server is not one");
  } else if (!target.ok()) {
    reply = Text(http::status::bad_request, target.error);
  } else {
    reply = Route(request, target.path, snapshot);
  }
  // HEAD is answered like the same request with its body taken away, refusals included. The length
  // is read before the body is emptied, or Content-Length would become 0.
  if (request.method() == http::verb::head) {
    const auto length = reply.message.payload_size();
    reply.message.body() = {};
    reply.message.content_length(length);
  }
  return reply;
}

Reply ContentResponder::Route(const Request& request, const std::string& path,
                              const std::shared_ptr<const ContentSnapshot>& snapshot) const {
  const http::verb method = request.method();
  // Another method on this path falls through: Find does not know the path, and RefuseMethod
  // answers with 405.
  if (path == kHashCheckPath && method == http::verb::post) return CheckFilesHash(request, snapshot);
  const int index = files_.Find(path);
  if (index >= 0 && (method == http::verb::get || method == http::verb::head))
    return ServeFile(request, index, *snapshot);
  return RefuseMethod(request, path);
}

Reply ContentResponder::ServeFile(const Request& request, int index, const ContentSnapshot& snapshot) const {
  // One index serves both lists, because a snapshot keeps the order of files_.files().
  const FileState& state = snapshot.files[static_cast<std::size_t>(index)];
  if (!state.present) return Text(http::status::not_found, "file missing on the server");
  const ContentFile& file = files_.files()[static_cast<std::size_t>(index)];
  const std::string& bytes = *state.bytes;
  // Without validators of ours, an If-Range can never match: the whole file is the answer.
  const auto range = request.find(http::field::range);
  // Ranges count for GET alone; a HEAD with a Range header gets the headers of the whole file.
  if (request.method() == http::verb::get && range != request.end() &&
      request.count(http::field::if_range) == 0) {
    const RangeChoice choice = ChooseRanges(Std(range->value()), bytes.size());
    if (choice.answer == RangeChoice::Answer::kUnsatisfiable) {
      Reply reply = Text(http::status::range_not_satisfiable, choice.why);
      reply.message.set(http::field::content_range, "bytes */" + std::to_string(bytes.size()));
      return reply;
    }
    if (choice.answer == RangeChoice::Answer::kParts) {
      if (std::optional<Reply> partial = ServeRanges(choice.ranges, state, file)) return std::move(*partial);
    }
  }
  // Reached without a Range header, when the choice is the whole file, and when ServeRanges gives
  // up on a multipart reply. Accept-Ranges tells the client that it may ask for parts.
  Reply reply = View(http::status::ok, state.bytes, bytes, file.contentType);
  reply.message.set(http::field::accept_ranges, "bytes");
  return reply;
}

// Several ranges go as multipart/byteranges, unless that would be larger than the file itself or
// the boundary occurs in a part: then the whole file is cheaper and always right.
std::optional<Reply> ContentResponder::ServeRanges(const std::vector<ByteRange>& ranges,
                                                   const FileState& state, const ContentFile& file) const {
  const std::string_view bytes = *state.bytes;
  // One range needs no copy: the reply views a slice of the file in memory, and owning the file's
  // bytes keeps that slice alive.
  if (ranges.size() == 1) {
    Reply reply = View(http::status::partial_content, state.bytes,
                       bytes.substr(ranges[0].first, ranges[0].size()), file.contentType);
    reply.message.set(http::field::content_range, ContentRange(ranges[0], bytes.size()));
    return reply;
  }
  // Made from the file's digest, so the same file gives the same boundary each time.
  const std::string boundary = "ww-byteranges-" + state.digest;
  auto body = std::make_shared<std::string>();
  for (const ByteRange& range : ranges) {
    const std::string_view part = bytes.substr(range.first, range.size());
    if (part.find(boundary) != std::string_view::npos) return std::nullopt;
    *body += "\r\n--" + boundary + "\r\nContent-Type: " + file.contentType +
             "\r\nContent-Range: " + ContentRange(range, bytes.size()) + "\r\n\r\n";
    body->append(part);
    // Checked after each part, so the copy is given up as soon as it reaches the file's size.
    if (body->size() >= bytes.size()) return std::nullopt;
  }
  *body += "\r\n--" + boundary + "--\r\n";
  // The closing boundary can tip the balance. For bytes 0-9 and 20-29 of a 300-byte word list, the
  // two parts with their headers take 272 bytes and pass the check in the loop; the closing line
  // adds 54, and 326 is more than 300, so the whole file is sent.
  if (body->size() >= bytes.size()) return std::nullopt;
  const std::string_view view = *body;
  return View(http::status::partial_content, std::move(body), view,
              "multipart/byteranges; boundary=" + boundary);
}

// Answers with a digest list prepared by Rescan, so no digest is computed per request. Form errors
// are told apart by status: 415 for another content type, 400 for a broken form, a missing field
// or an unknown value.
Reply ContentResponder::CheckFilesHash(const Request& request,
                                       const std::shared_ptr<const ContentSnapshot>& snapshot) const {
  const FormReading reading = ReadMultipartForm(Std(request[http::field::content_type]), request.body());
  if (reading.outcome == FormReading::Outcome::kNotMultipart)
    return Text(http::status::unsupported_media_type, "send checkType as multipart/form-data");
  if (reading.outcome == FormReading::Outcome::kMalformed)
    return Text(http::status::bad_request, "malformed multipart form: " + reading.error);
  const FormPart* field = reading.form.Find("checkType");
  if (!field) return Text(http::status::bad_request, "missing form field checkType");
  if (field->value != "language" && field->value != "wordlist")
    return Text(http::status::bad_request, "checkType must be language or wordlist");
  const std::string& digests =
      snapshot->Reply(field->value == "language" ? ContentKind::kLanguage : ContentKind::kWordlist);
  // This shared_ptr points at the digests but shares ownership of the whole snapshot. The text
  // thus outlives the write even if a rescan publishes a newer snapshot meanwhile.
  return View(http::status::ok, std::shared_ptr<const void>(snapshot, &digests), digests,
              "text/html; charset=utf-8");
}

// Tells a wrong method from an unknown path: DELETE on "/privacy.html" gives 405 with Allow "GET,
// HEAD", GET on the hash check gives 405 with Allow "POST", and a path in neither place gives 404.
Reply ContentResponder::RefuseMethod(const Request& request, const std::string& path) const {
  std::string_view allowed;
  if (path == kHashCheckPath) {
    allowed = "POST";
  } else if (files_.Find(path) >= 0) {
    allowed = "GET, HEAD";
  } else {
    return Text(http::status::not_found, "no such file");
  }
  Reply reply =
      Text(http::status::method_not_allowed, std::string(request.method_string()) + " is not allowed here");
  reply.message.set(http::field::allow, Beast(allowed));
  return reply;
}

}  // namespace ww::content
