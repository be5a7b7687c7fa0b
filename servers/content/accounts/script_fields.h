// Reading a script's form fields: the ones it needs, the account it names, plain replies.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>

#include "servers/content/accounts/account_scripts.h"

namespace ww::content::accounts {

inline ScriptReply Reply(std::string body) { return {200, std::move(body)}; }
inline ScriptReply Refuse(int status, std::string body) { return {status, std::move(body)}; }

// The 400 that names the first of `names` the request lacks (an empty "deviceID" counts as lacking),
// or nullopt when it has them all.
std::optional<ScriptReply> MissingField(const ScriptRequest& request,
                                        std::initializer_list<const char*> names);
// A field MissingField has vouched for.
const std::string& Field(const ScriptRequest& request, const char* name);
// An account identifier: 1 to 20 decimal digits that fit the database's integers.
std::optional<std::int64_t> ParseUserId(const std::string& text);

}  // namespace ww::content::accounts
