// The persistent data directory on the real file system; the desktop uses it as well.
#pragma once

#include <filesystem>

#include "platform/services/storage.h"

namespace ww::headless {

class FileStorage : public services::Storage {
 public:
  // Creates the root folder when it is missing; the root is made absolute once, here.
  explicit FileStorage(const std::filesystem::path& root);

  const std::filesystem::path& root() const { return root_; }
  // As a full disk: while set, every write and every new folder is refused (reads and removals go
  // on), so that tests can show what the game does when its data cannot be stored.
  void SetFull(bool full) { full_ = full; }

  std::optional<std::string> Read(std::string_view relativePath) const override;
  bool Write(std::string_view relativePath, std::string_view bytes) override;
  bool CreateDirectory(std::string_view relativePath) override;
  bool Exists(std::string_view relativePath) const override;
  bool Remove(std::string_view relativePath) override;
  std::vector<services::StorageEntry> List(std::string_view relativeFolder) const override;
  std::optional<std::filesystem::path> FullPath(std::string_view relativePath) const override;
  std::optional<std::string> FileUrl(std::string_view relativePath) const override;

 private:
  std::filesystem::path root_;
  bool full_ = false;
};

}  // namespace ww::headless
