// Files the servers store whole: written beside their final name and renamed over it, so that a
// reader sees the old or the new file, never half of one.
#pragma once

#include <filesystem>
#include <string_view>

namespace ww::server {

// Makes the parent folders it needs; false when the file cannot be written whole.
bool WriteAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace ww::server
