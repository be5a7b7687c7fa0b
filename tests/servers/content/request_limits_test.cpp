// What the content server does with requests it cannot or will not serve: a reason that names
// the fault of a malformed request, the size limits, the deadlines of slow and idle connections,
// and the connection limit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "servers/content/fixture.h"

namespace ww::content {
namespace {

using testing::RawConnection;
using testing::RawReply;
using testing::SendRaw;
using testing::ServedContent;

// Sends hand-written requests to a server running inside the test process and compares status and
// body with the exact refusal. SendRaw serves the one-shot cases and returns when the server
// closes, while RawConnection holds a connection open where timing or the number of connections
// matters. Tests that need small limits set them through the callback given to ServedContent,
// before the server starts. The path names the word list that ServedContent puts in its folder, so
// a 200 shows that normal service goes on.
const std::string kPath = "/" + std::string(ServedContent::kWordlist);

// Uses the steady clock, so a change of the system time cannot upset the deadline checks.
double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(RequestLimits, MalformedRequestsAndProxyMethodsGetTheReasonForTheirRefusal) {
  ServedContent served;
  ASSERT_TRUE(served.server);
  struct Case {
    std::string request;
    int status;
    std::string reason;  // the whole body but its line feed
  };
  // Most of these requests do not ask for the connection to be closed, so the server must close it
  // after refusing them for SendRaw to finish. TRACE and CONNECT are well formed here and ask for
  // the close themselves. In "\x01z" the z also ends the hex escape; a letter from a to f would be
  // read as part of it.
  const std::vector<Case> cases = {
      {"GET " + kPath + "\r\nHost: a\r\n\r\n", 400,
       "malformed request line: it must be METHOD TARGET HTTP/1.1, and this one lacks a part"},
      {"GET  " + kPath + " HTTP/1.1\r\n\r\n", 400,
       "malformed request line: its three parts must be split by single spaces"},
      {"GET /a b HTTP/1.1\r\n\r\n", 400,
       "malformed request line: its three parts must be split by single spaces"},
      {"G(T " + kPath + " HTTP/1.1\r\n\r\n", 400,
       "malformed request line: the method must be a token such as GET"},
      {"GET /a\x01z HTTP/1.1\r\n\r\n", 400,
       "malformed request line: the request target is empty or holds a control byte"},
      {"GET " + kPath + " HTTX/1.1\r\n\r\n", 400,
       "malformed request line: the version must be HTTP/1.1 or HTTP/1.0"},
      {"GET " + kPath + " HTTP/1.1\nHost: a\n\n", 400, "malformed request line: it must end in CR LF"},
      {"\r\nGET " + kPath + " HTTP/1.1\r\n\r\n", 400, "malformed request line: it is empty"},
      {"GET " + kPath + " HTTP/2.0\r\n\r\n", 505, "HTTP/2.0 is not served here: use HTTP/1.1"},
      {"GET " + kPath + " HTTP/1.1\r\nHost localhost\r\n\r\n", 400,
       "malformed header: a field name is not a token"},
      {"GET " + kPath + " HTTP/1.1\r\nX: a\x01z\r\n\r\n", 400,
       "malformed header: a field value holds a control byte"},
      {"POST /checkfileshash.php HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", 400,
       "malformed or conflicting Content-Length"},
      {"POST /checkfileshash.php HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\nxyz", 400,
       "unsupported Transfer-Encoding: only chunked is read, and never with a Content-Length"},
      {"POST /checkfileshash.php HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: "
       "chunked\r\n\r\n0\r\n\r\n",
       400, "unsupported Transfer-Encoding: only chunked is read, and never with a Content-Length"},
      {"TRACE " + kPath + " HTTP/1.1\r\nConnection: close\r\n\r\n", 405, "TRACE is not allowed here"},
      {"CONNECT example.com:443 HTTP/1.1\r\nConnection: close\r\n\r\n", 400,
       "CONNECT is for proxies, and this server is not one"},
  };
  for (const Case& c : cases) {
    const RawReply reply = SendRaw(served.port(), c.request);
    EXPECT_EQ(reply.status, c.status) << c.request;
    EXPECT_EQ(reply.body, c.reason + "\n") << c.request;
  }
  // A good request after all the refusals shows that none of them stopped the server.
  EXPECT_EQ(SendRaw(served.port(), "GET " + kPath + " HTTP/1.1\r\nConnection: close\r\n\r\n").body,
            "pes\nkočka\nmyš");
}

// Leaves the head open after the last header line: extra must supply the remaining headers and the
// blank line, and may carry the body too. The default Connection: close lets SendRaw finish after
// a request that is served normally.
std::string HashCheckHead(const std::string& extra, const std::string& connection = "Connection: close\r\n") {
  return "POST /checkfileshash.php HTTP/1.1\r\nHost: a\r\nContent-Type: multipart/form-data; boundary=b\r\n" +
         connection + extra;
}

TEST(RequestLimits, BodiesAndHeadsPastTheirLimitsAreRefused) {
  ServedContent served([](ServerSettings& settings) { settings.maxBodyBytes = 2048; });
  ASSERT_TRUE(served.server);
  const std::string form =
      "--b\r\nContent-Disposition: form-data; name=\"checkType\"\r\n\r\nlanguage\r\n--b--\r\n";
  // With 2048 bytes of padding the value alone reaches the limit, and the delimiters, headers and
  // second field bring the body to 2175 bytes. The short form by itself is 74 bytes and passes.
  const std::string padded =
      "--b\r\nContent-Disposition: form-data; name=\"pad\"\r\n\r\n" + std::string(2048, 'x') + "\r\n" + form;
  std::string chunked;
  // Cuts the 2175 bytes into chunks of 1000, 1000 and 175, with sizes written in hex as 3e8, 3e8
  // and af. No chunk is over 2048 by itself and no total is declared, so the server has to add up
  // what it receives; the third chunk crosses the limit.
  for (std::size_t at = 0; at < padded.size(); at += 1000) {
    const std::string piece = padded.substr(at, 1000);
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    chunked += size + piece + "\r\n";
  }
  chunked += "0\r\n\r\n";
  struct Case {
    std::string request;
    int status;
    std::string reason;
  };
  // The request that declares 99999999 bytes sends no body, so its refusal must come from the
  // declared length alone. An empty reason means the body of the reply is not compared.
  const std::vector<Case> cases = {
      {HashCheckHead("Content-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form), 200, ""},
      {HashCheckHead("Content-Length: " + std::to_string(padded.size()) + "\r\n\r\n" + padded), 413,
       "request body too large"},
      {HashCheckHead("Content-Length: 99999999\r\n\r\n"), 413, "request body too large"},
      {HashCheckHead("Transfer-Encoding: chunked\r\n\r\n" + chunked), 413, "request body too large"},
      {"GET " + kPath + " HTTP/1.1\r\nX-Big: " + std::string(20000, 'x') + "\r\n\r\n", 431,
       "request head too large"},
  };
  for (const Case& c : cases) {
    const RawReply reply = SendRaw(served.port(), c.request);
    EXPECT_EQ(reply.status, c.status) << c.request.substr(0, 120);
    if (!c.reason.empty()) {
      EXPECT_EQ(reply.body, c.reason + "\n");
    }
  }
}

TEST(RequestLimits, AClientThatAsksToContinueIsToldToBeforeItSendsTheBody) {
  ServedContent served;
  ASSERT_TRUE(served.server);
  const std::string form =
      "--b\r\nContent-Disposition: form-data; name=\"checkType\"\r\n\r\nwordlist\r\n--b--\r\n";
  RawConnection client(served.port());
  // Sends only the head, and without Connection: close, because the same connection must still
  // carry the body. The interim reply has to be read before the form is sent, or the test would
  // not show that the server answered first.
  ASSERT_TRUE(client.Send(HashCheckHead(
      "Expect: 100-continue\r\nContent-Length: " + std::to_string(form.size()) + "\r\n\r\n", "")));
  EXPECT_EQ(client.Read().status, 100);
  ASSERT_TRUE(client.Send(form));
  const RawReply reply = client.Read();
  EXPECT_EQ(reply.status, 200);
  // The reply must be exactly 2204 bytes long.
  EXPECT_EQ(reply.body.size(), 58u * 38);
}

TEST(RequestLimits, SlowRequestsAndIdleConnectionsAreClosedAtTheirDeadlines) {
  ServedContent served([](ServerSettings& settings) {
    settings.keepAliveSeconds = 1;
    settings.requestTimeoutSeconds = 1;
  });
  ASSERT_TRUE(served.server);
  // One header line every 300 ms: each line is on time, but the head as a whole is not.
  auto start = std::chrono::steady_clock::now();
  RawConnection dripping(served.port());
  ASSERT_TRUE(dripping.Send("GET " + kPath + " HTTP/1.1\r\n"));
  bool closed = false;
  // ClosedWithin is both the check and the 300 ms pause between lines. Ten rounds last about 3
  // seconds, so if each line restarted the 1 second deadline, the connection would outlive the
  // loop and closed would stay false.
  for (int line = 0; line < 10 && !closed; ++line) {
    dripping.Send("X-Line: " + std::to_string(line) + "\r\n");
    closed = dripping.ClosedWithin(0.3);
  }
  EXPECT_TRUE(closed);
  // The bounds leave slack around the 1 second deadline: not clearly early, and not as late as 2
  // seconds.
  EXPECT_GT(SecondsSince(start), 0.9);
  EXPECT_LT(SecondsSince(start), 2.0);

  RawConnection idle(served.port());
  ASSERT_TRUE(idle.Send("GET " + kPath + " HTTP/1.1\r\nHost: a\r\n\r\n"));
  EXPECT_EQ(idle.Read().status, 200);
  // The clock restarts after the reply, so this measures only the idle time that keepAliveSeconds
  // allows.
  start = std::chrono::steady_clock::now();
  EXPECT_TRUE(idle.ClosedWithin(3));
  EXPECT_GT(SecondsSince(start), 0.9);

  // A client that connects and never sends a byte must be closed as well.
  RawConnection silent(served.port());
  EXPECT_TRUE(silent.ClosedWithin(3));
}

TEST(RequestLimits, PastTheConnectionLimitAClientIsToldSoAndTheOthersAreServed) {
  ServedContent served([](ServerSettings& settings) { settings.maxConnections = 2; });
  ASSERT_TRUE(served.server);
  const std::string get = "GET " + kPath + " HTTP/1.1\r\nHost: a\r\n\r\n";
  std::vector<std::unique_ptr<RawConnection>> held;
  // Reading each reply before opening the next connection makes sure the server has taken it in.
  // Neither request asks for a close, so both connections stay open and fill the limit of 2.
  for (int i = 0; i < 2; ++i) {
    held.push_back(std::make_unique<RawConnection>(served.port()));
    ASSERT_TRUE(held.back()->Send(get));
    EXPECT_EQ(held.back()->Read().status, 200);
  }
  const std::string getOnce = "GET " + kPath + " HTTP/1.1\r\nConnection: close\r\n\r\n";
  const RawReply refused = SendRaw(served.port(), getOnce);
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.body, "too many connections\n");
  ASSERT_TRUE(held.front()->Send(get));
  EXPECT_EQ(held.front()->Read().status, 200);

  // The server counts a connection out once it sees it closed.
  held.pop_back();
  RawReply later;
  // The slot comes free a moment after the client closes, so an early try may still get 503.
  // Trying again for up to 2 seconds avoids depending on that moment.
  const auto start = std::chrono::steady_clock::now();
  while (later.status != 200 && SecondsSince(start) < 2) later = SendRaw(served.port(), getOnce);
  EXPECT_EQ(later.status, 200);
}

}  // namespace
}  // namespace ww::content
