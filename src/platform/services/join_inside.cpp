// Resolves "." and ".." by name so that no outside text can climb above its folder.
#include "platform/services/join_inside.h"

#include <vector>

namespace ww::services {

std::optional<std::filesystem::path> JoinInside(const std::filesystem::path& root,
                                                std::string_view relative) {
  if (relative.find('\0') != std::string_view::npos) return std::nullopt;
  std::vector<std::filesystem::path> parts;
  for (const auto& part : std::filesystem::path(relative).relative_path()) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::filesystem::path joined = root;
  for (const auto& part : parts) joined /= part;
  return joined;
}

}  // namespace ww::services
