// Routing and answers of the content server.
#include "servers/content/content_server.h"

#include <httplib.h>

#include <atomic>
#include <exception>
#include <system_error>

#include "servers/content/request_target.h"

namespace ww::content {
namespace {

constexpr const char* kAnyPath = "[\\s\\S]*";
constexpr std::string_view kHashCheckPath = "/checkfileshash.php";
// The hash check is the only form taken now; later account uploads stay far below this too.
constexpr std::size_t kMaximumRequestBytes = std::size_t{8} << 20;

// An idle kept-alive connection holds its thread until this runs out, and Stop waits for it, so
// it is short; clients that talk in bursts, as the game does, still reuse their connection.
constexpr time_t kKeepAliveSeconds = 1;

// The library's default also sets SO_REUSEPORT, which would let a second server silently share
// the port instead of failing to start.
void ReuseAddressOnly(int socket) {
  int yes = 1;
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// The library listens with a backlog of 5; a burst of clients connecting at once would overflow
// it and wait for SYN retransmits (1 s, 3 s, …). Listening again on the bound socket widens it.
class WideBacklogServer final : public httplib::Server {
 public:
  void WidenBacklog() { ::listen(svr_sock_, SOMAXCONN); }
};

void Answer(httplib::Response& response, int status, std::string_view text) {
  response.status = status;
  response.set_content(std::string(text) + "\n", "text/plain; charset=utf-8");
}

bool IsLoopback(const std::string& host) {
  return host.starts_with("127.") || host == "::1" || host == "localhost";
}

std::string HostForUrl(const std::string& bind) {
  if (bind == "0.0.0.0" || bind.empty()) return "127.0.0.1";
  if (bind == "::") return "[::1]";
  return bind.find(':') != std::string::npos ? "[" + bind + "]" : bind;
}

// Errors that the HTTP layer finds before any handler runs (a malformed form, a body too large)
// still get a text saying what was wrong.
httplib::Server::HandlerResponse FillEmptyError(const httplib::Request& request,
                                                httplib::Response& response) {
  if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
  bool bodyless = !request.has_header("Content-Length") && !request.has_header("Transfer-Encoding");
  std::string_view reason = "request refused";
  switch (response.status) {
    case 400:
      reason = bodyless && request.method != "GET" ? "a body with Content-Length is needed"
                                                   : "malformed request or form";
      break;
    case 404:
      reason = "no such file";
      break;
    case 413:
      reason = "request body too large";
      break;
    case 414:
      reason = "request target too long";
      break;
    default:
      break;
  }
  Answer(response, response.status, reason);
  return httplib::Server::HandlerResponse::Handled;
}

}  // namespace

ContentServer::ContentServer(ServerSettings settings, LogSink log)
    : settings_(std::move(settings)), log_(std::move(log)) {}

ContentServer::~ContentServer() { Stop(); }

std::string ContentServer::baseUrl() const {
  return "http://" + HostForUrl(settings_.bind) + ":" + std::to_string(port_) + "/";
}

bool ContentServer::PrepareFolders() {
  std::error_code error;
  if (!std::filesystem::is_directory(settings_.contentDir, error)) {
    log_("content folder " + settings_.contentDir.string() + " does not exist");
    return false;
  }
  std::filesystem::create_directories(settings_.dataDir, error);
  if (error) {
    log_("cannot create data folder " + settings_.dataDir.string() + ": " + error.message());
    return false;
  }
  return true;
}

bool ContentServer::Start() {
  if (http_ || !PrepareFolders()) return false;
  files_ = std::make_unique<ContentFiles>(settings_.contentDir, log_);
  auto server = std::make_unique<WideBacklogServer>();
  WideBacklogServer& listener = *server;
  http_ = std::move(server);
  auto threads = static_cast<std::size_t>(std::max(1, settings_.threads));
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  http_->set_tcp_nodelay(true).set_keep_alive_max_count(1000).set_keep_alive_timeout(kKeepAliveSeconds);
  http_->set_socket_options(ReuseAddressOnly);
  http_->set_read_timeout(10).set_write_timeout(10).set_payload_max_length(kMaximumRequestBytes);
  Route();
  const std::string& host = settings_.bind;
  port_ = settings_.port == 0 ? http_->bind_to_any_port(host)
                              : (http_->bind_to_port(host, settings_.port) ? settings_.port : -1);
  if (port_ <= 0) {
    log_("cannot listen on " + host + ":" + std::to_string(settings_.port));
    http_.reset();
    port_ = 0;
    return false;
  }
  listener.WidenBacklog();
  auto ended = std::make_shared<std::atomic<bool>>(false);
  thread_ = std::thread([&listener, ended] {
    listener.listen_after_bind();
    *ended = true;
  });
  // stop() only reaches a server that is already running; wait for it so an early Stop works.
  while (!http_->is_running() && !*ended) std::this_thread::yield();
  log_("listening on " + host + ":" + std::to_string(port_));
  if (!IsLoopback(host)) log_("serving plain HTTP beyond loopback: put a TLS proxy in front of this server");
  return true;
}

void ContentServer::Stop() {
  if (!http_) return;
  http_->stop();
  if (thread_.joinable()) thread_.join();
  http_.reset();
  log_("stopped");
}

void ContentServer::Route() {
  httplib::Server& http = *http_;
  // A GET without a body is answered before the library matches any route pattern: std::regex
  // costs more than the rest of such a request. One with a body takes the route, which reads it.
  http.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    bool bodyless = !request.has_header("Content-Length") && !request.has_header("Transfer-Encoding");
    if (!bodyless || (request.method != "GET" && request.method != "HEAD")) {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    ServeFile(request, response);
    return httplib::Server::HandlerResponse::Handled;
  });
  http.Get(kAnyPath, [this](const httplib::Request& request, httplib::Response& response) {
    ServeFile(request, response);
  });
  http.Post("/checkfileshash\\.php", [this](const httplib::Request& request, httplib::Response& response) {
    CheckFilesHash(request, response);
  });
  auto refuse = [this](const httplib::Request& request, httplib::Response& response) {
    RefuseMethod(request, response);
  };
  http.Post(kAnyPath, refuse).Put(kAnyPath, refuse).Patch(kAnyPath, refuse);
  http.Delete(kAnyPath, refuse).Options(kAnyPath, refuse);
  http.set_error_handler(httplib::Server::HandlerWithResponse(FillEmptyError));
  http.set_exception_handler(
      [this](const httplib::Request& request, httplib::Response& response, std::exception_ptr error) {
        std::string what = "unknown error";
        try {
          if (error) std::rethrow_exception(error);
        } catch (const std::exception& exception) {
          what = exception.what();
        } catch (...) {
        }
        log_("error answering " + request.method + " " + request.path + ": " + what);
        Answer(response, 500, "internal error");
      });
}

void ContentServer::ServeFile(const httplib::Request& request, httplib::Response& response) {
  DecodedPath target = DecodeRequestPath(request.target);
  if (!target.ok()) return Answer(response, 400, target.error);
  if (target.path == kHashCheckPath) return RefuseMethod(request, response);
  int index = files_->Find(target.path);
  if (index < 0) return Answer(response, 404, "no such file");
  std::shared_ptr<const ContentSnapshot> snapshot = files_->Current();
  const FileState& state = snapshot->files[static_cast<std::size_t>(index)];
  if (!state.present) return Answer(response, 404, "file missing on the server");
  response.set_content(*state.bytes, files_->files()[static_cast<std::size_t>(index)].contentType);
}

void ContentServer::CheckFilesHash(const httplib::Request& request, httplib::Response& response) {
  if (!request.is_multipart_form_data())
    return Answer(response, 415, "send checkType as multipart/form-data");
  if (!request.has_file("checkType")) return Answer(response, 400, "missing form field checkType");
  std::string kind = request.get_file_value("checkType").content;
  if (kind != "language" && kind != "wordlist") {
    return Answer(response, 400, "checkType must be language or wordlist");
  }
  const std::string& reply =
      files_->Current()->Reply(kind == "language" ? ContentKind::kLanguage : ContentKind::kWordlist);
  response.set_content(reply, "text/html; charset=utf-8");
}

void ContentServer::RefuseMethod(const httplib::Request& request, httplib::Response& response) {
  DecodedPath target = DecodeRequestPath(request.target);
  if (!target.ok()) return Answer(response, 400, target.error);
  if (target.path == kHashCheckPath) {
    response.set_header("Allow", "POST");
  } else if (files_->Find(target.path) >= 0) {
    response.set_header("Allow", "GET, HEAD");
  } else {
    return Answer(response, 404, "no such file");
  }
  Answer(response, 405, request.method + " is not allowed here");
}

}  // namespace ww::content
