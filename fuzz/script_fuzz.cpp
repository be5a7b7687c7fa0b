// Feeds arbitrary bytes to the scenario-script tokeniser.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/script/script_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ww::script::ParseScript(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
