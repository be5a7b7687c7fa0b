// The WebSocket protocol on the service's wire, byte by byte from a bare TCP client: the upgrade
// and its refusals, pings both ways, fragmented messages, the closing handshake, protocol errors
// and the idle timeout. Clients of a WebSocket library never send most of this.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "servers/realtime/fixture.h"

namespace ww::realtime::testing {
namespace {

namespace wire = services::wire;
using Clock = std::chrono::steady_clock;

constexpr const char* kKey = "dGhlIHNhbXBsZSBub25jZQ==";
// The answer the service has to compute from kKey: the SHA-1 of the key joined with the protocol's
// fixed GUID, in base64. The two constants belong together, so a change of one needs the other
// recomputed.
constexpr const char* kAccept = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";

// Each header in the text must end with its own CRLF; the one added here makes the blank line that
// ends the head.
std::string Request(const std::string& headers, const std::string& line = "GET /rooms HTTP/1.1") {
  return line + "\r\n" + headers + "\r\n";
}

// The extra headers go last, each with its own CRLF.
std::string GoodHeaders(const std::string& extra = "") {
  return std::string("Host: 127.0.0.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Key: ") +
         kKey + "\r\nSec-WebSocket-Version: 13\r\n" + extra;
}

std::string Encoded(const wire::ClientMessage& message) { return wire::EncodeFrame(message); }

struct ServerFrame {
  unsigned opcode = 0;
  std::string payload;
  // A close frame's code, 0 when it has none.
  int closeCode() const {
    // A close payload is empty or starts with a two-byte code, high byte first: 0x03 0xE8 gives 3
    // * 256 + 232 = 1000. The casts matter where char is signed, as 0xE8 would otherwise widen to
    // a negative number and spoil the result.
    if (payload.size() < 2) return 0;
    return (static_cast<unsigned char>(payload[0]) << 8) | static_cast<unsigned char>(payload[1]);
  }
};

// A blocking TCP client whose every wait has a deadline.
class WireClient {
 public:
  explicit WireClient(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A constructor cannot use a fatal assertion, so a failed connect is just remembered here and
    // reported by the first Write.
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    const int one = 1;
    // Without this the kernel may hold back a small write until the one before it is acknowledged.
    // The tests that send fragments in separate writes want each to leave at once.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  ~WireClient() { close(fd_); }
  // A copy would close the same descriptor a second time.
  WireClient(const WireClient&) = delete;
  WireClient& operator=(const WireClient&) = delete;

  void Write(const std::string& bytes) {
    ASSERT_TRUE(connected_);
    // The service may already have closed the connection. MSG_NOSIGNAL turns that into a failed
    // send, where SIGPIPE would end the whole test process.
    ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }

  // The response's head, up to its blank line, or what came before the stream ended.
  std::string ReadHead(double seconds = 5) {
    const auto deadline = Deadline(seconds);
    while (pending_.find("\r\n\r\n") == std::string::npos && Receive(deadline)) {
    }
    const auto end = pending_.find("\r\n\r\n");
    // The exchange hands over what has come and leaves the buffer empty, so a failing test can
    // print the partial answer.
    if (end == std::string::npos) return std::exchange(pending_, {});
    std::string head = pending_.substr(0, end + 4);
    // Just the head and its blank line are taken out. Frames that arrived in the same read stay in
    // pending_ for ReadFrame.
    pending_.erase(0, end + 4);
    return head;
  }

  // Everything up to the end of the stream.
  std::string ReadToEnd(double seconds = 5) {
    const auto deadline = Deadline(seconds);
    // Stops at the deadline as well, so the result can also be what a still open stream had sent
    // by then.
    while (Receive(deadline)) {
    }
    return std::exchange(pending_, {});
  }

  bool Upgrade() {
    Write(Request(GoodHeaders()));
    // Looks at the status line alone; the accept key and the other headers have a test of their
    // own. Reading the head here leaves pending_ at the start of the first frame.
    return ReadHead().starts_with("HTTP/1.1 101 ");
  }

  std::optional<ServerFrame> ReadFrame(double seconds = 5) {
    const auto deadline = Deadline(seconds);
    for (;;) {
      // The buffer comes before the socket: one read may bring several frames, and those left over
      // must still be returned after the stream has ended. An empty result means the end of the
      // stream or the deadline; Ended tells which.
      if (auto frame = TakeFrame()) return frame;
      if (!Receive(deadline)) return std::nullopt;
    }
  }

  // The next frame that is not a ping.
  std::optional<ServerFrame> ReadReply(double seconds = 5) {
    // The service may ping at its own times, and a test waiting for an answer should not trip over
    // that. Each skipped ping starts the wait afresh, so the total can exceed the given seconds.
    auto frame = ReadFrame(seconds);
    while (frame && frame->opcode == 0x9) frame = ReadFrame(seconds);
    return frame;
  }

  // Empty for a close frame as much as for silence, since it wants a binary frame that decodes. Of
  // several messages in one frame just the first is returned and the rest are lost; ReadToTheEnd
  // reports them all.
  std::optional<wire::ServerMessage> ReadMessage(double seconds = 5) {
    const auto frame = ReadReply(seconds);
    if (!frame || frame->opcode != 0x2) return std::nullopt;
    auto decoded = wire::DecodeServerFrame(frame->payload);
    if (!decoded.ok() || decoded.messages.empty()) return std::nullopt;
    return decoded.messages.front();
  }

  // Whether the service ends the stream in time, once what it sent before is read.
  bool Ended(double seconds = 5) {
    // Throws away what it reads, so it belongs after the last frame a test wants to see. False
    // means that the deadline passed with the stream still open.
    const auto deadline = Deadline(seconds);
    while (Receive(deadline)) pending_.clear();
    return ended_;
  }

 private:
  static Clock::time_point Deadline(double seconds) {
    // The cast is needed because a count of seconds in floating point does not convert to the
    // clock's whole ticks by itself.
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  }

  // False once the stream has ended or the deadline passed.
  bool Receive(Clock::time_point deadline) {
    if (ended_) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd watch{fd_, POLLIN, 0};
    // The check for time left must come before poll, which takes a negative timeout as "wait
    // forever".
    if (left <= 0 || poll(&watch, 1, static_cast<int>(left)) != 1) return false;
    char buffer[64 * 1024];
    const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
    // 0 is an orderly end and a negative result an error such as a reset. Both count as the end,
    // and ended_ keeps later calls from reading again.
    if (got <= 0) {
      ended_ = true;
      return false;
    }
    pending_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  // Takes one whole frame off the front of pending_. While part of it is missing, nothing is
  // removed, so the call can simply be repeated after the next Receive.
  std::optional<ServerFrame> TakeFrame() {
    if (pending_.size() < 2) return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(pending_[i]); };
    EXPECT_EQ(byte(1) & 0x80, 0) << "the service masks no frame";
    // The low seven bits are the length itself up to 125. The value 126 says that the length is in
    // the next 2 bytes, 127 that it is in the next 8.
    std::size_t length = byte(1) & 0x7F;
    std::size_t header = 2;
    if (length >= 126) {
      const std::size_t width = length == 126 ? 2 : 8;
      if (pending_.size() < 2 + width) return std::nullopt;
      length = 0;
      // High byte first: the bytes 0x01 0x00 after a 126 give 1 * 256 + 0 = 256, and the header
      // grows from 2 to 4 bytes.
      for (std::size_t i = 0; i < width; ++i) length = (length << 8) | byte(2 + i);
      header += width;
    }
    if (pending_.size() < header + length) return std::nullopt;
    // The top bit marks the last fragment and the three below it are reserved. A whole binary
    // message therefore starts with 0x82, whose upper half is 0x80 and whose opcode is 2.
    EXPECT_EQ(byte(0) & 0xF0, 0x80) << "final, and no reserved bit";
    // The unsigned mask keeps the opcode from being a narrowing conversion, which braces do not
    // allow. The payload is copied out before the erase below shifts the buffer.
    ServerFrame frame{byte(0) & 0x0Fu, pending_.substr(header, length)};
    pending_.erase(0, header + length);
    return frame;
  }

  int fd_ = -1;
  bool connected_ = false;
  // Set once and never cleared. What is still in pending_ can be read after it.
  bool ended_ = false;
  // Bytes received and not yet handed out. They outlive a single call, since a read need not end
  // where a head or a frame does.
  std::string pending_;
};

class WebSocketTest : public RealtimeTest {};

TEST_F(WebSocketTest, TheUpgradeIsAcceptedWithTheKeysAnswerAndNoExtension) {
  WireClient client(server_->port());
  // Offers compression so that the absence of an extension header in the answer means something:
  // the service has to decline the offer, not merely get none.
  client.Write(
      Request(GoodHeaders("Sec-WebSocket-Extensions: permessage-deflate; client_max_window_bits\r\n")));
  const std::string head = client.ReadHead();
  EXPECT_TRUE(head.starts_with("HTTP/1.1 101 Switching Protocols\r\n")) << head;
  EXPECT_NE(head.find("\r\nUpgrade: websocket\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("\r\nConnection: upgrade\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find(std::string("\r\nSec-WebSocket-Accept: ") + kAccept + "\r\n"), std::string::npos)
      << head;
  EXPECT_EQ(head.find("Extensions"), std::string::npos) << head;
  // 0x82 is a final binary frame. The welcome shows that the connection works after the upgrade
  // and not just that the head looks right.
  client.Write(ClientFrame(0x82, Encoded(wire::Hello{wire::kProtocolVersion, "wordward", "1"})));
  const auto welcome = client.ReadMessage();
  ASSERT_TRUE(welcome);
  EXPECT_TRUE(std::holds_alternative<wire::Welcome>(*welcome));
}

TEST_F(WebSocketTest, AnUpgradeRequestLackingWhatTheHandshakeNeedsIsRefused) {
  // Lacks nothing but the key, so each case that adds a bad one is refused for that key alone.
  const std::string noKey =
      "Host: h\r\nConnection: upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n";
  // A valid key is 16 bytes in base64, which makes 24 characters ending in "==". The key of 17
  // bytes has 24 characters too, with a single "=", so a check of the length alone would let it
  // through. The key with a "*" also has the right length and fails for its alphabet.
  const struct {
    const char* what;
    std::string request;
    std::string status;
    std::string text;
    bool version = false;  // names the version spoken
  } cases[] = {
      {"no key", Request(noKey), "HTTP/1.1 400 Bad Request",
       "The WebSocket handshake Sec-WebSocket-Key field is missing"},
      {"a key too long", Request(noKey + "Sec-WebSocket-Key: " + std::string(25, 'k') + "\r\n"),
       "HTTP/1.1 400 Bad Request", "The WebSocket handshake Sec-WebSocket-Key field is invalid"},
      {"an empty key", Request(noKey + "Sec-WebSocket-Key: \r\n"), "HTTP/1.1 400 Bad Request",
       "The WebSocket handshake Sec-WebSocket-Key field is invalid"},
      {"a key that is not base64", Request(noKey + "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25j*Q==\r\n"),
       "HTTP/1.1 400 Bad Request", "The WebSocket handshake Sec-WebSocket-Key field is invalid"},
      {"a key of 12 bytes", Request(noKey + "Sec-WebSocket-Key: dGhlIHNhbXBsZSBu\r\n"),
       "HTTP/1.1 400 Bad Request", "The WebSocket handshake Sec-WebSocket-Key field is invalid"},
      {"a key of 17 bytes", Request(noKey + "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZXg=\r\n"),
       "HTTP/1.1 400 Bad Request", "The WebSocket handshake Sec-WebSocket-Key field is invalid"},
      {"no host", Request("Connection: upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"),
       "HTTP/1.1 400 Bad Request", "The WebSocket handshake Host field is missing"},
      {"another version",
       Request("Host: h\r\nConnection: upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Key: " +
               std::string(kKey) + "\r\nSec-WebSocket-Version: 8\r\n"),
       "HTTP/1.1 426 Upgrade Required", "The WebSocket handshake Sec-WebSocket-Version field is invalid",
       true},
      {"plain HTTP", Request("Host: h\r\n"), "HTTP/1.1 426 Upgrade Required",
       "this service speaks WebSocket only"},
      {"another path", Request(GoodHeaders(), "GET /lobby HTTP/1.1"), "HTTP/1.1 404 Not Found",
       "no endpoint /lobby"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WireClient client(server_->port());
    client.Write(c.request);
    const std::string response = client.ReadToEnd();
    EXPECT_TRUE(response.starts_with(c.status + "\r\n")) << response;
    EXPECT_NE(response.find(c.text), std::string::npos) << response;
    // Compares in both directions: the header must be there when the client asked for another
    // version and absent from the other refusals, including the second 426.
    EXPECT_EQ(response.find("Sec-WebSocket-Version: 13\r\n") != std::string::npos, c.version) << response;
  }
}

TEST_F(WebSocketTest, APingIsAnsweredWithItsPayloadBetweenTheFragmentsOfAMessage) {
  WireClient client(server_->port());
  ASSERT_TRUE(client.Upgrade());
  // 0x89 is a final ping, and the answer is a pong, opcode 0xA, with the same payload.
  client.Write(ClientFrame(0x89, "tick"));
  auto pong = client.ReadFrame();
  ASSERT_TRUE(pong);
  EXPECT_EQ(pong->opcode, 0xAu);
  EXPECT_EQ(pong->payload, "tick");

  // The hello in three fragments, in separate writes, with a ping and an empty fragment between.
  const std::string hello = Encoded(wire::Hello{wire::kProtocolVersion, "wordward", "1"});
  // 0x02 is a binary frame without the final bit, 0x00 a continuation that is not final and 0x80
  // the last one. The hello is cut into its bytes 0 to 2, 3 to 6 and the rest.
  client.Write(ClientFrame(0x02, hello.substr(0, 3)));
  client.Write(ClientFrame(0x89, "between") + ClientFrame(0x00, ""));
  client.Write(ClientFrame(0x00, hello.substr(3, 4)) + ClientFrame(0x80, hello.substr(7)));
  // The pong comes ahead of the welcome: a control frame is answered at once and must not disturb
  // the message being put together.
  pong = client.ReadFrame();
  ASSERT_TRUE(pong);
  EXPECT_EQ(pong->payload, "between");
  auto welcome = client.ReadMessage();
  ASSERT_TRUE(welcome);
  EXPECT_TRUE(std::holds_alternative<wire::Welcome>(*welcome));

  // A message larger than one read, in two frames.
  const std::string call =
      Encoded(wire::SendCall{kObjectId, "Words", services::CallTarget::kAll, {std::string(40 * 1024, 'w')}});
  client.Write(ClientFrame(0x02, call.substr(0, 30000)) + ClientFrame(0x80, call.substr(30000)));
  const auto refused = client.ReadMessage();
  ASSERT_TRUE(refused);
  ASSERT_TRUE(std::holds_alternative<wire::Error>(*refused));
  // This client said hello and joined no room. The refusal for that reason shows that all 40 KB
  // were put together and decoded, and that the size was within the limit.
  EXPECT_EQ(std::get<wire::Error>(*refused).code, services::ErrorCode::kNotInRoom);
}

TEST_F(WebSocketTest, AClientsCloseIsAnsweredWithItsCodeAndTheStreamEnds) {
  // The code is two bytes, high byte first: 0x0F 0xA1 is 15 * 256 + 161 = 4001. A close without a
  // code is answered with 1000. The first literal is split because "b" is a hex digit and would
  // otherwise become part of the escape before it.
  const struct {
    const char* what;
    std::string payload;
    int answer;
  } cases[] = {
      {"with a code and reason",
       "\x03\xE8"
       "bye",
       1000},
      {"with an application's code", "\x0F\xA1", 4001},
      {"without a code", "", 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WireClient client(server_->port());
    ASSERT_TRUE(client.Upgrade());
    client.Write(ClientFrame(0x88, c.payload));
    const auto close = client.ReadReply();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->opcode, 0x8u);
    EXPECT_EQ(close->closeCode(), c.answer);
    EXPECT_TRUE(client.Ended());
  }
  // The client may see the end of the stream before the service has counted the connection out, so
  // the count is waited for.
  ASSERT_TRUE(RunUntil([&] { return server_->connections() == 0; }));
}

TEST_F(WebSocketTest, ABreachOfTheProtocolClosesTheConnectionWithItsCode) {
  Restart([](ServerSettings& s) { s.maxMessageBytes = 1024; });
  const std::string hello = Encoded(wire::Hello{wire::kProtocolVersion, "wordward", "1"});
  // 0xC2 is 0x82 with a reserved bit added. 126 bytes is one more than a control frame may carry.
  // 0xC3 opens a two-byte character and 0x28 cannot continue it. The large message is cut after 14
  // bytes, the longest header a masked frame can have (2 + 8 + 4), so the service gets the whole
  // header and next to none of the payload.
  const struct {
    const char* what;
    std::string frames;
    int code;
  } cases[] = {
      {"an unmasked frame", ClientFrame(0x82, hello, false), 1002},
      {"a reserved bit", ClientFrame(0xC2, hello), 1002},
      {"a continuation with no message", ClientFrame(0x80, hello), 1002},
      {"a ping over 125 bytes", ClientFrame(0x89, std::string(126, 'p')), 1002},
      {"a text message that is not UTF-8", ClientFrame(0x81, "\xC3\x28"), 1007},
      // Past sixteen times the limit a message is not read to its end: its header ends it.
      {"a message far past the limit", ClientFrame(0x82, std::string(16 * 1024 + 1, 'x')).substr(0, 14),
       1009},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WireClient client(server_->port());
    ASSERT_TRUE(client.Upgrade());
    client.Write(c.frames);
    const auto close = client.ReadReply();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->opcode, 0x8u);
    EXPECT_EQ(close->closeCode(), c.code);
    EXPECT_TRUE(client.Ended());
  }
}

// Everything the service sends until it ends the stream, one line per frame or message.
std::vector<std::string> ReadToTheEnd(WireClient& client) {
  std::vector<std::string> seen;
  while (const auto frame = client.ReadFrame()) {
    if (frame->opcode == 0x8) {
      // The reason starts behind the two bytes of the code, so this needs a close frame that
      // carries one.
      seen.push_back("close " + std::to_string(frame->closeCode()) + " " + frame->payload.substr(2));
    } else if (frame->opcode == 0xA) {
      seen.push_back("pong " + frame->payload);
    } else if (frame->opcode == 0x2) {
      for (const auto& message : wire::DecodeServerFrame(frame->payload).messages) {
        if (auto* error = std::get_if<wire::Error>(&message)) {
          seen.push_back("error " + std::to_string(static_cast<int>(error->code)));
        } else if (auto* pong = std::get_if<wire::Pong>(&message)) {
          seen.push_back("Pong " + std::to_string(pong->sequence));
        } else {
          // Other messages appear by their place in the variant, so the "message 0" expected below
          // depends on the order of its alternatives. Pings of the service fall through all
          // branches and are not listed.
          seen.push_back("message " + std::to_string(message.index()));
        }
      }
    }
  }
  // ReadFrame also gives up at its deadline. This check tells a stream that ended from one that
  // merely went quiet.
  EXPECT_TRUE(client.Ended());
  return seen;
}

// Connections are dealt to the loops in turn, and the protocol runs on the first: of three
// connections in a row, one shares its loop with the protocol and two hand their messages over.
TEST_F(WebSocketTest, TheSameBytesEndTheSameWayOnEveryLoopWithTheRepliesBeforeTheClose) {
  const std::string hello = ClientFrame(0x82, Encoded(wire::Hello{wire::kProtocolVersion, "wordward", "1"}));
  const std::string malformed = ClientFrame(0x82, "\xc1");
  const std::string close = ClientFrame(0x88, "\x03\xE8");
  // Each case goes out in a single write, so a later frame can be read before the earlier one is
  // answered. The first breach decides the close: a malformed message followed by a reserved bit
  // ends with 1008 and not with 1002, and a client's close behind it does not turn that into 1000.
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> seen;
  } cases[] = {
      {"a malformed message, then a reserved bit",
       malformed + ClientFrame(0xC2, "x"),
       {"error 1", "close 1008 malformed frame"}},
      {"a message before hello, then text that is not UTF-8",
       ClientFrame(0x82, Encoded(wire::JoinLobby{})) + ClientFrame(0x81, "\xC3\x28"),
       {"error 2", "close 1008 no hello"}},
      {"a hello, a ping message and the client's close",
       hello + ClientFrame(0x82, Encoded(wire::Ping{7})) + close,
       {"message 0", "Pong 7", "close 1000 "}},
      {"a malformed message and the client's close",
       malformed + close,
       {"error 1", "close 1008 malformed frame"}},
      {"a ping in the same write as the client's close",
       ClientFrame(0x89, "last") + close,
       {"pong last", "close 1000 "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One connection for each loop, one after another, so that the dealing in turn reaches them
    // all. The expected list is the same whichever loop a connection lands on.
    for (int loop = 0; loop < settings_.loops; ++loop) {
      SCOPED_TRACE("connection " + std::to_string(loop));
      WireClient client(server_->port());
      ASSERT_TRUE(client.Upgrade());
      client.Write(c.bytes);
      EXPECT_EQ(ReadToTheEnd(client), c.seen);
    }
  }
}

// Until the client's close comes, its pings are answered, even behind the service's own close.
TEST_F(WebSocketTest, PingsAreAnsweredAfterTheServicesCloseUntilTheClientsArrives) {
  WireClient client(server_->port());
  ASSERT_TRUE(client.Upgrade());
  // A message before the hello is a breach, which makes the service send an error and then its own
  // close. The client holds back its close for now.
  client.Write(ClientFrame(0x82, Encoded(wire::JoinLobby{})));
  const auto error = client.ReadFrame();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->opcode, 0x2u);
  const auto close = client.ReadFrame();
  ASSERT_TRUE(close);
  EXPECT_EQ(close->closeCode(), kClosePolicy);
  // A WebSocket ping is still answered, but the service's own Ping message in the second frame is
  // not: no "Pong 1" is expected below.
  client.Write(ClientFrame(0x89, "one") + ClientFrame(0x82, Encoded(wire::Ping{1})));
  client.Write(ClientFrame(0x89, "two"));
  // The client's close ends the exchange, so "late" behind it gets no pong. No second close frame
  // is expected either, as the service has already sent one.
  client.Write(ClientFrame(0x89, "three") + ClientFrame(0x88, "\x03\xE8") + ClientFrame(0x89, "late"));
  EXPECT_EQ(ReadToTheEnd(client), (std::vector<std::string>{"pong one", "pong two", "pong three"}));
}

// A browser fails a connection whose close reason is not UTF-8; the client's own text is told in
// the error before the close, never in its reason.
TEST_F(WebSocketTest, ACloseReasonIsAFixedTextOfTheServices) {
  Restart([](ServerSettings& s) { s.applications = {"wordward"}; });
  std::string id;
  // One hundred characters of two bytes make 200 bytes, more than the 123 a close reason can hold.
  // Cut at 123, an odd number, the text would end in half a character and no longer be UTF-8.
  for (int i = 0; i < 100; ++i) id += "\xC3\xA9";
  WireClient client(server_->port());
  ASSERT_TRUE(client.Upgrade());
  client.Write(ClientFrame(0x82, Encoded(wire::Hello{wire::kProtocolVersion, id, "1"})));
  const auto error = client.ReadMessage();
  ASSERT_TRUE(error);
  ASSERT_TRUE(std::holds_alternative<wire::Error>(*error));
  EXPECT_EQ(std::get<wire::Error>(*error).code, services::ErrorCode::kApplication);
  // The error message has no such bound and carries the id in full.
  EXPECT_NE(std::get<wire::Error>(*error).message.find(id), std::string::npos);
  const auto close = client.ReadFrame();
  ASSERT_TRUE(close);
  EXPECT_EQ(close->closeCode(), kClosePolicy);
  EXPECT_EQ(close->payload.substr(2), "application not served");
}

// A text message is checked as its pieces come, even one too large to keep that is thrown away
// as it arrives; a large one that is text is refused as too large and the connection stays.
TEST_F(WebSocketTest, TextThatIsNotUtf8ClosesWith1007HoweverLargeTheMessage) {
  // Past the limit on a message, while the 40 KB call in the test above is within it. It is also
  // below sixteen times the limit, where the connection would be closed for the size alone.
  const std::string large(70000, 'a');
  // The first case is bad in its last two bytes, so the check has to run to the end of a message
  // that is not kept. The second starts with 0xFF, which never occurs in UTF-8, and has no final
  // bit: the close must come without waiting for the rest.
  const struct {
    const char* what;
    std::string frames;
    std::vector<std::string> seen;
  } cases[] = {
      {"a message past the limit that ends badly", ClientFrame(0x81, large + "\xC3\x28"), {"close 1007 "}},
      {"a first fragment that cannot be text, its rest never sent",
       ClientFrame(0x01, "\xFF" + large),
       {"close 1007 "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WireClient client(server_->port());
    ASSERT_TRUE(client.Upgrade());
    client.Write(c.frames);
    EXPECT_EQ(ReadToTheEnd(client), c.seen);
  }
  WireClient client(server_->port());
  ASSERT_TRUE(client.Upgrade());
  // The same length with a valid two-byte character at the end, so the size is all that is wrong
  // with it.
  client.Write(ClientFrame(0x81, large + "\xC3\xA9") + ClientFrame(0x82, Encoded(wire::Ping{3})));
  const auto refused = client.ReadMessage();
  ASSERT_TRUE(refused);
  ASSERT_TRUE(std::holds_alternative<wire::Error>(*refused));
  EXPECT_EQ(std::get<wire::Error>(*refused).code, services::ErrorCode::kTooLarge);
}

TEST_F(WebSocketTest, AClientIsPingedAtHalfTheIdleTimeoutAndDroppedWhenItStaysSilent) {
  Restart([](ServerSettings& s) { s.idleTimeoutSeconds = 2; });
  WireClient silent(server_->port());
  WireClient answering(server_->port());
  ASSERT_TRUE(silent.Upgrade());
  ASSERT_TRUE(answering.Upgrade());
  // Taken after both upgrades, a little later than the service began to count. The ping is due
  // after one second, half of the two, and the bound below is 900 ms to allow for that gap.
  const auto start = Clock::now();
  const auto ping = silent.ReadFrame(3);
  ASSERT_TRUE(ping);
  EXPECT_EQ(ping->opcode, 0x9u);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900));
  const auto answered = answering.ReadFrame(3);
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->opcode, 0x9u);
  // 0x8A is a final pong, which returns the ping's payload. The silent client sends nothing, and
  // that is the one difference between the two.
  answering.Write(ClientFrame(0x8A, answered->payload));

  EXPECT_TRUE(silent.Ended(3));
  // The one that answered is pinged again instead of dropped, and still served.
  const auto again = answering.ReadFrame(3);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->opcode, 0x9u);
  answering.Write(ClientFrame(0x82, Encoded(wire::Hello{wire::kProtocolVersion, "wordward", "1"})));
  // ReadMessage skips further pings that may arrive before the welcome.
  const auto welcome = answering.ReadMessage();
  ASSERT_TRUE(welcome);
  EXPECT_TRUE(std::holds_alternative<wire::Welcome>(*welcome));
}

// A reader slower than the sender makes the service's writes stop part-way and wait for room;
// each must go on where it stopped, through io_uring or through plain sendmsg.
TEST_F(WebSocketTest, AReaderSlowerThanItsRoomGetsEveryMessageWholeAndInOrder) {
  // 300 calls of 16 KB come to 4,915,200 bytes of text. The limits set below leave room for it: 32
  // KB for a message and 64 MB for the send queue.
  constexpr int kCalls = 300;
  constexpr std::size_t kBytes = 16 * 1024;
  for (const bool ring : {true, false}) {
    SCOPED_TRACE(ring ? "through io_uring" : "through sendmsg");
    Restart([&](ServerSettings& s) {
      s.sendRing = ring;
      s.maxMessageBytes = 32 * 1024;
      s.sendQueueBytes = 64 * 1024 * 1024;
    });
    Device& sender = AddMember("ward");
    RawClient reader;
    ASSERT_TRUE(reader.Connect(server_->port(), "/rooms", 4 * 1024));
    reader.Hello();
    reader.Send(wire::JoinRoom{"ward", "", "", "", ""});
    // The sender calls the others in the room, so the reader has to be a member before the first
    // call goes out.
    ASSERT_TRUE(reader.NextOf<wire::RoomJoined>());
    // About 5 MB at once: more than the socket buffers hold, less than the send queue.
    for (int i = 0; i < kCalls; ++i)
      sender.client->Call(kObjectId, "Words", services::CallTarget::kOthers,
                          {std::int32_t{i}, std::string(kBytes, static_cast<char>('a' + i % 26))});
    // Gives the calls time to pile up at the service before the first of them is asked for.
    Settle();
    for (int i = 0; i < kCalls; ++i) {
      const auto call = reader.NextOf<wire::CallDelivered>();
      ASSERT_TRUE(call) << i;
      // Fatal, because the two arguments are indexed right after it.
      ASSERT_EQ(call->args.size(), 2u);
      EXPECT_EQ(std::get<std::int32_t>(call->args[0]), i);
      // The number shows the order and the letter shows that the text is whole. The letters repeat
      // after 26 calls, so call 27 is all "b"; bytes lost or taken from a neighbouring message
      // would show as a wrong length or letter.
      EXPECT_EQ(std::get<std::string>(call->args[1]), std::string(kBytes, static_cast<char>('a' + i % 26)));
    }
    // Makes sure that the service held the backlog in its queue and did not run into the limit.
    EXPECT_FALSE(ServerLogged("send queue is full"));
  }
}

}  // namespace
}  // namespace ww::realtime::testing
