// The engine's HTTP interface: GET as text, picture or WAV and multipart POST, whose results
// reach the game only between frames, when the service is polled.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/service.h"

namespace ww::services {

// What the caller makes of the bytes; a picture or a WAV reply that does not start like one
// fails, so that a stray error page is never stored as a photo or a sound.
enum class HttpBody { kText, kPicture, kWav };

struct HttpResponse {
  int status = 0;  // 0 when no HTTP answer came (refused, timed out, bad address, file://)
  std::string contentType;
  std::string body;
  std::string error;  // empty on success, else why it failed ("HTTP 404", a connection error…)
  bool ok() const { return error.empty(); }
};

struct FormPart {
  std::string name;
  std::string value;  // the text, or the bytes of a file field
  std::string filename;
  std::string contentType;
  bool isFile = false;
};

// Fields go on the wire in the order they were added.
class MultipartForm {
 public:
  MultipartForm& Add(std::string name, std::string value);
  MultipartForm& AddFile(std::string name, std::string filename, std::string bytes, std::string contentType);
  const std::vector<FormPart>& parts() const { return parts_; }

 private:
  std::vector<FormPart> parts_;
};

// What the caller can watch from a sequence while a request runs. `done` and `response` change
// only inside Poll, together with the callback; `progress` (0 to 1, 1 when done) moves whenever
// the client drives the transfers.
struct HttpTransfer {
  float progress = 0;
  bool done = false;
  HttpResponse response;
};

using HttpHandle = std::shared_ptr<const HttpTransfer>;
using HttpCallback = std::function<void(const HttpResponse&)>;

class Http : public core::Service {
 public:
  // A headless runner never waits longer than this for the network before the next frame.
  static constexpr double kMaximumWaitSeconds = 10;

  virtual HttpHandle Get(std::string url, HttpBody body, HttpCallback done = {}) = 0;
  virtual HttpHandle Post(std::string url, MultipartForm form, HttpCallback done = {}) = 0;

  HttpHandle GetText(std::string url, HttpCallback done = {}) {
    return Get(std::move(url), HttpBody::kText, std::move(done));
  }
  HttpHandle GetPicture(std::string url, HttpCallback done = {}) {
    return Get(std::move(url), HttpBody::kPicture, std::move(done));
  }
  HttpHandle GetWav(std::string url, HttpCallback done = {}) {
    return Get(std::move(url), HttpBody::kWav, std::move(done));
  }

  // Drops a request whose owner goes away: its callback never runs.
  virtual void Cancel(const HttpHandle& request) = 0;
  // Requests whose callback has not run yet.
  virtual std::size_t pending() const = 0;
  // Blocks in real time until no request is still on the network, for at most timeoutSeconds
  // (capped at kMaximumWaitSeconds); those still running then fail as timed out. Returns whether
  // all finished in time. Their callbacks run at the next Poll, in the order they finished.
  virtual bool WaitForAll(double timeoutSeconds) = 0;
};

}  // namespace ww::services
