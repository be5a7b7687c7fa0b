// Checks come first, on the loop, so that a refused message costs no disk work; the message is
// stored by a worker, under a name made of the time and a serial, never of what the client sent.
#include "servers/content/feedback_endpoint.h"

#include <unistd.h>

#include "platform/codec/utf8.h"
#include "servers/common/atomic_file.h"
#include "servers/content/multipart_form.h"

namespace ww::content {
namespace {

Reply Text(http::status status, std::string body) { return OwnedReply(status, std::move(body), kTextType); }

// An empty text counts as blank too, since the search then also ends in npos.
bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

FeedbackEndpoint::FeedbackEndpoint(std::filesystem::path folder, int perAddress, int windowSeconds,
                                   server::LogSink log, Clock clock)
    : folder_(std::move(folder)),
      perAddress_(perAddress),
      windowSeconds_(windowSeconds),
      log_(std::move(log)),
      clock_(std::move(clock)) {}

// Exactly one half of the result is filled: a reply to send at once, or the work that calls Store.
// That work holds a plain pointer to this endpoint, so the endpoint must outlive it.
FeedbackEndpoint::Taken FeedbackEndpoint::Take(const Request& request, const std::string& client) {
  if (request.method() != http::verb::post) {
    Reply refused = Text(http::status::method_not_allowed, "send feedback with POST");
    refused.message.set(http::field::allow, "POST");
    return {std::move(refused), {}};
  }
  const auto type = request[http::field::content_type];
  const FormReading reading = ReadMultipartForm({type.data(), type.size()}, request.body());
  if (reading.outcome == FormReading::Outcome::kNotMultipart)
    return {Text(http::status::unsupported_media_type, "send the field text as multipart/form-data"), {}};
  if (reading.outcome == FormReading::Outcome::kMalformed)
    return {Text(http::status::bad_request, "malformed multipart form: " + reading.error), {}};
  const FormPart* field = reading.form.Find("text");
  // A missing field becomes an empty text and gets the same 400 as a blank one. The work keeps its
  // own copy, so it does not depend on the request's body.
  const std::string text = field ? std::string(field->value) : std::string();
  if (IsBlank(text)) return {Text(http::status::bad_request, "the feedback is empty"), {}};
  if (!codec::IsValidUtf8(text))
    return {Text(http::status::bad_request, "the feedback is not UTF-8 text"), {}};
  // The limit is in code points, not bytes: 2000 two-byte letters take 4000 bytes and still pass.
  if (codec::CodepointCount(text) > kMaximumCharacters)
    return {Text(http::status::payload_too_large, "the feedback is longer than 2000 characters"), {}};
  // Asked last, because Admit records the message: one refused by a check above uses up none of
  // the client's allowance.
  if (!Admit(client)) {
    Reply refused =
        Text(http::status::too_many_requests, "too much feedback from this address; try again later");
    // The whole window is the longest wait; the oldest message may leave it sooner.
    refused.message.set(http::field::retry_after, std::to_string(windowSeconds_));
    return {std::move(refused), {}};
  }
  return {std::nullopt, [this, text] { return Store(text); }};
}

// A sliding window per client. With 5 messages per 3600 seconds, sent at 0, 10, 20, 30 and 40, a
// sixth is refused at 3599 but admitted at 3600, when the one from 0 drops out.
bool FeedbackEndpoint::Admit(const std::string& client) {
  const std::int64_t now = clock_();
  std::lock_guard lock(mutex_);
  std::deque<std::int64_t>& times = sent_[client];
  while (!times.empty() && times.front() <= now - windowSeconds_) times.pop_front();
  // A refused attempt is not recorded, so retrying does not prolong the wait.
  if (static_cast<int>(times.size()) >= perAddress_) return false;
  times.push_back(now);
  // Addresses whose window has passed are forgotten, so the map holds only recent senders.
  std::erase_if(sent_, [&](const auto& entry) { return entry.second.empty(); });
  return true;
}

Reply FeedbackEndpoint::Store(const std::string& text) {
  std::uint64_t serial = 0;
  {
    // The lock covers only the serial, so writes to the disk do not hold up Admit.
    std::lock_guard lock(mutex_);
    serial = ++stored_;
  }
  // The serial separates messages stored within one second, and the process id those of processes
  // sharing the folder.
  const std::string name =
      std::to_string(clock_()) + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial) + ".txt";
  // On failure the message still counts against the client's window, as Admit has already recorded
  // it.
  if (!server::WriteAtomically(folder_ / name, text)) {
    log_("feedback: cannot write " + (folder_ / name).string());
    return Text(http::status::service_unavailable, "the feedback cannot be stored now; try again later");
  }
  log_("feedback: stored " + name);
  return Text(http::status::ok, "thank you");
}

}  // namespace ww::content
