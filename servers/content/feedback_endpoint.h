// "feedback.php": a player's message, checked (some text, at most 2,000 characters of UTF-8) and
// limited per client address, stored as a file of its own in the feedback folder, which nothing
// the client sends can name or leave.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "servers/common/server_log.h"
#include "servers/content/content_responder.h"

namespace ww::content {

class FeedbackEndpoint {
 public:
  static constexpr std::string_view kPath = "/feedback.php";
  static constexpr std::size_t kMaximumCharacters = 2000;
  using Clock = std::function<std::int64_t()>;  // seconds

  FeedbackEndpoint(std::filesystem::path folder, int perAddress, int windowSeconds, server::LogSink log,
                   Clock clock);

  // A refusal to send at once, or the work that stores the message (it writes to the disk).
  struct Taken {
    std::optional<Reply> now;
    std::function<Reply()> work;
  };
  Taken Take(const Request& request, const std::string& client);

 private:
  // Counts the message against the client's window; false once the window is full.
  bool Admit(const std::string& client);
  Reply Store(const std::string& text);

  std::filesystem::path folder_;
  int perAddress_;
  int windowSeconds_;
  server::LogSink log_;
  Clock clock_;
  std::mutex mutex_;
  std::map<std::string, std::deque<std::int64_t>> sent_;  // per address, the times in the window
  std::uint64_t stored_ = 0;
};

}  // namespace ww::content
