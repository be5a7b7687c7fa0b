// The HTTP side of opening a connection: which upgrade requests are refused and with what
// response, and the response that accepts one. No extension is ever agreed (permessage-deflate
// included), so every frame's reserved bits stay clear.
#pragma once

#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/string_body.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace ww::realtime {

using UpgradeRequest = boost::beast::http::request<boost::beast::http::empty_body>;
using UpgradeResponse = boost::beast::http::response<boost::beast::http::string_body>;

// A plain-text refusal that ends the connection.
UpgradeResponse Refusal(boost::beast::http::status status, std::string text);

// For a request that asks for the WebSocket upgrade: the response refusing it when it lacks what
// the handshake needs (400, or 426 naming the version spoken), or nullopt when it may go ahead.
std::optional<UpgradeResponse> RefuseHandshake(const UpgradeRequest& request);

// Sec-WebSocket-Accept for a client's Sec-WebSocket-Key.
std::string AcceptKey(std::string_view key);

// The whole 101 response to a request RefuseHandshake let through.
std::string SwitchingProtocols(const UpgradeRequest& request);

}  // namespace ww::realtime
