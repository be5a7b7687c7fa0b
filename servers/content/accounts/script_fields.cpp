// Form fields of the account scripts.
#include "servers/content/accounts/script_fields.h"

#include <charconv>
#include <string_view>

namespace ww::content::accounts {

std::optional<ScriptReply> MissingField(const ScriptRequest& request,
                                        std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const auto field = request.fields.find(name);
    // An empty identifier would bind every device that has none to one and the same account.
    const bool empty =
        field != request.fields.end() && field->second.empty() && std::string_view(name) == "deviceID";
    if (field == request.fields.end() || empty) return Refuse(400, std::string("missing field ") + name);
  }
  return std::nullopt;
}

const std::string& Field(const ScriptRequest& request, const char* name) { return request.fields.at(name); }

std::optional<std::int64_t> ParseUserId(const std::string& text) {
  if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  std::int64_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (error != std::errc() || end != text.data() + text.size() || id <= 0) return std::nullopt;
  return id;
}

}  // namespace ww::content::accounts
