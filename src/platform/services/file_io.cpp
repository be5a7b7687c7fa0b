// Whole-file I/O on POSIX: temporary file, write, fsync, rename, fsync of the folder.
#include "platform/services/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/services/url.h"

namespace ww::services {
namespace {

// Reads and replaces whole files so that a reader of the path meets the old contents or the new,
// not a mixture. A write fills a hidden temporary file, syncs and closes it, and renames it over
// the target; the temporary sits in the target's folder because a rename cannot cross file
// systems. This marker in its name is how the cleanup recognises what an interrupted write left
// behind.
constexpr std::string_view kTemporaryMarker = ".ww-tmp-";

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take fewer bytes than offered, so the loop goes on with the rest; a call
    // interrupted by a signal is repeated.
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Without this the rename itself may be lost on power failure even though the data was synced.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failure is not reported: the new file is already in place by then.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool FillTemporary(int fd, std::string_view bytes) {
  // mkstemp makes the file private; stored files are meant to be readable like any other.
  return ::fchmod(fd, 0644) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::error_code error;
  // A missing file or a folder gives nullopt, while an empty file gives an empty string.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  if (path.filename().empty()) return false;
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::string temporary =
      (folder / ("." + path.filename().string() + std::string(kTemporaryMarker) + "XXXXXX")).string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const bool filled = FillTemporary(fd, bytes);
  // Closed even when filling failed, so the descriptor does not leak; an error from close also
  // fails the write.
  const bool closed = ::close(fd) == 0;
  if (!filled || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  SyncFolder(folder);
  return true;
}

bool IsAtomicWriteTemporary(std::string_view fileName) {
  // The last marker counts, and exactly the six characters mkostemp filled in must follow it, as
  // in ".save.json.ww-tmp-a1B2c3".
  const std::size_t marker = fileName.rfind(kTemporaryMarker);
  return !fileName.empty() && fileName.front() == '.' && marker != std::string_view::npos &&
         fileName.size() == marker + kTemporaryMarker.size() + 6;
}

std::size_t RemoveStaleTemporaries(const std::filesystem::path& folder, std::chrono::seconds maxAge) {
  namespace fs = std::filesystem;
  // The age limit spares temporaries that a running write is still filling.
  const auto oldest = fs::file_time_type::clock::now() - maxAge;
  std::size_t removed = 0;
  std::error_code error;
  const auto options = fs::directory_options::skip_permission_denied;
  for (fs::recursive_directory_iterator it(folder, options, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code fileError;
    if (!IsAtomicWriteTemporary(it->path().filename().string()) || !it->is_regular_file(fileError)) continue;
    // On error last_write_time returns the smallest time, which would look old, so fileError is
    // tested before removing. Such an entry is skipped and the walk goes on.
    if (it->last_write_time(fileError) < oldest && !fileError && fs::remove(it->path(), fileError)) ++removed;
  }
  return removed;
}

std::string FileUrlOf(const std::filesystem::path& absolutePath) {
  return "file://" + PercentEncodePath(absolutePath.string());
}

}  // namespace ww::services
