// Submitting a pass's sends together and reaping what they did.
#include "servers/realtime/websocket/send_ring.h"

#include <sys/eventfd.h>

#include <cerrno>
#include <cstring>

#include "servers/realtime/session.h"
#include "servers/realtime/websocket/frame_writer.h"

namespace ww::realtime {

std::unique_ptr<SendRing> SendRing::Open(boost::asio::io_context& context, std::string& error) {
  std::unique_ptr<SendRing> ring(new SendRing(context));
  const int result = io_uring_queue_init(kEntries, &ring->ring_, 0);
  if (result < 0) {
    error = std::strerror(-result);
    return nullptr;
  }
  ring->open_ = true;
  const int completions = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (completions < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  ring->completions_.assign(completions);
  // Only what completes after its submission rings the eventfd; the rest is reaped at once.
  const int registered = io_uring_register_eventfd_async(&ring->ring_, completions);
  if (registered < 0) {
    error = std::strerror(-registered);
    return nullptr;
  }
  ring->slots_.resize(kEntries);
  for (unsigned i = kEntries; i > 0; --i) ring->free_.push_back(i - 1);
  return ring;
}

SendRing::~SendRing() {
  if (open_) io_uring_queue_exit(&ring_);
}

// The socket is named by its descriptor until the submission; nothing runs between the two that
// could close it, since only the connection's own handlers do, and those run on this loop.
bool SendRing::Send(std::shared_ptr<Session> session, int socket, const WriteBatch& batch) {
  // Out of slots: what completes frees some, and its sessions hear of it in Submit.
  if (free_.empty()) {
    SubmitQueued();
    Harvest();
    if (free_.empty()) return false;
  }
  io_uring_sqe* entry = io_uring_get_sqe(&ring_);
  if (entry == nullptr) return false;
  const unsigned index = free_.back();
  free_.pop_back();
  Slot& slot = slots_[index];
  slot.session = std::move(session);
  slot.message.msg_iov = slot.pieces;
  slot.message.msg_iovlen = batch.Gather(slot.pieces);
  io_uring_prep_sendmsg(entry, socket, &slot.message, MSG_NOSIGNAL | MSG_DONTWAIT);
  io_uring_sqe_set_data64(entry, index);
  ++queued_;
  return true;
}

void SendRing::Submit() {
  while (queued_ > 0 || !results_.empty()) {
    SubmitQueued();
    Harvest();
    Deliver();
  }
  if (free_.size() < slots_.size()) WatchLateCompletions();
}

void SendRing::SubmitQueued() {
  if (queued_ == 0) return;
  queued_ = 0;
  int submitted = 0;
  do submitted = io_uring_submit(&ring_);
  while (submitted == -EINTR);
}

void SendRing::Harvest() {
  io_uring_cqe* completion = nullptr;
  unsigned head = 0;
  unsigned seen = 0;
  io_uring_for_each_cqe(&ring_, head, completion) {
    const auto index = static_cast<unsigned>(io_uring_cqe_get_data64(completion));
    results_.push_back({std::move(slots_[index].session), completion->res});
    free_.push_back(index);
    ++seen;
  }
  io_uring_cq_advance(&ring_, seen);
}

// A session told its result may queue its next send at once; that goes in the next round.
void SendRing::Deliver() {
  delivering_.swap(results_);
  for (Result& done : delivering_) done.session->Sent(done.result);
  delivering_.clear();
}

void SendRing::WatchLateCompletions() {
  if (std::exchange(watching_, true)) return;
  completions_.async_wait(boost::asio::posix::stream_descriptor::wait_read,
                          [this](const boost::system::error_code& error) {
                            watching_ = false;
                            if (error) return;
                            eventfd_t count = 0;
                            eventfd_read(completions_.native_handle(), &count);
                            Harvest();
                            Submit();
                          });
}

}  // namespace ww::realtime
