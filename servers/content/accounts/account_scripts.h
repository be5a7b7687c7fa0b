// The content server's account, avatar and statistics scripts ("playerlogin.php" and the rest),
// on already parsed form fields: whatever HTTP core reads the request hands it here. Every request
// that names an account ("user_id") is carried out only for the account its "deviceID" is bound to.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "servers/common/key_file.h"
#include "servers/content/accounts/account_store.h"
#include "servers/content/accounts/credentials.h"

namespace ww::content::accounts {

struct UploadedFile {
  std::string fileName;
  std::string contentType;
  std::string bytes;
};

struct ScriptRequest {
  std::string script;  // "playerlogin.php"
  std::map<std::string, std::string> fields;
  std::map<std::string, UploadedFile> files;
  std::string clientAddress;  // after any trusted proxy's X-Forwarded-For
};

struct ScriptReply {
  int status = 200;
  std::string body;  // bare text, no trailing line feed
};

struct AccountLimits {
  int failuresPerAccount = 5;
  int failuresPerAddress = 20;
  int windowSeconds = 900;
  int ticketSeconds = 120;
};

class AccountScripts {
 public:
  using Clock = std::function<std::int64_t()>;  // Unix seconds

  // `avatarStore` is the folder the store paths lie under; without a ticket key the ticket script
  // answers 503.
  AccountScripts(AccountStore& store, DeviceHasher devices, std::filesystem::path avatarStore,
                 std::optional<server::Key> ticketKey, AccountLimits limits, Clock clock);

  static bool IsScript(const std::string& name);
  // Throws StoreFailure when the database fails (the caller answers 503).
  ScriptReply Run(const ScriptRequest& request);

  // The avatar store path of an account: "users/0/0/7/0000000007" for account 7.
  static std::string StorePath(const std::string& userId);

 private:
  using Script = ScriptReply (AccountScripts::*)(const ScriptRequest&);
  static const std::map<std::string, Script, std::less<>>& Scripts();

  std::optional<ScriptReply> RefuseUnbound(const ScriptRequest& request, std::int64_t& id);
  std::optional<ScriptReply> RefuseOverLimit(const ScriptRequest& request, std::optional<std::int64_t> id);
  void CountFailure(const ScriptRequest& request, std::optional<std::int64_t> id);

  ScriptReply CheckLoginStatus(const ScriptRequest& request);
  ScriptReply Register(const ScriptRequest& request);
  ScriptReply LogIn(const ScriptRequest& request);
  ScriptReply LogOut(const ScriptRequest& request);
  ScriptReply EmailConnect(const ScriptRequest& request);
  ScriptReply ChangeEmail(const ScriptRequest& request);
  ScriptReply ChangePassword(const ScriptRequest& request);
  ScriptReply SaveAvatar(const ScriptRequest& request);
  ScriptReply SavePicture(const ScriptRequest& request);
  ScriptReply SaveDeathSound(const ScriptRequest& request);
  ScriptReply GamesPlayed(const ScriptRequest& request);
  ScriptReply GamesWon(const ScriptRequest& request);
  ScriptReply GamesAbandoned(const ScriptRequest& request);
  ScriptReply RealtimeTicket(const ScriptRequest& request);

  ScriptReply AddOne(const ScriptRequest& request, Counter counter);
  ScriptReply SaveMedia(const ScriptRequest& request, Media media);

  AccountStore& store_;
  DeviceHasher devices_;
  std::filesystem::path avatarStore_;
  std::optional<server::Key> ticketKey_;
  AccountLimits limits_;
  Clock clock_;
};

}  // namespace ww::content::accounts
