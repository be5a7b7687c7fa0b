// Loopback fixture of the realtime tests: the real service on an ephemeral port, devices that are
// whole Apps with the real client, and a raw wire client for what no device would send.
#pragma once

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/app.h"
#include "platform/net/channel_client.h"
#include "platform/net/realtime_client.h"
#include "platform/services/realtime/realtime.h"
#include "platform/services/realtime/wire.h"
#include "servers/realtime/realtime_server.h"

namespace ww::realtime::testing {

// Every report of a device as one line, in the order they ran, and every call to its object.
class Recorder final : public services::RealtimeListener {
 public:
  std::vector<std::string> lines;
  std::vector<services::RoomInfo> roomChanges;
  std::optional<services::Properties> refused;
  bool Has(const std::string& line) const;
  std::size_t Count(const std::string& line) const;

  void OnConnected() override { lines.push_back("connected"); }
  void OnDisconnected(const std::string& reason) override { lines.push_back("disconnected: " + reason); }
  void OnJoinedLobby() override { lines.push_back("joined lobby"); }
  void OnRoomListChanged(const std::vector<services::RoomInfo>& changed) override;
  void OnCreatedRoom() override { lines.push_back("created"); }
  void OnJoinedRoom() override { lines.push_back("joined"); }
  void OnJoinRoomFailed(services::ErrorCode code, const std::string& message) override;
  void OnPlayerEntered(const services::Player& player) override;
  void OnPlayerLeft(const services::Player& player) override;
  void OnMasterClientSwitched(int master) override { lines.push_back("master " + std::to_string(master)); }
  void OnRoomPropertiesChanged(const services::Properties& changed, int sender) override;
  void OnRoomPropertiesRefused(const services::Properties& current) override;
  void OnRoomSettingsChanged(const services::RoomSettings& settings) override;
  void OnEvent(const services::EventInfo& event) override;
  void OnError(services::ErrorCode code, const std::string& message) override;
};

// Every report of a device's chat or voice channel as one line, in the order they ran.
template <class Observer>
class ChannelRecorder : public Observer {
 public:
  std::vector<std::string> lines;
  std::size_t Count(const std::string& line) const {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
  }
  void OnChannelOpened(const services::ChannelState& channel) override {
    lines.push_back("opened " + channel.name + " as " + std::to_string(channel.actor) + " " +
                    channel.nickname);
  }
  void OnChannelClosed(const std::string& reason) override { lines.push_back("closed: " + reason); }
  void OnChannelError(services::ErrorCode code, const std::string& message) override {
    lines.push_back("error " + std::to_string(static_cast<int>(code)) + ": " + message);
  }
};

class ChatRecorder final : public ChannelRecorder<services::ChatObserver> {
 public:
  // "ACTOR NICKNAME: TEXT"
  void OnChatMessage(const services::ChatMessage& message) override {
    lines.push_back(std::to_string(message.actor) + " " + message.nickname + ": " + message.text);
  }
};

class VoiceRecorder final : public ChannelRecorder<services::VoiceObserver> {
 public:
  std::vector<std::string> packets;  // "ACTOR:BYTES"
  void OnVoicePacket(const services::VoicePacket& packet) override {
    packets.push_back(std::to_string(packet.actor) + ":" + std::string(packet.bytes));
  }
};

// "from SENDER: METHOD(args)" for every call that reached the object, in order.
std::string Describe(const services::CallInfo& call);
std::string Describe(const services::Values& values);

struct Device {
  explicit Device(const std::string& url, const std::string& version);
  core::App app;
  net::RealtimeClient* client = nullptr;
  Recorder recorder;
  // What the device's network object 1 received; each is also a line of the recorder, so that its
  // order among the reports shows.
  std::vector<std::string> calls;
  std::vector<std::string> log;  // the App's log lines
  int actor() const { return client->room() ? client->room()->localActor : 0; }
  // The room's chat and voice channels, with what they report.
  net::ChatClient* chat = nullptr;
  net::VoiceClient* voice = nullptr;
  ChatRecorder heard;
  VoiceRecorder listened;
};

// The scene's one network object, on every device.
constexpr int kObjectId = 1;

class RealtimeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts the service with settings changed by the caller (SetUp starts it with the defaults).
  void Restart(const std::function<void(ServerSettings&)>& change);

  Device& AddDevice(const std::string& version = "1");
  // Connects, and creates the room or joins it; fails the test when it does not work out.
  Device& AddMember(const std::string& room, const services::RoomOptions& options = {});
  // Every device has its replies, everything the others sent before has reached it, and its
  // reports have run.
  void Settle();
  // Frames every device until the condition holds, for at most seconds of real time.
  bool RunUntil(const std::function<bool()>& condition, double seconds = 5);

  ServerSettings settings_;
  std::unique_ptr<RealtimeServer> server_;
  std::vector<std::unique_ptr<Device>> devices_;
  std::mutex logMutex_;
  std::vector<std::string> serverLog_;
  bool ServerLogged(const std::string& part);
};

// A frame as a client sends it: `first` is the byte of FIN, reserved bits and opcode; the length
// takes its shortest form and the payload is masked with a fixed key unless `masked` is false.
std::string ClientFrame(unsigned char first, const std::string& payload, bool masked = true);

// A WebSocket client that speaks the wire format directly, with timeouts on every wait.
class RawClient {
 public:
  // A receive buffer of its own (in bytes) keeps the kernel from holding much for a client that
  // does not read.
  bool Connect(int port, const std::string& path = "/rooms", int receiveBufferBytes = 0);
  void SendFrame(const std::string& bytes, bool binary = true);
  void Send(const services::wire::ClientMessage& message) { SendFrame(services::wire::EncodeFrame(message)); }
  void Hello(const std::string& version = "1");
  // The next message from the service, or nullopt when none comes in time or the connection ended.
  std::optional<services::wire::ServerMessage> Next(double seconds = 5);
  // The next message of that type, skipping others.
  template <class T>
  std::optional<T> NextOf(double seconds = 5) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      auto message = Next(std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count());
      if (!message) return std::nullopt;
      if (auto* wanted = std::get_if<T>(&*message)) return *wanted;
    }
    return std::nullopt;
  }
  // Waits for the service to close the connection; its close code, or nullopt.
  std::optional<int> WaitForClose(double seconds = 5);
  bool closed() const { return closed_; }
  const std::string& closeReason() const { return closeReason_; }

 private:
  bool Pump(double seconds, const std::function<bool()>& done);
  void StartRead();

  boost::asio::io_context io_;
  std::unique_ptr<boost::beast::websocket::stream<boost::beast::tcp_stream>> ws_;
  boost::beast::flat_buffer buffer_;
  std::deque<services::wire::ServerMessage> messages_;
  bool reading_ = false;
  bool closed_ = false;
  int closeCode_ = 0;
  std::string closeReason_;
};

}  // namespace ww::realtime::testing
