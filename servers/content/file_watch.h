// Tells cheaply whether anything changed in a few folders since the last look (Linux inotify),
// so that a request costs one non-blocking read instead of a stat of every content file.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <vector>

namespace ww::content {

class FileWatch {
 public:
  // Watches each folder that exists. A folder that is missing, at the start or later because it
  // was removed, is looked for again on later calls and watched once it is back.
  explicit FileWatch(std::vector<std::filesystem::path> folders);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // False when the system gave no watch; the caller then has to look at the files every time.
  bool active() const { return fd_ >= 0; }
  // Whether anything changed since the last call: an event came, or a missing folder is back.
  // Drains the events; always true when not active. Safe to call from several threads.
  bool TakeChanges();

 private:
  bool DrainEvents();
  // Watches every folder that exists; true when one that was not watched now is.
  bool Arm();

  std::vector<std::filesystem::path> folders_;
  int fd_ = -1;
  std::mutex armMutex_;
  std::vector<bool> armed_;
  std::atomic<bool> incomplete_{false};    // some folder is not watched
  std::atomic<std::int64_t> nextLook_{0};  // steady-clock ticks of the next look for one
};

}  // namespace ww::content
