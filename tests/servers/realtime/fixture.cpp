// The loopback fixture: service, devices, settling the network, and the raw wire client.
#include "servers/realtime/fixture.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket.hpp>
#include <sstream>

namespace ww::realtime::testing {

using namespace services;
namespace websocket = boost::beast::websocket;

namespace {

// std::visit picks the overload by the type held, and the text keeps that type visible: the
// integer 2 gives 2, the float gives 2f and the string gives "2". Quotes inside a string are not
// escaped.
std::string DescribeValue(const Value& value) {
  struct {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int32_t i) const { return std::to_string(i); }
    std::string operator()(float f) const {
      // A stream prints six significant digits without trailing zeros, so 2.5 gives 2.5f where
      // std::to_string would give 2.500000.
      std::ostringstream out;
      out << f << "f";
      return out.str();
    }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(const Vec3& v) const {
      std::ostringstream out;
      out << "(" << v.x << "," << v.y << "," << v.z << ")";
      return out.str();
    }
  } describe;
  return std::visit(describe, value);
}

std::string DescribeProperties(const Properties& properties) {
  std::string text;
  for (const auto& [key, value] : properties)
    text += (text.empty() ? "" : ",") + key + "=" + DescribeValue(value);
  return text;
}

}  // namespace

// Tests compare this text literally. An empty list gives [], and a separator stands before each
// value but the first.
std::string Describe(const Values& values) {
  std::string text = "[";
  for (std::size_t i = 0; i < values.size(); ++i) text += (i ? ", " : "") + DescribeValue(values[i]);
  return text + "]";
}

std::string Describe(const CallInfo& call) {
  return "from " + std::to_string(call.sender) + ": " + call.method + Describe(call.args);
}

bool Recorder::Has(const std::string& line) const { return Count(line) > 0; }

