// Secret keys kept in files as hexadecimal digits (white space ignored), never on the command
// line or in a config file, so that they stay out of process listings and logs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ww::server {

using Key = std::vector<std::uint8_t>;

// The key in the file, or nullopt with the reason in `error` when the file is missing, unreadable
// or does not hold exactly `bytes` bytes of hex digits.
std::optional<Key> ReadKeyFile(const std::filesystem::path& file, std::size_t bytes, std::string& error);

// A new random key written to a new file readable by its owner only; fails (nullopt) when the file
// exists or cannot be written, so that a key is never replaced.
std::optional<Key> CreateKeyFile(const std::filesystem::path& file, std::size_t bytes, std::string& error);

std::string ToHex(const std::uint8_t* data, std::size_t size);

}  // namespace ww::server
