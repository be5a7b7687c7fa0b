// The load driver's WebSocket client.
#include "load_connection.h"

#include <boost/beast/websocket.hpp>

namespace ww::bench {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;

// The target and the listener are kept by reference and must outlive the connection.
LoadConnection::LoadConnection(boost::asio::io_context& loop, const LoadTarget& target, Listener& listener,
                               int tag)
    : target_(target), listener_(listener), tag_(tag), ws_(loop) {}

// The object must already be owned by a shared_ptr. Each pending operation holds self, so the
// connection lives until its last handler has run.
void LoadConnection::Start() {
  beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(30));
  beast::get_lowest_layer(ws_).async_connect(
      target_.endpoint, [self = shared_from_this()](const ErrorCode& error) { self->OnConnected(error); });
}

void LoadConnection::OnConnected(const ErrorCode& error) {
  if (error) return Fail("connect", error);
  ErrorCode ignored;
  beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
  // The 30 s limit was for connecting only. The WebSocket stream has its own timeouts, set next,
  // and the two timers must not run together.
  beast::get_lowest_layer(ws_).expires_never();
  ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
  ws_.binary(true);
  ws_.async_handshake(target_.host, target_.target,
                      [self = shared_from_this()](const ErrorCode& e) { self->OnUpgraded(e); });
}

void LoadConnection::OnUpgraded(const ErrorCode& error) {
  if (error) return Fail("upgrade", error);
  // Set before the callback so that a Send from within Opened can write at once. The Write below
  // starts on frames queued before the upgrade, and does nothing if a write is already running.
  open_ = true;
  listener_.Opened(tag_);
  Read();
  Write();
}

void LoadConnection::Read() {
  ws_.async_read(buffer_, [self = shared_from_this()](const ErrorCode& error, std::size_t) {
    if (error) return self->Fail("read", error);
    const auto data = self->buffer_.cdata();
    self->listener_.Received(self->tag_,
                             std::string_view(static_cast<const char*>(data.data()), data.size()));
    // The view given to Received points into this buffer, so the listener must copy what it wants
    // to keep.
    self->buffer_.consume(self->buffer_.size());
    self->Read();
  });
}

void LoadConnection::Send(std::string frame) {
  if (failed_) return;
  queue_.push_back(std::move(frame));
  Write();
}

// Beast allows one outstanding write per stream, hence writing_. The frame stays at the front of
// the queue until its handler runs; appending to a deque does not move it, so Send may be called
// meanwhile.
void LoadConnection::Write() {
  if (!open_ || writing_ || queue_.empty()) return;
  writing_ = true;
  ws_.async_write(boost::asio::buffer(queue_.front()),
                  [self = shared_from_this()](const ErrorCode& error, std::size_t) {
                    self->writing_ = false;
                    self->queue_.pop_front();
                    if (error) return self->Fail("write", error);
                    self->Write();
                  });
}

void LoadConnection::Fail(const char* step, const ErrorCode& error) {
  // A broken connection can fail both the pending read and the pending write; only the first is
  // reported.
  if (std::exchange(failed_, true)) return;
  open_ = false;
  listener_.Failed(tag_, std::string(step) + ": " + error.message());
}

}  // namespace ww::bench