// Counts lines equal to the whole text, so a test must give the full line; ServerLogged, by
// contrast, looks for a part.
std::size_t Recorder::Count(const std::string& line) const {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

void Recorder::OnRoomListChanged(const std::vector<RoomInfo>& changed) {
  for (const RoomInfo& room : changed) {
    // The full record is kept beside the text for tests that need fields the line leaves out.
    roomChanges.push_back(room);
    lines.push_back(room.removed ? "room " + room.name + " removed"
                                 : "room " + room.name + " " + std::to_string(room.playerCount) + "/" +
                                       std::to_string(room.maxPlayers));
  }
}

void Recorder::OnJoinRoomFailed(ErrorCode code, const std::string& message) {
  lines.push_back("join failed " + std::to_string(static_cast<int>(code)) + ": " + message);
}

void Recorder::OnPlayerEntered(const Player& player) {
  lines.push_back("entered " + std::to_string(player.actor));
}

// "inactive" is a player who keeps the place in the room and may return, "gone" is one who has
// given it up.
void Recorder::OnPlayerLeft(const Player& player) {
  lines.push_back("left " + std::to_string(player.actor) + (player.inactive ? " inactive" : " gone"));
}

void Recorder::OnRoomPropertiesChanged(const Properties& changed, int sender) {
  lines.push_back("properties from " + std::to_string(sender) + ": " + DescribeProperties(changed));
}

void Recorder::OnRoomPropertiesRefused(const Properties& current) {
  refused = current;
  lines.push_back("refused: " + DescribeProperties(current));
}

void Recorder::OnRoomSettingsChanged(const RoomSettings& settings) {
  lines.push_back("settings max " + std::to_string(settings.maxPlayers) + " ttl " +
                  std::to_string(settings.playerTtlMs) + (settings.isPrivate ? " private" : " public"));
}

void Recorder::OnEvent(const EventInfo& event) {
  lines.push_back("event " + std::to_string(event.code) + " from " + std::to_string(event.sender) + ": " +
                  Describe(event.payload));
}

void Recorder::OnError(ErrorCode code, const std::string& message) {
  // The number is the enum's value, so renumbering ErrorCode changes the lines that tests expect.
  lines.push_back("error " + std::to_string(static_cast<int>(code)) + ": " + message);
}

Device::Device(const std::string& url, const std::string& version) {
  net::RealtimeClientOptions options;
  options.url = url;
  options.appVersion = version;
  // The app owns the three services; client, chat and voice are plain pointers into it and are
  // good as long as the device lives.
  client = &app.services().Set<Realtime>(std::make_unique<net::RealtimeClient>(options, app.log()));
  // This and the call handler below capture the device's address, so a Device must stay where it
  // was built; the fixture holds each one by unique_ptr.
  app.log().SetSink([this](std::string_view line) { log.emplace_back(line); });
  client->AddListener(recorder);
  client->RegisterObject(kObjectId, [this](const CallInfo& call) {
    calls.push_back(Describe(call));
    // A call goes into both lists: calls for tests about calls alone, the recorder for their order
    // among the other reports.
    recorder.lines.push_back("call " + calls.back());
  });
  chat = &app.services().Set<Chat>(std::make_unique<net::ChatClient>(net::ChannelClientOptions{}, app.log()));
  chat->AddObserver(heard);
  voice =
      &app.services().Set<Voice>(std::make_unique<net::VoiceClient>(net::ChannelClientOptions{}, app.log()));
  voice->AddObserver(listened);
}

void RealtimeTest::SetUp() {
  Restart([](ServerSettings&) {});
}

void RealtimeTest::TearDown() {
  // The devices go first, so no client is left running against a service that has been destroyed.
  devices_.clear();
  server_.reset();
}

void RealtimeTest::Restart(const std::function<void(ServerSettings&)>& change) {
  devices_.clear();
  server_.reset();
  settings_ = ServerSettings{};
  // Port 0 lets the system pick a free one; tests read the real one from the running service.
  settings_.port = 0;
  // Settling pings every device many times a second; only the tests of the rate limit meet it.
  settings_.messagesPerSecond = 1 << 20;
  settings_.messageBurst = 1 << 20;
  // Several loops on any machine, so that the members of a room sit on different ones.
  settings_.loops = 3;
  // Runs after the defaults above, so a test can override any of them, the high message rate and
  // the loops included.
  change(settings_);
  server_ = std::make_unique<RealtimeServer>(settings_, [this](std::string_view line) {
    // The service may log from its own threads while the test reads, so this and ServerLogged take
    // the same lock.
    std::lock_guard lock(logMutex_);
    serverLog_.emplace_back(line);
  });
  ASSERT_TRUE(server_->Start());
}

bool RealtimeTest::ServerLogged(const std::string& part) {
  std::lock_guard lock(logMutex_);
  return std::any_of(serverLog_.begin(), serverLog_.end(),
                     [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

Device& RealtimeTest::AddDevice(const std::string& version) {
  // When the vector grows it moves the pointers and not the devices, so references handed out
  // earlier stay good until Restart or TearDown clears the list.
  devices_.push_back(std::make_unique<Device>(server_->url(), version));
  return *devices_.back();
}

Device& RealtimeTest::AddMember(const std::string& room, const RoomOptions& options) {
  Device& device = AddDevice();
  device.client->Connect();
  // EXPECT and not ASSERT, because an ASSERT returns without a value and does not compile in a
  // function that returns one.
  EXPECT_TRUE(RunUntil([&] { return device.client->connected(); }));
  device.client->CreateRoom(room, options);
  EXPECT_TRUE(RunUntil([&] { return device.client->room() != nullptr; }))
      << ::testing::PrintToString(device.recorder.lines);
  return device;
}

void RealtimeTest::Settle() {
  // Two rounds: after the first, everything sent before has been handled by the service; the
  // second round's answers queue behind whatever that handling sent to each device.
  for (int round = 0; round < 2; ++round) {
    for (auto& device : devices_) {
      EXPECT_TRUE(device->client->WaitForReplies(5)) << "no answer in 5 s";
      EXPECT_TRUE(device->chat->WaitForReplies(5)) << "no answer on the chat in 5 s";
      EXPECT_TRUE(device->voice->WaitForReplies(5)) << "no answer on the voice in 5 s";
    }
  }
  // Frames run after the waiting, so what has arrived is reported here; messages that the reports
  // themselves send are waited for at the next Settle.
  for (auto& device : devices_) device->app.Frame(1.0 / 60);
}

bool RealtimeTest::RunUntil(const std::function<bool()>& condition, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The condition is tried before the first Settle, so one that already holds costs nothing. The
  // time is checked between rounds, so a slow Settle can run past the deadline.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Settle();
  }
  return true;
}

// Builds the bytes of one WebSocket frame by hand, so tests can send what a library would not.
// first holds the final bit and the opcode; masked false gives a frame that the protocol forbids
// to clients.
std::string ClientFrame(unsigned char first, const std::string& payload, bool masked) {
  static constexpr unsigned char kMask[4] = {0xA1, 0x02, 0x5C, 0xE7};
  std::string frame(1, static_cast<char>(first));
  const unsigned char maskBit = masked ? 0x80 : 0;
  if (payload.size() < 126) {
    frame.push_back(static_cast<char>(maskBit | payload.size()));
  } else {
    // Lengths under 126 fit in the second byte; 126 there announces two length bytes and 127
    // eight, highest first. A masked payload of 300 bytes gives FE, 01, 2C, and 65,536 is the
    // first size that needs eight.
    const int width = payload.size() < 65536 ? 2 : 8;
    frame.push_back(static_cast<char>(maskBit | (width == 2 ? 126 : 127)));
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
      frame.push_back(static_cast<char>(payload.size() >> shift));
  }
  if (!masked) return frame + payload;
  frame.append(reinterpret_cast<const char*>(kMask), 4);
  // Each byte is combined by exclusive or with the mask byte at its position modulo four; the
  // receiver undoes it with the same step.
  for (std::size_t i = 0; i < payload.size(); ++i)
    frame.push_back(static_cast<char>(payload[i] ^ kMask[i % 4]));
  return frame;
}

bool RawClient::Connect(int port, const std::string& path, int receiveBufferBytes) {
  ws_ = std::make_unique<websocket::stream<boost::beast::tcp_stream>>(io_);
  boost::system::error_code error;
  const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"),
                                                static_cast<unsigned short>(port));
  // The socket is opened by hand so that the receive buffer can be set before connecting, since
  // TCP settles its window scaling during the connect. Zero leaves the system's size, and each
  // step is skipped once one has failed.
  auto& socket = boost::beast::get_lowest_layer(*ws_).socket();
  socket.open(endpoint.protocol(), error);
  if (!error && receiveBufferBytes > 0)
    socket.set_option(boost::asio::socket_base::receive_buffer_size(receiveBufferBytes), error);
  if (!error) socket.connect(endpoint, error);
  if (!error) ws_->handshake("127.0.0.1", path, error);
  ws_->binary(true);
  return !error;
}

void RawClient::SendFrame(const std::string& bytes, bool binary) {
  ws_->binary(binary);
  // The service may have closed the connection already; a test sees that by reading, so a failed
  // write is not reported here.
  boost::system::error_code ignored;
  ws_->write(boost::asio::buffer(bytes), ignored);
  // Back to binary, the mode Connect sets, so that a text frame does not change the ones sent
  // after it.
  ws_->binary(true);
}

void RawClient::Hello(const std::string& version) {
  Send(wire::Hello{wire::kProtocolVersion, "wordward", version});
  EXPECT_TRUE(NextOf<wire::Welcome>());
}

// Starts one read and returns; the handler runs later, inside Pump. Beast allows one read at a
// time on a stream, which reading_ guards.
void RawClient::StartRead() {
  reading_ = true;
  ws_->async_read(buffer_, [this](const boost::system::error_code& error, std::size_t) {
    reading_ = false;
    if (error) {
      closed_ = true;
      // Only a proper close frame brings a code and a reason. Any other error just marks the
      // connection closed.
      if (error == websocket::error::closed) {
        closeCode_ = ws_->reason().code;
        closeReason_ = std::string(ws_->reason().reason.data(), ws_->reason().reason.size());
      }
      return;
    }
    auto decoded = wire::DecodeServerFrame(boost::beast::buffers_to_string(buffer_.data()));
    // async_read appends to the buffer, so it is emptied or the next frame would be decoded
    // together with this one.
    buffer_.consume(buffer_.size());
    EXPECT_TRUE(decoded.ok()) << decoded.error;
    // One frame can carry several messages; they are queued singly for Next.
    for (auto& message : decoded.messages) messages_.push_back(std::move(message));
  });
}

bool RawClient::Pump(double seconds, const std::function<bool()>& done) {
  const auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  while (!done()) {
    if (!reading_ && !closed_) StartRead();
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return false;
    // An io_context that has run out of work stays stopped until it is restarted, and then
    // run_one_for would return at once.
    io_.restart();
    // Runs one handler at most, so done is checked after each. A read still pending at the
    // deadline stays in place, and the next Pump goes on with it.
    io_.run_one_for(left);
  }
  return true;
}

std::optional<wire::ServerMessage> RawClient::Next(double seconds) {
  // The result is not needed: after a timeout or a close the queue tells whether there is a
  // message, and those that came before a close are still handed out.
  Pump(seconds, [&] { return !messages_.empty() || closed_; });
  if (messages_.empty()) return std::nullopt;
  auto message = std::move(messages_.front());
  messages_.pop_front();
  return message;
}

std::optional<int> RawClient::WaitForClose(double seconds) {
  // No value means that the connection was still open when the time ran out. Messages that arrive
  // during the wait stay queued for Next.
  if (!Pump(seconds, [&] { return closed_; })) return std::nullopt;
  return closeCode_;
}

}  // namespace ww::realtime::testing
