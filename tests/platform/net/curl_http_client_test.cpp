// The libcurl client against a real loopback server: replies, failures, progress, forms,
// timeouts, and callbacks that run only from Poll in the order the replies came.
#include "platform/net/curl_http_client.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/test_server.h"

namespace ww::net {
namespace {

using testing::Gate;

// Runs the client against a server thread on the loopback address. A test that needs the server
// registers its handlers, starts it, then makes the client and sends requests. Drive and
// WaitForAll move the bytes, but callbacks run only in Poll, so a test can look at the state
// between the arrival of a reply and its delivery. Gates shared with the handlers hold replies
// back and so fix the order of events.
class HttpClientTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The client goes first, so no transfer is left when the gates open. The gates must open
    // before the server is destroyed: its destructor joins the server thread, and a handler still
    // waiting at a gate would hold that up for as long as ten seconds.
    client_.reset();
    for (Gate& gate : gates_) gate.Open();
  }

  // The fixture owns the client. The reference lasts until TearDown or the next call, which
  // replaces the client.
  CurlHttpClient& Client(HttpClientOptions options = {}) {
    client_ = std::make_unique<CurlHttpClient>(options);
    return *client_;
  }

  // Drives the transfers (without running callbacks) until the condition holds or 5 s pass.
  bool DriveUntil(const std::function<bool()>& condition) {
    // Needs a client made by Client(), since client_ is used unchecked. The condition is tested
    // before the deadline, so one that already holds returns true without driving anything.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      client_->Drive(0.01);
    }
    return true;
  }

  // Serves /gated/N, holding its reply until gate N opens.
  void ServeGated() {
    // The pattern takes any single digit, but there are four gates, so tests must keep N between 0
    // and 3.
    server_.http.Get("/gated/([0-9])", [this](const httplib::Request& request, httplib::Response& response) {
      int index = std::stoi(request.matches[1]);
      gates_[static_cast<std::size_t>(index)].Wait();
      response.set_content("reply " + std::to_string(index), "text/plain");
    });
  }

  // Declared before the server and so destroyed after it, because handlers running on the server's
  // threads use these gates.
  std::array<Gate, 4> gates_;
  testing::TestServer server_;
  std::unique_ptr<CurlHttpClient> client_;
};

TEST_F(HttpClientTest, GetDeliversBodyStatusAndTypeOnlyFromPoll) {
  server_.http.Get("/words.txt", [](const httplib::Request& request, httplib::Response& response) {
    // The two escaped bytes are one UTF-8 letter, which must arrive unchanged. Adding the
    // request's User-Agent lets a single comparison of the body check that header too.
    response.set_content("alma\nk\xC3\xB6rte|" + request.get_header_value("User-Agent"),
                         "text/plain; charset=utf-8");
  });
  server_.Start();
  CurlHttpClient& client = Client();
  int calls = 0;
  services::HttpResponse seen;
  services::HttpHandle handle =
      client.GetText(server_.Url("/words.txt"), [&](const services::HttpResponse& response) {
        ++calls;
        seen = response;
      });
  // This completes the transfer but not its delivery: the callback has not run, the handle is not
  // done and the request still counts as pending until Poll.
  ASSERT_TRUE(client.WaitForAll(5));
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(handle->done);
  EXPECT_EQ(client.pending(), 1u);
  client.Poll(0);
  ASSERT_EQ(calls, 1);
  EXPECT_TRUE(seen.ok()) << seen.error;
  EXPECT_EQ(seen.status, 200);
  EXPECT_EQ(seen.body, "alma\nk\xC3\xB6rte|wordward");
  EXPECT_EQ(seen.contentType, "text/plain; charset=utf-8");
  EXPECT_TRUE(handle->done);
  EXPECT_EQ(handle->progress, 1.0f);
  EXPECT_EQ(client.pending(), 0u);
  // A reply is delivered once, so a second Poll finds nothing to run.
  client.Poll(0);
  EXPECT_EQ(calls, 1);
}

