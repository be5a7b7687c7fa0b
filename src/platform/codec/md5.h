// MD5 digests as lowercase hex, for content digests that clients compare with the server's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ww::codec {

// 32 lowercase hex characters.
std::string Md5Hex(std::string_view bytes);

// Reads the file in chunks, so large files never sit in memory whole; nullopt when it cannot be read.
std::optional<std::string> Md5HexOfFile(const std::filesystem::path& path);

}  // namespace ww::codec
