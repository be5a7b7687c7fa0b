// inotify-based change detection for the content folders.
#include "servers/content/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace ww::content {
namespace {

constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                  IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

// While a folder is missing, each look costs a failed system call; under load that is once per
// request, so the looks are spaced out. A folder that comes back is served again this much later.
constexpr std::chrono::milliseconds kMissingFolderLook{100};

std::int64_t Now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

}  // namespace

FileWatch::FileWatch(std::vector<std::filesystem::path> folders)
    : folders_(std::move(folders)), armed_(folders_.size(), false) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ >= 0) Arm();
}

FileWatch::~FileWatch() {
  if (fd_ >= 0) close(fd_);
}

// Adding a folder that is already watched only refreshes its mask, so this can run after every
// change to pick up folders that were created or replaced.
bool FileWatch::Arm() {
  std::lock_guard lock(armMutex_);
  bool back = false;
  bool incomplete = false;
  for (std::size_t i = 0; i < folders_.size(); ++i) {
    const bool watched = inotify_add_watch(fd_, folders_[i].c_str(), kEvents) >= 0;
    back = back || (watched && !armed_[i]);
    incomplete = incomplete || !watched;
    armed_[i] = watched;
  }
  incomplete_.store(incomplete);
  return back;
}

bool FileWatch::DrainEvents() {
  alignas(inotify_event) char buffer[4096];
  bool changed = false;
  for (;;) {
    ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got > 0) {
      changed = true;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return changed;
  }
}

bool FileWatch::TakeChanges() {
  if (fd_ < 0) return true;
  const bool changed = DrainEvents();
  if (!changed) {
    if (!incomplete_.load(std::memory_order_relaxed)) return false;
    const std::int64_t now = Now();
    std::int64_t next = nextLook_.load();
    if (now < next || !nextLook_.compare_exchange_strong(
                          next, now + std::chrono::steady_clock::duration(kMissingFolderLook).count()))
      return false;
  }
  return Arm() || changed;
}

}  // namespace ww::content
