// The account endpoints: opening the store and keys, reading a script's form, serving the store.
#include "servers/content/account_endpoints.h"

#include <ctime>
#include <fstream>
#include <sstream>

#include "servers/common/realtime_ticket.h"
#include "servers/content/accounts/postgres_connection.h"
#include "servers/content/accounts/sqlite_connection.h"
#include "servers/content/multipart_form.h"

namespace ww::content {
namespace {

using accounts::StoreFailure;

// Serves account scripts, feedback, stored avatar files and the health check. Open connects to the
// database and loads the keys; a StoreFailure on the way is logged and gives nullptr. Take then
// sorts each request by path and method, returning nullopt for a path that is not handled here,
// else a ready reply or work for the caller to run. That work captures this, so the endpoints must
// outlive it.
Reply Text(int status, std::string body) {
  return OwnedReply(static_cast<http::status>(status), std::move(body), kTextType);
}

std::unique_ptr<accounts::SqlConnection> Connect(const ServerSettings& settings) {
  if (settings.database == "postgresql") {
    if (settings.postgresql.empty())
      throw StoreFailure("database postgresql needs a postgresql connection string");
    return std::make_unique<accounts::PostgresConnection>(settings.postgresql);
  }
  // Any database name other than "postgresql" ends up here.
  return std::make_unique<accounts::SqliteConnection>(settings.dataDir / "accounts.sqlite");
}

// On SQLite the key is made in the data folder at first start; several processes on PostgreSQL
// must share one, so there it has to be given.
server::Key DeviceKey(const ServerSettings& settings) {
  const bool given = !settings.deviceKeyFile.empty();
  if (!given && settings.database == "postgresql")
    throw StoreFailure("database postgresql needs a device-key-file");
  const auto file = given ? settings.deviceKeyFile : settings.dataDir / "device.key";
  std::string error;
  std::error_code missing;
  // Only the default file is ever created. A device-key-file that is named but missing fails in
  // ReadKeyFile below, so a mistyped path stops the start instead of bringing in a new key.
  if (!given && !std::filesystem::exists(file, missing)) {
    if (auto made = server::CreateKeyFile(file, accounts::DeviceHasher::kKeyBytes, error)) return *made;
    throw StoreFailure(error);
  }
  if (auto key = server::ReadKeyFile(file, accounts::DeviceHasher::kKeyBytes, error)) return *key;
  throw StoreFailure(error);
}

std::optional<server::Key> TicketKey(const ServerSettings& settings) {
  // No file named means that tickets are switched off; a file that is named but cannot be read
  // stops the start.
  if (settings.ticketSecretFile.empty()) return std::nullopt;
  std::string error;
  if (auto key = server::ReadKeyFile(settings.ticketSecretFile, server::kTicketKeyBytes, error)) return key;
  throw StoreFailure(error);
}

// "/users/0/0/7/0000000007.jpg" exactly as the store path of the account it names, else nullopt.
std::optional<std::string> StoredFile(const std::string& path, std::string& contentType) {
  const auto dot = path.rfind('.');
  const auto slash = path.rfind('/');
  // A last dot before the last slash belongs to a folder name, so the file has no extension.
  if (!path.starts_with("/users/") || dot == std::string::npos || slash == std::string::npos || dot < slash)
    return std::nullopt;
  const std::string extension = path.substr(dot);
  if (extension != ".jpg" && extension != ".wav") return std::nullopt;
  const std::string padded = path.substr(slash + 1, dot - slash - 1);
  if (padded.size() < 10 || padded.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const auto digits = padded.find_first_not_of('0');
  // Ten digits may be padded, so "0000000007" becomes "7"; a longer number has no padding to
  // remove, and one of zeros alone is kept as it is.
  const std::string id = padded.size() > 10 || digits == std::string::npos ? padded : padded.substr(digits);
  // The path must equal the one built from the identifier, so the right file name under other
  // folders, as in "/users/9/9/9/0000000007.jpg", is refused.
  if (path != "/" + accounts::AccountScripts::StorePath(id) + extension) return std::nullopt;
  contentType = extension == ".jpg" ? "image/jpeg" : "audio/wav";
  // The leading slash has to go: joining an absolute path to avatarStore_ with "/" would discard
  // the store's folder.
  return path.substr(1);
}

accounts::ScriptRequest ScriptRequestOf(const MultipartForm& form, const std::string& script,
                                        const std::string& client) {
  accounts::ScriptRequest request{script, {}, {}, client};
  for (const FormPart& part : form.parts) {
    if (part.fileName) {
      // try_emplace keeps the first part of a name and ignores later ones; files and fields have
      // separate maps, so one of each may share a name. The value is copied because it points into
      // the request body, while the work runs after Script has returned.
      request.files.try_emplace(
          part.name, accounts::UploadedFile{*part.fileName, part.contentType, std::string(part.value)});
    } else {
      request.fields.try_emplace(part.name, std::string(part.value));
    }
  }
  return request;
}

}  // namespace

std::unique_ptr<AccountEndpoints> AccountEndpoints::Open(const ServerSettings& settings, const LogSink& log) {
  try {
    auto store = std::make_unique<accounts::AccountStore>(Connect(settings));
    accounts::DeviceHasher devices(DeviceKey(settings));
    auto ticketKey = TicketKey(settings);
    // The key is tested for the log line before it is moved into the endpoints below.
    log("accounts: " +
        std::string(settings.database == "postgresql" ? "PostgreSQL" : "SQLite in the data folder") +
        ", schema version " + std::to_string(store->schemaVersion()) +
        (ticketKey ? ", realtime tickets signed" : ", no realtime tickets (no ticket-secret-file)"));
    return std::unique_ptr<AccountEndpoints>(
        new AccountEndpoints(std::move(store), std::move(devices), settings, std::move(ticketKey), log));
  } catch (const StoreFailure& failure) {
    log(std::string("accounts: cannot start: ") + failure.what());
    return nullptr;
  }
}

// Members are initialised in the order of their declaration, not of this list. scripts_ uses
// store_ and avatarStore_, and feedback_ uses log_, so those three must stay declared ahead of
// them.
AccountEndpoints::AccountEndpoints(std::unique_ptr<accounts::AccountStore> store,
                                   accounts::DeviceHasher devices, const ServerSettings& settings,
                                   std::optional<server::Key> ticketKey, LogSink log)
    : store_(std::move(store)),
      avatarStore_(settings.avatarStore.empty() ? settings.dataDir : settings.avatarStore),
      trustedProxies_(settings.trustedProxies),
      log_(std::move(log)),
      scripts_(*store_, std::move(devices), avatarStore_, std::move(ticketKey),
               {settings.loginFailuresPerAccount, settings.loginFailuresPerAddress,
                settings.loginWindowSeconds, settings.ticketSeconds},
               [] { return static_cast<std::int64_t>(std::time(nullptr)); }),
      feedback_(settings.dataDir / "feedback", settings.feedbackPerAddress, settings.feedbackWindowSeconds,
                log_, [] { return static_cast<std::int64_t>(std::time(nullptr)); }) {}

AccountEndpoints::~AccountEndpoints() = default;

std::optional<AccountRequest> AccountEndpoints::Take(const Request& request, const std::string& path,
                                                     const boost::asio::ip::address& peer) {
  const bool get = request.method() == http::verb::get;
  if (get && path == "/health") return AccountRequest{std::nullopt, [this] { return Health(); }};
  if (path == FeedbackEndpoint::kPath) {
    // Every method on this path goes to the feedback endpoint, which gets the client's address as
    // seen through the proxies.
    FeedbackEndpoint::Taken taken = feedback_.Take(request, ClientAddress(request, peer.to_string()));
    return AccountRequest{std::move(taken.now), std::move(taken.work)};
  }
  if (get && path.starts_with("/users/"))
    return AccountRequest{std::nullopt, [this, path] { return ServeStored(path); }};
  // substr(1) throws on an empty string, hence the test; otherwise it drops the leading slash.
  const std::string script = path.empty() ? path : path.substr(1);
  if (!accounts::AccountScripts::IsScript(script)) return std::nullopt;
  // The method is tested after the name, so an unknown path yields nullopt whatever its method,
  // and only a real script answers 405.
  if (request.method() != http::verb::post) {
    Reply refused = Text(405, std::string(Std(request.method_string())) + " is not allowed here");
    refused.message.set(http::field::allow, "POST");
    return AccountRequest{std::move(refused), {}};
  }
  return Script(request, script, ClientAddress(request, peer.to_string()));
}

AccountRequest AccountEndpoints::Script(const Request& request, const std::string& script,
                                        const std::string& client) {
  // The form is read at once, so a wrong one is answered without touching the store; only the
  // script itself is left to the returned work, which owns its copy of the form.
  const FormReading reading = ReadMultipartForm(Std(request[http::field::content_type]), request.body());
  if (reading.outcome == FormReading::Outcome::kNotMultipart)
    return {Text(415, "send the fields as multipart/form-data"), {}};
  if (reading.outcome == FormReading::Outcome::kMalformed)
    return {Text(400, "malformed multipart form: " + reading.error), {}};
  return {std::nullopt, [this, form = ScriptRequestOf(reading.form, script, client)] {
            try {
              const accounts::ScriptReply reply = scripts_.Run(form);
              return Text(reply.status, reply.body);
            } catch (const StoreFailure& failure) {
              // The work runs outside the try block of Open, so it needs its own handler. The
              // reason goes to the log, and the client gets a general message.
              log_(std::string("accounts: ") + failure.what());
              return Text(503, "the account store is unavailable; try again");
            }
          }};
}

Reply AccountEndpoints::ServeStored(const std::string& path) const {
  std::string contentType;
  const auto relative = StoredFile(path, contentType);
  // A path of the wrong shape and a file that does not exist get the same answer.
  if (!relative) return Text(404, "no such file");
  std::ifstream in(avatarStore_ / *relative, std::ios::binary);
  if (!in) return Text(404, "no such file");
  std::stringstream bytes;
  bytes << in.rdbuf();
  return OwnedReply(http::status::ok, bytes.str(), contentType);
}

Reply AccountEndpoints::Health() {
  return store_->Healthy() ? Text(200, "ok") : Text(503, "the account store is unavailable");
}

// Behind a trusted proxy the client is the last address it forwarded that is not itself a proxy.
std::string AccountEndpoints::ClientAddress(const Request& request, const std::string& peer) const {
  auto trusted = [this](const std::string& address) {
    // Addresses are compared as text, so a proxy has to be configured in the very form that
    // to_string gives for the peer.
    return std::find(trustedProxies_.begin(), trustedProxies_.end(), address) != trustedProxies_.end();
  };
  const auto forwarded = request.find("X-Forwarded-For");
  // A peer that is not a listed proxy can put anything in this header, so its own address is used
  // instead.
  if (!trusted(peer) || forwarded == request.end()) return peer;
  std::string list(Std(forwarded->value()));
  std::string client = peer;
  // Each proxy appends the address it was called from, so the list is read from its end. With P
  // and Q trusted, peer P and the list "A, B, Q" give B: Q is skipped, and A is only what B
  // claimed. When all are trusted, the leftmost is returned.
  while (!list.empty() && trusted(client)) {
    const auto comma = list.rfind(',');
    client = list.substr(comma == std::string::npos ? 0 : comma + 1);
    client.erase(0, client.find_first_not_of(' '));
    // For an entry of spaces alone the search gives npos, and npos + 1 wraps to 0, which is a
    // valid position in the string already emptied above.
    client.erase(client.find_last_not_of(' ') + 1);
    list.resize(comma == std::string::npos ? 0 : comma);
  }
  return client;
}

}  // namespace ww::content
