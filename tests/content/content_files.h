// Reading the repository's content folder for the content tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace ww::content_test {

inline std::filesystem::path GameFiles() {
  return std::filesystem::path(WW_SOURCE_DIR) / "content" / "GameFiles";
}

// The whole file as bytes, or nullopt when it cannot be opened.
inline std::optional<std::string> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace ww::content_test
