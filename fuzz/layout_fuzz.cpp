// Feeds arbitrary bytes to the layout loader, which must refuse bad files with an error only.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    ww::ui::Layout layout =
        ww::ui::Layout::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    ww::ui::Panel root("root");
    layout.Build(root);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
