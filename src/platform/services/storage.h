// The persistent data directory: whole files and folders under one root the game cannot leave.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/service.h"

namespace ww::services {

struct StorageEntry {
  std::string name;
  bool isDirectory = false;

  bool operator==(const StorageEntry&) const = default;
};

// Paths are relative to the root and may begin with "/". A path that would leave the root is
// refused: the call returns false, nullopt or nothing, and logs nothing (the caller knows why).
class Storage : public core::Service {
 public:
  virtual std::optional<std::string> Read(std::string_view relativePath) const = 0;
  // Replaces the whole file atomically, creating missing parent folders.
  virtual bool Write(std::string_view relativePath, std::string_view bytes) = 0;
  // Creates the folder and its missing parents; true when it exists afterwards.
  virtual bool CreateDirectory(std::string_view relativePath) = 0;
  virtual bool Exists(std::string_view relativePath) const = 0;
  // Removes a file, or a folder with everything in it; true when something was removed.
  // The root itself is never removed.
  virtual bool Remove(std::string_view relativePath) = 0;
  // The entries directly inside a folder, sorted by name; empty for a missing folder.
  virtual std::vector<StorageEntry> List(std::string_view relativeFolder) const = 0;
  virtual std::optional<std::filesystem::path> FullPath(std::string_view relativePath) const = 0;
  // "file://" + the absolute path, percent-encoded so that a "%", "#" or "?" in a file name reaches
  // the loader as itself; the address local pictures and sounds are loaded from.
  virtual std::optional<std::string> FileUrl(std::string_view relativePath) const = 0;
};

}  // namespace ww::services
