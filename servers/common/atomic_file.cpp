// The temporary name holds the process and a serial, so writers never share one.
#include "servers/common/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <system_error>

namespace ww::server {

// Writes the bytes to a new file in the target's own folder, syncs it and renames it onto the
// target, since a rename replaces a file in one step only within a single filesystem.
bool WriteAtomically(const std::filesystem::path& path, std::string_view bytes) {
  static std::atomic<unsigned> serial{0};
  std::error_code error;
  // A failure here is not tested: without the folder, the open below fails.
  std::filesystem::create_directories(path.parent_path(), error);
  const auto temporary =
      path.string() + ".ww-tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written =
      ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
  ::close(fd);
  // A short write counts as a failure too; the target then keeps its old content.
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

}  // namespace ww::server
