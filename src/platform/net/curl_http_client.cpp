// libcurl multi-interface client: one easy handle per request, results queued in the order
// curl reports them and delivered from Poll.
#include "platform/net/curl_http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string_view>

namespace ww::net {

// Runs HTTP transfers on one curl multi handle, advanced only when the owner calls Poll or
// WaitForAll. Start places a request in running_; Drive lets curl work, and Finish moves each
// completed request to finished_. Poll alone runs callbacks, so a result never arrives inside Get
// or Post. Curl keeps raw pointers into the request, which is why it lives on the heap and only
// its unique_ptr moves between the containers. The HttpTransfer is shared with the caller and can
// outlive the request.
struct CurlRequest {
  CURL* easy = nullptr;
  curl_mime* mime = nullptr;
  curl_slist* headers = nullptr;
  std::shared_ptr<services::HttpTransfer> transfer = std::make_shared<services::HttpTransfer>();
  services::HttpCallback callback;
  services::HttpBody kind = services::HttpBody::kText;
  std::size_t maximumBytes = 0;
  bool tooLarge = false;
  services::HttpResponse response;
  char errorText[CURL_ERROR_SIZE] = {};

  ~CurlRequest() {
    // The easy handle goes first because it still refers to the form and the header list. It is
    // null when its creation failed or Post discarded it.
    if (easy) curl_easy_cleanup(easy);
    if (mime) curl_mime_free(mime);
    if (headers) curl_slist_free_all(headers);
  }
};

namespace {

// At least 1, because curl takes a timeout of 0 as a request for its default: 0.0004 s would
// otherwise round to 0.
long Milliseconds(double seconds) { return std::max(1L, std::lround(seconds * 1000)); }

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto& request = *static_cast<CurlRequest*>(user);
  size_t bytes = size * count;
  // Checked before appending, so the body never exceeds the limit, even when the server announces
  // no length. A body of exactly maximumBytes passes.
  if (request.response.body.size() + bytes > request.maximumBytes) {
    request.tooLarge = true;
    return 0;  // makes curl stop with a write error
  }
  request.response.body.append(data, bytes);
  return bytes;
}

int TrackProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto& request = *static_cast<CurlRequest*>(user);
  // The total is 0 while the length is unknown; progress then keeps its last value.
  if (total > 0) {
    request.transfer->progress = std::clamp(static_cast<float>(now) / static_cast<float>(total), 0.0f, 1.0f);
  }
  // Any other value than 0 could make curl abort the transfer.
  return 0;
}

// Judges the body by its opening bytes, not by the Content-Type header, so an HTML page sent with
// status 200 is refused. Another picture format would need its prefix here.
bool LooksLikePicture(std::string_view bytes) {
  return bytes.starts_with("\xFF\xD8\xFF") || bytes.starts_with("\x89PNG\r\n\x1A\n");
}

bool LooksLikeWav(std::string_view bytes) {
  // "WAVE" ends at byte 12, and the size test also keeps substr from throwing on a shorter body.
  return bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WAVE";
}

const char* AcceptHeader(services::HttpBody kind) {
  switch (kind) {
    case services::HttpBody::kPicture:
      return "Accept: image/jpeg, image/png, image/*";
    case services::HttpBody::kWav:
      return "Accept: audio/wav, audio/x-wav, audio/*";
    case services::HttpBody::kText:
      break;
  }
  return "Accept: */*";
}

// The error a finished transfer reports, or empty when its body is what the caller asked for.
std::string ErrorOf(const CurlRequest& request, CURLcode code) {
  // Tested first, because stopping in WriteBody also gives a curl error, whose text would hide the
  // real reason.
  if (request.tooLarge) return "reply larger than " + std::to_string(request.maximumBytes) + " bytes";
  // Curl may leave the buffer empty, so the general text for the code stands in.
  if (code != CURLE_OK) return request.errorText[0] ? request.errorText : curl_easy_strerror(code);
  const services::HttpResponse& response = request.response;
  // Curl reports a 404 as a successful transfer here, so the status needs its own test. A file URL
  // has status 0 and passes.
  if (response.status >= 400) return "HTTP " + std::to_string(response.status);
  if (request.kind == services::HttpBody::kPicture && !LooksLikePicture(response.body))
    return "reply is not a picture";
  if (request.kind == services::HttpBody::kWav && !LooksLikeWav(response.body))
    return "reply is not a WAV sound";
  return {};
}

