// The e-mail pattern on PCRE2 with UTF and UCP, compiled once per thread (a Regex keeps one match
// buffer).
#include "platform/codec/email_address.h"

#include "platform/codec/regex.h"

namespace ww::codec {
namespace {

constexpr const char* kEmailPattern =
    R"(^(([\w-]+\.)+[\w-]+|([a-zA-Z]{1}|[\w-]{2,}))@((([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\.)"
    R"(([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\.([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\.)"
    R"(([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])){1}|([a-zA-Z]+[\w-]+\.)+[a-zA-Z]{2,4})$)";

}  // namespace

bool MatchesEmailPattern(std::string_view address) {
  thread_local const auto pattern = Regex::Compile(kEmailPattern);
  return pattern && pattern->Matches(address);
}

}  // namespace ww::codec
