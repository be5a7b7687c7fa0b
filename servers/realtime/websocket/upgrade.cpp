// The upgrade's checks, refusals and the accepting response.
#include "servers/realtime/websocket/upgrade.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <boost/beast/http/rfc7230.hpp>
#include <boost/beast/version.hpp>
#include <boost/beast/websocket/error.hpp>

namespace ww::realtime {

namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;

namespace {

// RFC 6455 fixes this text for both sides: the client appends the same characters to its own key,
// so changing one would make it reject the accept value.
constexpr std::string_view kAcceptGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// A key is 16 random bytes in base64: 22 digits and two of padding.
constexpr std::size_t kKeyLength = 24;
constexpr std::size_t kKeyDigits = 22;

// The header holds a comma-separated list, so a plain string comparison would not do: "keep-alive,
// Upgrade" contains the token "upgrade". The token comparison ignores case.
bool HasToken(const UpgradeRequest& request, http::field field, boost::beast::string_view token) {
  const auto found = request.find(field);
  return found != request.end() && http::token_list{found->value()}.exists(token);
}

bool IsBase64Digit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The length is tested first, since substr throws when it starts past the end and the digit scan
// reads 22 characters. Only the form is checked; nothing is decoded.
bool IsKey(boost::beast::string_view key) {
  if (key.size() != kKeyLength || key.substr(kKeyDigits) != "==") return false;
  return std::all_of(key.begin(), key.begin() + kKeyDigits, IsBase64Digit);
}

// What is wrong with the request, or nothing.
std::optional<websocket::error> HandshakeError(const UpgradeRequest& request) {
  // The first check to fail names the error, so the order decides what a request with several
  // faults is told. Presence is tested before content to keep a missing header apart from a wrong
  // one.
  if (request.version() != 11) return websocket::error::bad_http_version;
  if (request.method() != http::verb::get) return websocket::error::bad_method;
  if (request.count(http::field::host) == 0) return websocket::error::no_host;
  if (request.count(http::field::connection) == 0) return websocket::error::no_connection;
  if (!HasToken(request, http::field::connection, "upgrade")) return websocket::error::no_connection_upgrade;
  if (request.count(http::field::upgrade) == 0) return websocket::error::no_upgrade;
  if (!HasToken(request, http::field::upgrade, "websocket")) return websocket::error::no_upgrade_websocket;
  const auto key = request.find(http::field::sec_websocket_key);
  if (key == request.end()) return websocket::error::no_sec_key;
  if (!IsKey(key->value())) return websocket::error::bad_sec_key;
  const auto version = request.find(http::field::sec_websocket_version);
  if (version == request.end()) return websocket::error::no_sec_version;
  if (version->value() != "13") return websocket::error::bad_sec_version;
  return std::nullopt;
}

}  // namespace

// Turning keep-alive off on an HTTP/1.1 response writes "Connection: close". The payload is
// prepared after the body is set, because Content-Length is taken from the body's size then.
UpgradeResponse Refusal(http::status status, std::string text) {
  UpgradeResponse response(status, 11);
  response.set(http::field::content_type, "text/plain");
  response.keep_alive(false);
  response.body() = std::move(text);
  response.prepare_payload();
  return response;
}

// Word for word what Boost.Beast's own accept answers, status, headers and text.
std::optional<UpgradeResponse> RefuseHandshake(const UpgradeRequest& request) {
  const auto error = HandshakeError(request);
  if (!error) return std::nullopt;
  UpgradeResponse response;
  // The answer repeats the request's version, so an HTTP/1.0 request, refused for that version, is
  // answered as 1.0.
  response.version(request.version());
  if (*error == websocket::error::bad_sec_version) {
    response.result(http::status::upgrade_required);
    response.set(http::field::sec_websocket_version, "13");
  } else {
    response.result(http::status::bad_request);
  }
  response.body() = websocket::make_error_code(*error).message();
  response.prepare_payload();
  response.set(http::field::server, BOOST_BEAST_VERSION_STRING);
  return response;
}

// The key is hashed as the text the client sent, not as the 16 bytes it encodes.
std::string AcceptKey(std::string_view key) {
  std::string keyed(key);
  keyed.append(kAcceptGuid);
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(keyed.data()), keyed.size(), digest);
  // The 20-byte digest gives 4 * (22 / 3) = 28 characters, and EVP_EncodeBlock adds a terminating
  // zero, hence 29 bytes. The length it returns leaves the zero out.
  unsigned char encoded[4 * ((SHA_DIGEST_LENGTH + 2) / 3) + 1];
  const int length = EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
  return std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length));
}

// Call this only after RefuseHandshake gave nullopt: a missing key reads as empty here and would
// still be hashed into an answer. The empty line ends the headers, and whatever follows on the
// socket is WebSocket frames.
std::string SwitchingProtocols(const UpgradeRequest& request) {
  const auto key = request[http::field::sec_websocket_key];
  return "HTTP/1.1 101 Switching Protocols\r\n"
         "Upgrade: websocket\r\n"
         "Connection: upgrade\r\n"
         "Sec-WebSocket-Accept: " +
         AcceptKey(std::string_view(key.data(), key.size())) + "\r\n\r\n";
}

}  // namespace ww::realtime
