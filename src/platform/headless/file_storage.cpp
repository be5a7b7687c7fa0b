// File-system storage: every call goes through JoinInside, every write through WriteFileAtomically.
#include "platform/headless/file_storage.h"

#include <algorithm>
#include <string_view>
#include <system_error>

#include "platform/services/file_io.h"
#include "platform/services/join_inside.h"

namespace ww::headless {

namespace fs = std::filesystem;

// Serves reads, writes and listings below one root folder, which the constructor makes absolute,
// normalizes and creates. Each method first resolves its relative path against that root and gives
// its failure value when this yields no path. Errors from the file system come back as results,
// not exceptions.
FileStorage::FileStorage(const fs::path& root) {
  std::error_code error;
  root_ = fs::absolute(root, error).lexically_normal();
  if (error) root_ = root.lexically_normal();
  // "data/" and "data" are the same root; without this FileUrl("") would differ between them.
  if (!root_.has_filename() && root_.has_relative_path()) root_ = root_.parent_path();
  fs::create_directories(root_, error);
}

std::optional<std::string> FileStorage::Read(std::string_view relativePath) const {
  const auto path = services::JoinInside(root_, relativePath);
  if (!path) return std::nullopt;
  return services::ReadWholeFile(*path);
}

bool FileStorage::Write(std::string_view relativePath, std::string_view bytes) {
  const auto path = services::JoinInside(root_, relativePath);
  // The root itself is no file to write, and while full_ is set each write fails before touching
  // the disk.
  if (!path || *path == root_ || full_) return false;
  std::error_code error;
  // The error is not looked at: if the folder is missing, the write below fails and reports it.
  fs::create_directories(path->parent_path(), error);
  return services::WriteFileAtomically(*path, bytes);
}

bool FileStorage::CreateDirectory(std::string_view relativePath) {
  const auto path = services::JoinInside(root_, relativePath);
  if (!path) return false;
  std::error_code error;
  if (!full_) fs::create_directories(*path, error);
  // Asking afterwards makes an existing folder a success, even while full_ is set, and a file of
  // that name a failure.
  return fs::is_directory(*path, error);
}

bool FileStorage::Exists(std::string_view relativePath) const {
  const auto path = services::JoinInside(root_, relativePath);
  std::error_code error;
  return path && fs::exists(*path, error);
}

bool FileStorage::Remove(std::string_view relativePath) {
  const auto path = services::JoinInside(root_, relativePath);
  if (!path || *path == root_) return false;
  std::error_code error;
  // Folders go with their contents. A missing path removes 0 entries and gives false.
  const auto removed = fs::remove_all(*path, error);
  return !error && removed > 0;
}

std::vector<services::StorageEntry> FileStorage::List(std::string_view relativeFolder) const {
  std::vector<services::StorageEntry> entries;
  const auto folder = services::JoinInside(root_, relativeFolder);
  if (!folder) return entries;
  std::error_code error;
  // A folder that cannot be opened gives an empty list; an error midway ends it with the entries
  // found so far.
  for (fs::directory_iterator it(*folder, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (services::IsAtomicWriteTemporary(name)) continue;
    // A separate error, so an entry whose type cannot be read is listed as a non-folder without
    // ending the loop.
    std::error_code typeError;
    entries.push_back({std::move(name), it->is_directory(typeError)});
  }
  // Directory order is unspecified; sorting by name makes the result repeatable.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return entries;
}

std::optional<fs::path> FileStorage::FullPath(std::string_view relativePath) const {
  return services::JoinInside(root_, relativePath);
}

std::optional<std::string> FileStorage::FileUrl(std::string_view relativePath) const {
  const auto path = services::JoinInside(root_, relativePath);
  if (!path) return std::nullopt;
  return services::FileUrlOf(*path);
}

}  // namespace ww::headless