// When curl gives no easy handle the request is returned without one; Start turns that into an
// ordinary failed result.
std::unique_ptr<CurlRequest> NewRequest(const std::string& url, services::HttpBody kind,
                                        services::HttpCallback done, const HttpClientOptions& options) {
  auto request = std::make_unique<CurlRequest>();
  request->kind = kind;
  request->callback = std::move(done);
  request->maximumBytes = options.maximumBodyBytes;
  request->easy = curl_easy_init();
  CURL* easy = request->easy;
  if (!easy) return request;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
  // A file URL may be requested directly, but a redirect cannot lead to one.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  // Keeps curl from using signals for its timeouts, which matters in a program with several
  // threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(options.timeoutSeconds));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(options.connectTimeoutSeconds));
  // Stops early when the announced length is too large; WriteBody covers replies that announce
  // none.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maximumBodyBytes));
  curl_easy_setopt(easy, CURLOPT_USERAGENT, options.userAgent.c_str());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->errorText);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, TrackProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, request.get());
  // Curl calls TrackProgress only while this option is 0.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  request->headers = curl_slist_append(nullptr, AcceptHeader(kind));
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request->headers);
  curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
  return request;
}

// On false the partly built form stays in request.mime and is freed with the request.
bool AttachForm(CurlRequest& request, const services::MultipartForm& form) {
  request.mime = curl_mime_init(request.easy);
  if (!request.mime) return false;
  for (const services::FormPart& field : form.parts()) {
    curl_mimepart* part = curl_mime_addpart(request.mime);
    if (!part) return false;
    curl_mime_name(part, field.name.c_str());
    // Curl copies the bytes, so the form may be destroyed after Post. The explicit size keeps zero
    // bytes inside file data.
    curl_mime_data(part, field.value.data(), field.value.size());
    if (field.isFile) {
      curl_mime_filename(part, field.filename.c_str());
      curl_mime_type(part,
                     field.contentType.empty() ? "application/octet-stream" : field.contentType.c_str());
    }
  }
  return curl_easy_setopt(request.easy, CURLOPT_MIMEPOST, request.mime) == CURLE_OK;
}

void InitialiseCurlOnce() {
  static std::once_flag once;
  // Several clients, even on different threads, share one global initialisation, and the others
  // wait until it is complete.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

CurlHttpClient::CurlHttpClient(HttpClientOptions options) : options_(std::move(options)) {
  InitialiseCurlOnce();
  multi_ = curl_multi_init();
}

// Handles leave the multi handle before they are destroyed, and the multi handle goes last.
// Requests still pending are dropped without their callbacks.
CurlHttpClient::~CurlHttpClient() {
  for (auto& [easy, request] : running_) curl_multi_remove_handle(multi_, easy);
  running_.clear();
  if (multi_) curl_multi_cleanup(multi_);
}

services::HttpHandle CurlHttpClient::Get(std::string url, services::HttpBody body,
                                         services::HttpCallback done) {
  return Start(NewRequest(url, body, std::move(done), options_));
}

services::HttpHandle CurlHttpClient::Post(std::string url, services::MultipartForm form,
                                          services::HttpCallback done) {
  auto request = NewRequest(url, services::HttpBody::kText, std::move(done), options_);
  // Discarding the easy handle sends a failed form down the same path in Start as a failed
  // creation.
  if (request->easy && !AttachForm(*request, form)) {
    curl_easy_cleanup(request->easy);
    request->easy = nullptr;
  }
  return Start(std::move(request));
}

services::HttpHandle CurlHttpClient::Start(std::unique_ptr<CurlRequest> request) {
  services::HttpHandle handle = request->transfer;
  // A failed start is queued like a finished transfer, so the caller still gets a handle and hears
  // of the error in the next Poll.
  if (!multi_ || !request->easy || curl_multi_add_handle(multi_, request->easy) != CURLM_OK) {
    request->response.error = "could not start the request";
    finished_.push_back(std::move(request));
    return handle;
  }
  // The key is read before the call, since the request is moved from within it.
  void* easy = request->easy;
  running_.emplace(easy, std::move(request));
  return handle;
}

// One pass without waiting, then, if time is allowed and requests remain, one wait and a second
// pass. The wait ends early on network activity, so a caller that needs completion must loop.
void CurlHttpClient::Drive(double maxWaitSeconds) {
  if (running_.empty()) return;
  int stillRunning = 0;
  curl_multi_perform(multi_, &stillRunning);
  Harvest();
  if (maxWaitSeconds <= 0 || running_.empty()) return;
  int ready = 0;
  curl_multi_poll(multi_, nullptr, 0, static_cast<int>(Milliseconds(maxWaitSeconds)), &ready);
  curl_multi_perform(multi_, &stillRunning);
  Harvest();
}

void CurlHttpClient::Harvest() {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    // Finish detaches the handle, after which the message is no longer valid; both values are
    // therefore passed on and the message is not read again.
    if (message->msg == CURLMSG_DONE) Finish(message->easy_handle, message->data.result);
  }
}

