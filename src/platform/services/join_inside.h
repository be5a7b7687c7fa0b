// Joins a path that came from outside (a file name, a relative path) to a folder it must not leave.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace ww::services {

// root / relative with "." and ".." resolved by name, or nullopt when the result would leave root
// or the text holds a NUL. Leading slashes are dropped, so "/Languages/english.xml" means the same
// as "Languages/english.xml"; an empty path (or "/") is root itself. Symbolic links are not followed.
std::optional<std::filesystem::path> JoinInside(const std::filesystem::path& root, std::string_view relative);

}  // namespace ww::services
