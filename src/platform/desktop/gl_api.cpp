// Function lookup by name, "gl" prefixed.
#include "platform/desktop/gl_api.h"

namespace ww::desktop {

// Looks up the listed functions in order and stops at the first null, leaving later pointers
// unset, so the table is usable only after true; missing may be null.
bool GlApi::Load(Lookup lookup, const char** missing) {
#define WW_GL_LOAD(type, name)                       \
  name = reinterpret_cast<type>(lookup("gl" #name)); \
  if (!name) {                                       \
    if (missing) *missing = "gl" #name;              \
    return false;                                    \
  }
  WW_GL_FUNCTIONS(WW_GL_LOAD)
#undef WW_GL_LOAD
  return true;
}

}  // namespace ww::desktop
