// Tells cheaply whether anything changed in a few folders since the last look (Linux inotify),
// so that a request costs one non-blocking read instead of a stat of every content file.
#pragma once

#include <filesystem>
#include <vector>

namespace ww::content {

class FileWatch {
 public:
  // Watches each folder that exists; a folder created later is picked up once its parent,
  // also listed, reports the creation.
  explicit FileWatch(std::vector<std::filesystem::path> folders);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // False when the system gave no watch; the caller then has to look at the files every time.
  bool active() const { return fd_ >= 0; }
  // Whether any event came since the last call; drains them. Always true when not active.
  bool TakeChanges();

 private:
  void AddWatches();

  std::vector<std::filesystem::path> folders_;
  int fd_ = -1;
};

}  // namespace ww::content