void CurlHttpClient::Finish(void* easy, int curlCode) {
  auto it = running_.find(easy);
  if (it == running_.end()) return;
  // Taking ownership before the erase keeps the easy handle alive for the queries below.
  std::unique_ptr<CurlRequest> request = std::move(it->second);
  running_.erase(it);
  curl_multi_remove_handle(multi_, easy);
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  char* contentType = nullptr;
  curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &contentType);
  services::HttpResponse& response = request->response;
  response.status = static_cast<int>(status);
  // The text belongs to the easy handle, so it is copied; it is null when the reply named no type.
  if (contentType) response.contentType = contentType;
  response.error = ErrorOf(*request, static_cast<CURLcode>(curlCode));
  finished_.push_back(std::move(request));
}

// Failed requests join finished_, so their callbacks still run in Poll. The map is cleared only
// after the loop, as erasing inside it would break the iteration.
void CurlHttpClient::FailRunning(const std::string& error) {
  for (auto& [easy, request] : running_) {
    curl_multi_remove_handle(multi_, easy);
    request->response.error = error;
    finished_.push_back(std::move(request));
  }
  running_.clear();
}

// True means that nothing is running any more, not that the callbacks ran; they wait for Poll.
// With a timeout of 0 there is a single pass, and whatever still runs is failed.
bool CurlHttpClient::WaitForAll(double timeoutSeconds) {
  using Clock = std::chrono::steady_clock;
  double limit = std::clamp(timeoutSeconds, 0.0, kMaximumWaitSeconds);
  auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limit));
  Drive(0);
  while (!running_.empty() && Clock::now() < deadline) {
    Drive(std::chrono::duration<double>(deadline - Clock::now()).count());
  }
  if (running_.empty()) return true;
  char reason[64];
  std::snprintf(reason, sizeof reason, "timed out: no reply within %.1f s", limit);
  FailRunning(reason);
  return false;
}

void CurlHttpClient::Poll(double) {
  Drive(0);
  while (!finished_.empty()) {
    // The request leaves the queue before its callback runs, so the callback can start or cancel
    // other transfers. Anything it adds to finished_ is delivered in this same loop.
    std::unique_ptr<CurlRequest> request = std::move(finished_.front());
    finished_.pop_front();
    services::HttpTransfer& transfer = *request->transfer;
    transfer.response = std::move(request->response);
    transfer.progress = 1;
    transfer.done = true;
    if (request->callback) request->callback(transfer.response);
  }
}

// A cancelled transfer is marked done with an error, but its callback never runs. A handle already
// delivered matches nothing and stays unchanged.
void CurlHttpClient::Cancel(const services::HttpHandle& handle) {
  auto sameTransfer = [&](const std::unique_ptr<CurlRequest>& request) {
    return request->transfer == handle;
  };
  auto cancelled = [](CurlRequest& request) {
    request.transfer->response.error = "cancelled";
    request.transfer->done = true;
  };
  for (auto& request : finished_) {
    if (sameTransfer(request)) cancelled(*request);
  }
  std::erase_if(finished_, sameTransfer);
  for (auto it = running_.begin(); it != running_.end(); ++it) {
    if (sameTransfer(it->second)) {
      cancelled(*it->second);
      // Detached first, because the erase destroys the easy handle; the return follows at once as
      // the iterator is then invalid.
      curl_multi_remove_handle(multi_, it->first);
      running_.erase(it);
      return;
    }
  }
}

}  // namespace ww::net