// A port that is bound but not listening refuses connections for as long as the test holds it.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which lets the system pick a free one in bind; getsockname then reads
    // back which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  // Closing frees the port for others, so the object has to outlive the requests aimed at it.
  ~RefusingPort() { close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST_F(HttpClientTest, FailuresArriveAsResultsWithAnErrorText) {
  server_.http.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_content("no such file", "text/plain");
  });
  server_.http.Get("/page", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("<html>oops</html>", "text/html");
  });
  server_.Start();
  RefusingPort refusing;
  struct Case {
    std::string url;
    services::HttpBody body;
    int status;
    std::string errorPart;
  };
  // Status 0 stands for no HTTP reply at all. The last two cases keep 200, because the transfer
  // worked and only the check of the body failed. Error parts such as "onnect" leave out the first
  // letter, so they match with or without a capital.
  const std::vector<Case> cases = {
      {server_.Url("/missing"), services::HttpBody::kText, 404, "HTTP 404"},
      {"http://127.0.0.1:" + std::to_string(refusing.port()) + "/x", services::HttpBody::kText, 0, "onnect"},
      {"ftp://127.0.0.1/x", services::HttpBody::kText, 0, "rotocol"},
      {"not a url at all", services::HttpBody::kText, 0, ""},
      {server_.Url("/page"), services::HttpBody::kPicture, 200, "not a picture"},
      {server_.Url("/page"), services::HttpBody::kWav, 200, "not a WAV"},
  };
  CurlHttpClient& client = Client();
  std::vector<services::HttpResponse> results(cases.size());
  std::vector<int> calls(cases.size(), 0);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The index is captured by value, since the loop is over when Poll runs the callbacks. The two
    // vectors are captured by reference and already have their full size.
    client.Get(cases[i].url, cases[i].body, [&, i](const services::HttpResponse& response) {
      results[i] = response;
      ++calls[i];
    });
  }
  client.WaitForAll(5);
  client.Poll(0);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].url);
    EXPECT_EQ(calls[i], 1);
    EXPECT_FALSE(results[i].ok());
    EXPECT_EQ(results[i].status, cases[i].status);
    EXPECT_NE(results[i].error.find(cases[i].errorPart), std::string::npos) << results[i].error;
  }
  // An HTTP error still hands over the text the server sent with it.
  EXPECT_EQ(results[0].body, "no such file");
}

TEST_F(HttpClientTest, PicturesAndSoundsThatLookRightAreDelivered) {
  // These literals contain zero bytes, so the lengths are given; without them each string would
  // end at its first zero.
  const std::string jpeg("\xFF\xD8\xFF\xE0\0\x10JFIF", 10);
  const std::string png("\x89PNG\r\n\x1A\n\0\0", 10);
  const std::string wav("RIFF\x24\0\0\0WAVEfmt ", 16);
  server_.http.Get("/(.*)", [&](const httplib::Request& request, httplib::Response& response) {
    // The match converts to a temporary string, which the const reference keeps alive to the end
    // of the handler.
    const std::string& name = request.matches[1];
    // All three go out under the same neutral type, so the client cannot be accepting them by
    // their Content-Type.
    response.set_content(name == "a.jpg" ? jpeg : name == "a.png" ? png : wav, "application/octet-stream");
  });
  server_.Start();
  CurlHttpClient& client = Client();
  std::vector<services::HttpResponse> got;
  auto keep = [&](const services::HttpResponse& response) { got.push_back(response); };
  // Each request is finished and delivered before the next is sent, so the results line up with
  // the order of the calls.
  client.GetPicture(server_.Url("/a.jpg"), keep);
  client.WaitForAll(5);
  client.Poll(0);
  client.GetPicture(server_.Url("/a.png"), keep);
  client.WaitForAll(5);
  client.Poll(0);
  client.GetWav(server_.Url("/a.wav"), keep);
  client.WaitForAll(5);
  client.Poll(0);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].body, jpeg);
  EXPECT_EQ(got[1].body, png);
  EXPECT_EQ(got[2].body, wav);
  for (const services::HttpResponse& response : got) {
    EXPECT_TRUE(response.ok()) << response.error;
    EXPECT_EQ(response.contentType, "application/octet-stream");
  }
}

