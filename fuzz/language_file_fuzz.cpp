// Feeds arbitrary bytes to the language-file reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/language_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ww::text::ReadLanguageFile(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
