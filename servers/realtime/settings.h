// The realtime service's settings from its command line and an optional config file of
// "key = value" lines that take the same keys as the flags; flags win over the file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "servers/common/key_file.h"

namespace ww::realtime {

struct ServerSettings {
  std::string bind = "127.0.0.1";
  int port = 8490;
  int maxConnections = 10000;
  int maxMessageBytes = 64 * 1024;
  int messagesPerSecond = 300;  // sustained, per connection
  int messageBurst = 600;       // how far above the rate a connection may go for a moment
  int floodStrikes = 200;       // refused messages before a connection that never calms down goes
  int sendQueueBytes = 1024 * 1024;
  int idleTimeoutSeconds = 30;
  int handshakeTimeoutSeconds = 10;
  int maxRooms = 10000;
  int maxPlayersPerRoom = 64;
  int maxRoomNameBytes = 64;
  int maxPropertyBytes = 16 * 1024;  // a room's properties, encoded
  int maxStoredMessages = 1000;      // stored calls and cached events of one room
  int maxStoredBytes = 256 * 1024;
  int statsSeconds = 60;       // how often a line of counters is logged; 0 for never
  int emptyRoomSeconds = 300;  // how long a room with only inactive players waits for one to return
  // Each actor's chat: at most chatMessages in any chatWindowSeconds; and its voice, in bytes of
  // Opus a second.
  int chatMessages = 5;
  int chatWindowSeconds = 5;
  int voiceBytesPerSecond = 32000;
  int loops = 0;  // event loop threads; 0 for one per core the process may run on
  // Several nodes: past either target (0 for none) a new room goes to a less loaded node instead.
  int roomTarget = 0;
  int connectionTarget = 0;
  std::vector<std::string> applications;  // application ids let in; empty lets every id in
  // Several nodes: the shared Redis as "HOST:PORT"; empty for one node that never touches Redis.
  std::string redis;
  // This node's name in the logs and in Redis; empty draws a random one at start.
  std::string nodeId;
  // The "ws://" base address other nodes send clients to; empty for the node's own address.
  std::string publicUrl;
  // The key the content server signs realtime tickets with, as 64 hex digits in a file; with one,
  // creates and joins need a valid ticket. Read at start into ticketKey (tests may set that alone).
  std::string ticketSecretFile;
  std::optional<server::Key> ticketKey;
  // Room timers (time-to-live, empty rooms) run this many times faster than real time. Tests speed
  // them up; there is no flag for it.
  double timeScale = 1.0;
  // The writes of a loop's pass go through io_uring, in one system call, where the kernel offers
  // it; tests turn it off to cover the plain sendmsg every connection falls back to. There is no
  // flag for it.
  bool sendRing = true;
};

struct ParsedSettings {
  ServerSettings settings;
  bool help = false;
};

// Flags: --port N, --bind ADDRESS, --config FILE, --help, and one flag per limit (see the usage);
// "--key=value" works as well. Nullopt with the reason in error on anything it cannot use.
std::optional<ParsedSettings> ParseSettings(const std::vector<std::string>& arguments, std::string& error);

// "HOST:PORT" or "[IPV6]:PORT" split in two; false when it is neither.
bool SplitHostPort(std::string_view text, std::string& host, std::string& port);

// Why these settings cannot work together, or empty.
std::string CheckSettings(const ServerSettings& settings);

std::string SettingsUsage();

}  // namespace ww::realtime