TEST_F(HttpClientTest, LocalFilesLoadThroughFileUrls) {
  // The process id keeps test runs that happen at the same time out of each other's folder.
  auto folder = std::filesystem::temp_directory_path() / ("ww-net-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  { std::ofstream(folder / "photo one.jpg", std::ios::binary) << std::string("\xFF\xD8\xFF\xDB", 4); }
  CurlHttpClient& client = Client();
  services::HttpResponse got;
  // The file name holds a space and the address holds %20, so the client has to decode the path.
  // No server is started for this test.
  client.GetPicture("file://" + (folder / "photo%20one.jpg").string(),
                    [&](const services::HttpResponse& r) { got = r; });
  client.WaitForAll(5);
  client.Poll(0);
  // Removed before the expectations, which need only the copy in got.
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(got.ok()) << got.error;
  EXPECT_EQ(got.body, std::string("\xFF\xD8\xFF\xDB", 4));
}

TEST_F(HttpClientTest, ProgressFollowsTheBytesReceived) {
  constexpr std::size_t kHalf = 64 * 1024;
  server_.http.Get("/big", [this](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(2 * kHalf, "application/octet-stream",
                                  [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    // The first call, at offset 0, sends 65536 bytes; the next, at
                                    // offset 65536, waits here. The transfer therefore rests at
                                    // exactly half until the test opens the gate.
                                    if (offset == kHalf) gates_[0].Wait();
                                    sink.write(std::string(kHalf, offset == 0 ? 'a' : 'b').data(), kHalf);
                                    return true;
                                  });
  });
  server_.Start();
  CurlHttpClient& client = Client();
  // No callback is given: the result is read from the handle.
  services::HttpHandle handle = client.GetText(server_.Url("/big"));
  EXPECT_EQ(handle->progress, 0.0f);
  // DriveUntil gives up after 5 s, sooner than the gate's own limit of 10 s, so the second half is
  // not let go by the gate while this waits.
  ASSERT_TRUE(DriveUntil([&] { return handle->progress >= 0.5f; }));
  // 65536 of 131072 bytes is exactly 0.5, so no tolerance is needed.
  EXPECT_EQ(handle->progress, 0.5f);
  // Polling in the middle of a transfer must not mark it done.
  client.Poll(0);
  EXPECT_FALSE(handle->done);
  gates_[0].Open();
  ASSERT_TRUE(client.WaitForAll(5));
  client.Poll(0);
  ASSERT_TRUE(handle->done);
  EXPECT_EQ(handle->progress, 1.0f);
  EXPECT_EQ(handle->response.body, std::string(kHalf, 'a') + std::string(kHalf, 'b'));
}

// One form part as the server read it. The defaulted comparison covers all four fields, so a whole
// list, order included, is checked at once.
struct ReceivedPart {
  std::string name;
  std::string filename;
  std::string contentType;
  std::string content;
  bool operator==(const ReceivedPart&) const = default;
};

TEST_F(HttpClientTest, PostSendsTextAndFileFieldsInOrder) {
  std::vector<ReceivedPart> parts;
  std::string requestType;
  server_.http.Post("/form", [&](const httplib::Request& request, httplib::Response& response,
                                 const httplib::ContentReader& read) {
    requestType = request.get_header_value("Content-Type");
    // The reader calls the first function at the start of each part and the second for its bytes,
    // possibly in several pieces. That is why content is appended, and why parts is not empty when
    // back() is called.
    read(
        [&](const httplib::MultipartFormData& part) {
          parts.push_back({part.name, part.filename, part.content_type, {}});
          return true;
        },
        [&](const char* data, std::size_t length) {
          parts.back().content.append(data, length);
          return true;
        });
    response.set_content("stored", "text/plain");
  });
  server_.Start();
  // Holds a zero byte, a line break and two dashes, which is how a multipart boundary line begins.
  // The client has to send it by length, and its content must not end the part early.
  const std::string picture("\xFF\xD8\xFF\0\r\n--x", 9);
  services::MultipartForm form;
  form.Add("user_id", "17")
      .Add("avatarPicture", "k\xC3\xA9p")
      .AddFile("picture", "a.jpg", picture, "image/jpeg");
  form.Add("deviceID", "");
  CurlHttpClient& client = Client();
  services::HttpResponse got;
  client.Post(server_.Url("/form"), form, [&](const services::HttpResponse& response) { got = response; });
  ASSERT_TRUE(client.WaitForAll(5));
  client.Poll(0);
  EXPECT_TRUE(got.ok()) << got.error;
  EXPECT_EQ(got.body, "stored");
  // Just the start is compared, because the boundary that follows is not fixed by the test.
  EXPECT_TRUE(requestType.starts_with("multipart/form-data; boundary=")) << requestType;
  const std::vector<ReceivedPart> expected = {{"user_id", "", "", "17"},
                                              {"avatarPicture", "", "", "k\xC3\xA9p"},
                                              {"picture", "a.jpg", "image/jpeg", picture},
                                              {"deviceID", "", "", ""}};
  EXPECT_EQ(parts, expected);
}

TEST_F(HttpClientTest, ARequestThatOutlivesItsTimeoutFails) {
  ServeGated();
  server_.Start();
  // The request may take 0.3 s while WaitForAll may take 5 s. Ending in under 3 s shows that the
  // request's own limit stopped it; WaitForAll returns true because a failed request is a finished
  // one.
  CurlHttpClient& client = Client({.timeoutSeconds = 0.3});
  services::HttpResponse got;
  client.GetText(server_.Url("/gated/0"), [&](const services::HttpResponse& response) { got = response; });
  auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(client.WaitForAll(5));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  client.Poll(0);
  EXPECT_FALSE(got.ok());
  EXPECT_EQ(got.status, 0);
  EXPECT_NE(got.error.find("timed out"), std::string::npos) << got.error;
}

TEST_F(HttpClientTest, WaitForAllGivesUpAtItsLimitAndFailsWhatIsLeft) {
  ServeGated();
  server_.Start();
  CurlHttpClient& client = Client();
  services::HttpResponse got;
  int calls = 0;
  client.GetText(server_.Url("/gated/0"), [&](const services::HttpResponse& response) {
    got = response;
    ++calls;
  });
  // Here the wait itself runs out, so it returns false and fails the open request. Even then the
  // callback is left for Poll, and the error names the 0.2 s limit given here.
  EXPECT_FALSE(client.WaitForAll(0.2));
  EXPECT_EQ(calls, 0);
  client.Poll(0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got.error, "timed out: no reply within 0.2 s");
}

TEST_F(HttpClientTest, CallbacksRunInTheOrderTheRepliesArrived) {
  ServeGated();
  server_.Start();
  CurlHttpClient& client = Client();
  std::vector<std::string> order;
  for (int i = 0; i < 3; ++i) {
    client.GetText(server_.Url("/gated/" + std::to_string(i)),
                   [&](const services::HttpResponse& response) { order.push_back(response.body); });
  }
  // The replies are let go in the order 2, 0, 1, and each must be counted as finished before the
  // next gate opens. Without that wait two replies could arrive together and their order would be
  // left to chance.
  for (std::size_t gate : {2u, 0u, 1u}) {
    std::size_t before = client.finished();
    gates_[gate].Open();
    ASSERT_TRUE(DriveUntil([&] { return client.finished() == before + 1; }));
  }
  EXPECT_TRUE(order.empty());
  client.Poll(0);
  EXPECT_EQ(order, (std::vector<std::string>{"reply 2", "reply 0", "reply 1"}));
}

TEST_F(HttpClientTest, CancelledRequestsNeverCallBack) {
  ServeGated();
  server_.Start();
  CurlHttpClient& client = Client();
  int calls = 0;
  auto count = [&](const services::HttpResponse&) { ++calls; };
  services::HttpHandle running = client.GetText(server_.Url("/gated/0"), count);
  // Opened before the request is sent, so this reply is not held and can finish while the one at
  // gate 0 is still running.
  gates_[1].Open();
  services::HttpHandle finished = client.GetText(server_.Url("/gated/1"), count);
  ASSERT_TRUE(DriveUntil([&] { return client.finished() == 1; }));
  // Cancel has to cover both states: a transfer under way, and a reply that has arrived but has
  // not been delivered.
  client.Cancel(running);
  client.Cancel(finished);
  EXPECT_EQ(client.pending(), 0u);
  // Lets the server answer the cancelled request, whose late reply must not reach the callback.
  gates_[0].Open();
  EXPECT_TRUE(client.WaitForAll(1));
  client.Poll(0);
  EXPECT_EQ(calls, 0);
  // Cancelling settles the handle too, so code that watches done instead of using a callback also
  // sees the end. The reply that had already arrived gives way to the cancelled error.
  for (const services::HttpHandle& handle : {running, finished}) {
    EXPECT_TRUE(handle->done);
    EXPECT_EQ(handle->response.error, "cancelled");
  }
}

TEST_F(HttpClientTest, ACallbackMayStartTheNextRequest) {
  server_.http.Get("/n/([0-9])", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(request.matches[1], "text/plain");
  });
  server_.Start();
  CurlHttpClient& client = Client();
  std::vector<std::string> bodies;
  // The function passes itself on as the next callback, so it is a named std::function captured by
  // reference and must outlive the last Poll. With one body stored it asks for /n/1, with two for
  // /n/2, and with three it stops.
  std::function<void(const services::HttpResponse&)> next = [&](const services::HttpResponse& response) {
    bodies.push_back(response.body);
    if (bodies.size() < 3) client.GetText(server_.Url("/n/" + std::to_string(bodies.size())), next);
  };
  client.GetText(server_.Url("/n/0"), next);
  // A request started inside Poll needs the next WaitForAll to finish, so each round adds exactly
  // one body.
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_TRUE(client.WaitForAll(5));
    client.Poll(0);
    EXPECT_EQ(bodies.size(), static_cast<std::size_t>(frame + 1));
  }
  EXPECT_EQ(bodies, (std::vector<std::string>{"0", "1", "2"}));
}

}  // namespace
}  // namespace ww::net
