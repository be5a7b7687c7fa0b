// The device's permanent identifier: made once from the OS random source, then kept in a file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ww::headless {

inline constexpr const char* kDeviceIdentifierFile = ".device-id";

// True for 32 lowercase hex characters.
bool IsDeviceIdentifier(std::string_view text);

// 128 bits from getrandom as 32 lowercase hex characters; nullopt when the OS gives none.
std::optional<std::string> NewDeviceIdentifier();

// The identifier kept in folder/.device-id; when there is none (or it is damaged) a new one is
// made and written atomically. nullopt when no identifier can be made or kept, because handing out
// one that the next run would not see again would bind the account to a device that disappears.
std::optional<std::string> LoadOrCreateDeviceIdentifier(const std::filesystem::path& folder);

}  // namespace ww::headless
