// The content server's account scripts, avatar store, feedback and health check: which requests are theirs,
// and the work that answers them, which runs on a worker because it reads and writes the database
// and the disk.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "servers/content/accounts/account_scripts.h"
#include "servers/content/content_responder.h"
#include "servers/content/content_server.h"
#include "servers/content/feedback_endpoint.h"

namespace ww::content {

// A request of these endpoints: refused at once, or answered by work for a worker.
struct AccountRequest {
  std::optional<Reply> now;
  std::function<Reply()> work;
};

class AccountEndpoints {
 public:
  // Opens the store and the keys the settings name; nullptr, with the reason logged, when it cannot.
  static std::unique_ptr<AccountEndpoints> Open(const ServerSettings& settings, const LogSink& log);
  ~AccountEndpoints();

  // Nullopt when the request is none of theirs. `peer` is the address the connection comes from.
  std::optional<AccountRequest> Take(const Request& request, const std::string& path,
                                     const boost::asio::ip::address& peer);

 private:
  AccountEndpoints(std::unique_ptr<accounts::AccountStore> store, accounts::DeviceHasher devices,
                   const ServerSettings& settings, std::optional<server::Key> ticketKey, LogSink log);

  AccountRequest Script(const Request& request, const std::string& script, const std::string& client);
  Reply ServeStored(const std::string& path) const;
  Reply Health();
  std::string ClientAddress(const Request& request, const std::string& peer) const;

  std::unique_ptr<accounts::AccountStore> store_;
  std::filesystem::path avatarStore_;
  std::vector<std::string> trustedProxies_;
  LogSink log_;
  accounts::AccountScripts scripts_;
  FeedbackEndpoint feedback_;
};

}  // namespace ww::content
