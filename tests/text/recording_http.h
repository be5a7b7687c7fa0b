// An Http service that records every request before handing it to the real client, so tests can
// check which requests a flow sent and in which order.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/curl_http_client.h"

namespace ww::testing {

class RecordingHttp : public services::Http {
 public:
  std::vector<std::string> requests;  // "GET <url>" or "POST <url> <checkType>"
  std::function<void(const std::string&)> onRequest;

  services::HttpHandle Get(std::string url, services::HttpBody body, services::HttpCallback done) override {
    Record("GET " + url);
    return inner_.Get(std::move(url), body, std::move(done));
  }
  services::HttpHandle Post(std::string url, services::MultipartForm form,
                            services::HttpCallback done) override {
    std::string line = "POST " + url;
    for (const auto& part : form.parts()) line += " " + part.value;
    Record(line);
    return inner_.Post(std::move(url), std::move(form), std::move(done));
  }
  void Cancel(const services::HttpHandle& request) override { inner_.Cancel(request); }
  std::size_t pending() const override { return inner_.pending(); }
  bool WaitForAll(double timeoutSeconds) override { return inner_.WaitForAll(timeoutSeconds); }
  void Poll(double dt) override { inner_.Poll(dt); }

 private:
  void Record(const std::string& line) {
    requests.push_back(line);
    if (onRequest) onRequest(line);
  }
  net::CurlHttpClient inner_;
};

}  // namespace ww::testing
