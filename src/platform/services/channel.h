// What the chat and voice services share: a channel of the room this device is in, opened with
// the credential the realtime service gave its actor there (RoomState::channels), and closed by the
// service once the actor leaves the room. Every report runs inside App::Frame, between frames, in
// the order it arrived.
#pragma once

#include <string>

#include "platform/core/service.h"
#include "platform/services/realtime/realtime.h"

namespace ww::services {

// An open channel: the room's name, and the actor number and nickname the service stamps on
// everything this device sends on it.
struct ChannelState {
  std::string name;
  int actor = 0;
  std::string nickname;
};

// Override the reports a component needs; the rest do nothing.
class ChannelObserver {
 public:
  virtual ~ChannelObserver() = default;
  virtual void OnChannelOpened(const ChannelState& channel) { (void)channel; }
  // The channel could not be opened, or it has closed: the reason, as the service or the network
  // gave it. Once a channel has closed, nothing more comes until it is opened again.
  virtual void OnChannelClosed(const std::string& reason) { (void)reason; }
  // Something this device sent was refused (too long, too fast…); the channel stays open.
  virtual void OnChannelError(ErrorCode code, const std::string& message) {
    (void)code;
    (void)message;
  }
};

class ChannelService : public core::Service {
 public:
  // Opens the channel of the room that access names, closing one open before; OnChannelOpened or
  // OnChannelClosed follows.
  virtual void Open(const ChannelAccess& access) = 0;
  // Closes the channel; OnChannelClosed follows.
  virtual void Close() = 0;
  // The open channel, or null.
  virtual const ChannelState* channel() const = 0;
  // Blocks in real time until the service has answered everything sent so far (or the connection
  // ends), at most timeoutSeconds; the answers run at the next Poll. Headless runs use it so that
  // the fake clock never races the network.
  virtual bool WaitForReplies(double timeoutSeconds) = 0;
};

}  // namespace ww::services
