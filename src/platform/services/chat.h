// The room's text chat: messages to every member of the room, the sender included, each stamped
// by the service with the sender's actor and nickname. Nothing is kept: a member sees what is
// said while its channel is open.
#pragma once

#include <string>

#include "platform/services/channel.h"

namespace ww::services {

struct ChatMessage {
  int actor = 0;
  std::string nickname;  // as the service stamped it at the sender's join
  std::string text;
};

class ChatObserver : public ChannelObserver {
 public:
  virtual void OnChatMessage(const ChatMessage& message) { (void)message; }
};

class Chat : public ChannelService {
 public:
  virtual void AddObserver(ChatObserver& observer) = 0;
  // Safe inside a report: a removed observer hears nothing more.
  virtual void RemoveObserver(ChatObserver& observer) = 0;
  // A message is 1 to kMaximumChatBytes bytes of UTF-8; the service refuses others, and more than
  // its rate allows (5 in 5 s by default), with OnChannelError. False, logged, when no channel is
  // open.
  virtual bool Publish(const std::string& text) = 0;
};

}  // namespace ww::services
