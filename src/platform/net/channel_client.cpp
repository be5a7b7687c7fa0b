// Opening and closing a room's channel, and what the chat and voice endpoints send back.
#include "platform/net/channel_client.h"

namespace ww::net {

using namespace services;

// Runs the chat and voice channels through one template that differs only in endpoint, observer
// type and Delivered. Open sends the credential, and Poll drains the link and picks the Apply
// overload that fits each item. ChannelOpened fills channel_, which is what permits SendOnChannel
// to send; later messages of the channel's own go through Delivered to the observers. Close and a
// closed link both empty channel_ again.
template <class Service, class Observer>
ChannelClient<Service, Observer>::ChannelClient(ChannelClientOptions options, const core::Log& log,
                                                std::string endpoint)
    : log_(log), options_(options), endpoint_(std::move(endpoint)), link_(options.socket) {}

// The channel is not open on return: channel() stays null, and sends are refused, until a Poll
// applies the ChannelOpened reply.
template <class Service, class Observer>
void ChannelClient<Service, Observer>::Open(const ChannelAccess& access) {
  channel_.reset();
  link_.Open(EndpointUrl(access.url, endpoint_));
  link_.Send(wire::OpenChannel{access.token});
}

template <class Service, class Observer>
void ChannelClient<Service, Observer>::Close() {
  if (!link_.active()) return;
  channel_.reset();
  link_.End("closed by this device");
}

template <class Service, class Observer>
void ChannelClient<Service, Observer>::Poll(double) {
  // Settling comes before the drain so that replies to earlier sends are handled in this same
  // Poll.
  if (options_.settleBeforePoll) link_.SettleIfSent();
  link_.Drain([this](WireLink::Item& item) { std::visit([this](auto& i) { Apply(i); }, item); });
}

template <class Service, class Observer>
bool ChannelClient<Service, Observer>::SendOnChannel(const wire::ClientMessage& message,
                                                     std::string_view what) {
  if (!channel_) {
    log_.Line(endpoint_ + ": " + std::string(what) + " not sent: the channel is not open");
    return false;
  }
  link_.Send(message);
  return true;
}

template <class Service, class Observer>
void ChannelClient<Service, Observer>::Apply(wire::ServerMessage& message) {
  if (auto* opened = std::get_if<wire::ChannelOpened>(&message)) {
    channel_ = ChannelState{std::move(opened->channel), opened->actor, std::move(opened->nickname)};
    // channel_ is set before the observers hear of it, so they can already send from
    // OnChannelOpened.
    observers_.Tell([this](ChannelObserver& o) { o.OnChannelOpened(*channel_); });
  } else if (auto* error = std::get_if<wire::Error>(&message)) {
    log_.Line(endpoint_ + ": " + error->message);
    // An error leaves channel_ as it is; only a close or a new Open clears it.
    observers_.Tell([error](ChannelObserver& o) { o.OnChannelError(error->code, error->message); });
  } else if (channel_) {
    // Messages that arrive while no channel is open are dropped without a log line.
    Delivered(message);
  }
}

template <class Service, class Observer>
void ChannelClient<Service, Observer>::Apply(WireLink::Closed& closed) {
  // The old link and state go before the observers are told, so that an observer calling Open from
  // OnChannelClosed does not have its new link dropped here.
  link_.Drop();
  channel_.reset();
  log_.Line(endpoint_ + " closed: " + closed.reason);
  observers_.Tell([&closed](ChannelObserver& o) { o.OnChannelClosed(closed.reason); });
}

// The member bodies are in this source file, so other files can link only against the
// instantiations named here; another service needs its own line.
template class ChannelClient<Chat, ChatObserver>;
template class ChannelClient<Voice, VoiceObserver>;

ChatClient::ChatClient(ChannelClientOptions options, const core::Log& log)
    : ChannelClient(options, log, "chat") {}

bool ChatClient::Publish(const std::string& text) { return SendOnChannel(wire::Publish{text}, "a message"); }

void ChatClient::Delivered(wire::ServerMessage& message) {
  auto* chat = std::get_if<wire::ChatDelivered>(&message);
  if (!chat) return;
  // The strings are moved out of the message once, and all observers share this one copy.
  const ChatMessage delivered{chat->actor, std::move(chat->nickname), std::move(chat->text)};
  observers_.Tell([&delivered](ChatObserver& o) { o.OnChatMessage(delivered); });
}

VoiceClient::VoiceClient(ChannelClientOptions options, const core::Log& log)
    : ChannelClient(options, log, "voice") {}

bool VoiceClient::Send(std::string_view packet) {
  // The size is checked before the channel, so a bad packet is logged by its size even when no
  // channel is open. A packet of exactly the maximum size passes.
  if (packet.empty() || packet.size() > kMaximumVoicePacketBytes) {
    log_.Line("voice: a packet of " + std::to_string(packet.size()) + " bytes was not sent");
    return false;
  }
  return SendOnChannel(wire::SendVoice{wire::Bytes{std::string(packet)}}, "a packet");
}

void VoiceClient::Delivered(wire::ServerMessage& message) {
  const auto* voice = std::get_if<wire::VoiceDelivered>(&message);
  if (!voice) return;
  const VoicePacket packet{voice->actor, voice->packet.data};
  observers_.Tell([&packet](VoiceObserver& o) { o.OnVoicePacket(packet); });
}

}  // namespace ww::net
