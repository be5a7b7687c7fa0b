// inotify-based change detection for the content folders.
#include "servers/content/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace ww::content {
namespace {

constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                  IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

FileWatch::FileWatch(std::vector<std::filesystem::path> folders) : folders_(std::move(folders)) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ >= 0) AddWatches();
}

FileWatch::~FileWatch() {
  if (fd_ >= 0) close(fd_);
}

// Adding a folder that is already watched only refreshes its mask, so this can run after every
// change to pick up folders that were created or replaced.
void FileWatch::AddWatches() {
  for (const auto& folder : folders_) inotify_add_watch(fd_, folder.c_str(), kEvents);
}

bool FileWatch::TakeChanges() {
  if (fd_ < 0) return true;
  alignas(inotify_event) char buffer[4096];
  bool changed = false;
  for (;;) {
    ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got > 0) {
      changed = true;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  if (changed) AddWatches();
  return changed;
}

}  // namespace ww::content
