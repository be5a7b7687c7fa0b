// Fuzzes the realtime service's reader of Redis replies with bytes split where the input says:
// it never crashes, and once it has called the bytes bad it stays so.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "servers/realtime/directory/redis_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  ww::realtime::RedisReader reader;
  for (std::size_t fed = 0; fed < bytes.size(); fed += piece) {
    reader.Feed(bytes.substr(fed, piece));
    while (reader.Next()) {
    }
    if (!reader.error().empty()) {
      reader.Feed(bytes);
      if (reader.Next() || reader.error().empty()) std::abort();
      return 0;
    }
  }
  return 0;
}
