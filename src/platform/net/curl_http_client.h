// The HTTP client both backends use: libcurl's multi interface, driven without blocking once per
// frame, or waited on in real time by a headless runner.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/services/http.h"

namespace ww::net {

struct CurlRequest;

struct HttpClientOptions {
  double timeoutSeconds = 30;  // a whole request, connection included
  double connectTimeoutSeconds = 10;
  std::size_t maximumBodyBytes = std::size_t{64} << 20;
  std::string userAgent = "wordward";
};

class CurlHttpClient final : public services::Http {
 public:
  explicit CurlHttpClient(HttpClientOptions options = {});
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  services::HttpHandle Get(std::string url, services::HttpBody body,
                           services::HttpCallback done = {}) override;
  services::HttpHandle Post(std::string url, services::MultipartForm form,
                            services::HttpCallback done = {}) override;
  void Cancel(const services::HttpHandle& request) override;
  std::size_t pending() const override { return running_.size() + finished_.size(); }
  bool WaitForAll(double timeoutSeconds) override;
  // Drives the transfers, then runs the callbacks of every finished request in the order they
  // finished; a callback may start new requests.
  void Poll(double unscaledDeltaTime) override;

  // Moves data for up to maxWaitSeconds, until something happens; never runs a callback.
  void Drive(double maxWaitSeconds);
  // Requests that have finished and wait for the next Poll to deliver them.
  std::size_t finished() const { return finished_.size(); }

 private:
  services::HttpHandle Start(std::unique_ptr<CurlRequest> request);
  void Harvest();
  void Finish(void* easy, int curlCode);
  void FailRunning(const std::string& error);

  HttpClientOptions options_;
  void* multi_;
  std::unordered_map<void*, std::unique_ptr<CurlRequest>> running_;
  std::deque<std::unique_ptr<CurlRequest>> finished_;
};

}  // namespace ww::net
