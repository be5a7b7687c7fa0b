// The net backends of the chat and voice services: the room's channel over a wire connection of
// its own to the chat or voice endpoint of the node that holds the room, opened with the room's
// credential; what arrives is reported between frames, in arrival order.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/net/listener_list.h"
#include "platform/net/wire_link.h"
#include "platform/services/chat.h"
#include "platform/services/voice.h"

namespace ww::net {

struct ChannelClientOptions {
  // Headless runs: each Poll first waits, in real time, until the service has answered what this
  // device sent since the last one, so that a fake clock never races the network.
  bool settleBeforePoll = false;
  WebSocketOptions socket;
};

// What the two share; Service is services::Chat or services::Voice, Observer its observer.
template <class Service, class Observer>
class ChannelClient : public Service {
 public:
  ChannelClient(ChannelClientOptions options, const core::Log& log, std::string endpoint);
  ChannelClient(const ChannelClient&) = delete;
  ChannelClient& operator=(const ChannelClient&) = delete;

  void AddObserver(Observer& observer) override { observers_.Add(observer); }
  void RemoveObserver(Observer& observer) override { observers_.Remove(observer); }
  void Open(const services::ChannelAccess& access) override;
  void Close() override;
  const services::ChannelState* channel() const override { return channel_ ? &*channel_ : nullptr; }
  bool WaitForReplies(double timeoutSeconds) override { return link_.WaitForReplies(timeoutSeconds); }
  void Poll(double unscaledDeltaTime) override;

 protected:
  // False, logged, when no channel is open.
  bool SendOnChannel(const services::wire::ClientMessage& message, std::string_view what);
  // A message of this channel's own; the others are the base's.
  virtual void Delivered(services::wire::ServerMessage& message) = 0;

  ListenerList<Observer> observers_;
  const core::Log& log_;

 private:
  void Apply(services::wire::ServerMessage& message);
  void Apply(WireLink::Closed& closed);

  ChannelClientOptions options_;
  std::string endpoint_;
  WireLink link_;
  std::optional<services::ChannelState> channel_;
};

class ChatClient final : public ChannelClient<services::Chat, services::ChatObserver> {
 public:
  ChatClient(ChannelClientOptions options, const core::Log& log);
  bool Publish(const std::string& text) override;

 private:
  void Delivered(services::wire::ServerMessage& message) override;
};

class VoiceClient final : public ChannelClient<services::Voice, services::VoiceObserver> {
 public:
  VoiceClient(ChannelClientOptions options, const core::Log& log);
  bool Send(std::string_view packet) override;

 private:
  void Delivered(services::wire::ServerMessage& message) override;
};

}  // namespace ww::net
