// Makes and keeps the device identifier; getrandom because it is a secret, not a game draw.
#include "platform/headless/device_identifier.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "platform/services/file_io.h"

namespace ww::headless {

// Keeps one identifier per folder: a stored text that passes the format check is returned as it
// is, otherwise 16 random bytes are drawn, spelled in hex and written before being handed out. The
// check is strict, so a stored text with a trailing newline has 33 characters and is replaced.
bool IsDeviceIdentifier(std::string_view text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::optional<std::string> NewDeviceIdentifier() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // continues from what is filled.
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    filled += static_cast<std::size_t>(got);
  }
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : bytes) {
    // High half first, two digits for each byte, so 0x05 gives "05" and the length stays 32.
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xf];
  }
  return text;
}

std::optional<std::string> LoadOrCreateDeviceIdentifier(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / kDeviceIdentifierFile;
  if (const auto kept = services::ReadWholeFile(file); kept && IsDeviceIdentifier(*kept)) return kept;
  auto made = NewDeviceIdentifier();
  if (!made || !services::WriteFileAtomically(file, *made)) return std::nullopt;
  return made;
}

}  // namespace ww::headless
