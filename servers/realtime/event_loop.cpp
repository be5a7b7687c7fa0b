// Writing once per pass, and handing work from the protocol loop to the others.
#include "servers/realtime/event_loop.h"

#include <boost/asio/post.hpp>

#include "servers/realtime/session.h"

namespace ww::realtime {

// The guard keeps run() from returning while the loop is idle. ringError_ is declared before
// ring_, so it exists when Open receives it.
EventLoop::EventLoop(boost::asio::io_context& protocol, bool sendRing)
    : protocol_(protocol),
      guard_(std::make_unique<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>(
          context_.get_executor())),
      ring_(sendRing ? SendRing::Open(context_, ringError_) : nullptr) {}

// Passes its own context as the protocol's, which is what runsProtocol() recognises by address.
EventLoop::EventLoop(bool sendRing) : EventLoop(context_, sendRing) {}

EventLoop::~EventLoop() { Join(); }

void EventLoop::Run() {
  thread_ = std::thread([this] { context_.run(); });
}

// Waits until run() returns, which needs Release first. The check allows for a loop that was never
// run or is already joined.
void EventLoop::Join() {
  if (thread_.joinable()) thread_.join();
}

void EventLoop::Release() {
  if (runsProtocol()) {
    guard_.reset();
    return;
  }
  // Through the mailbox, so that the connections let go before it are written off first.
  Hand({nullptr, nullptr, [this] { guard_.reset(); }});
}

void EventLoop::WriteAfterPass(std::shared_ptr<Session> session) {
  unwritten_.push_back(std::move(session));
  // Only the first session of a pass posts, so three sessions cost one WriteAll.
  if (unwritten_.size() == 1) boost::asio::post(context_, [this] { WriteAll(); });
}

void EventLoop::WriteAll() {
  // A session added during the writes lands in the emptied unwritten_ and posts another pass,
  // leaving this iteration undisturbed.
  writing_.swap(unwritten_);
  for (const auto& session : writing_) session->WriteQueued();
  writing_.clear();
  if (ring_) ring_->Submit();
}

void EventLoop::Hand(Handover work) {
  collected_.push_back(std::move(work));
  if (std::exchange(shipPosted_, true)) return;
  boost::asio::post(protocol_, [this] { Ship(); });
}

void EventLoop::Ship() {
  shipPosted_ = false;
  bool post = false;
  {
    std::lock_guard lock(mutex_);
    if (mailbox_.empty()) {
      mailbox_.swap(collected_);
    } else {
      mailbox_.insert(mailbox_.end(), std::make_move_iterator(collected_.begin()),
                      std::make_move_iterator(collected_.end()));
    }
    // If a Drain is still pending, this batch joins it in order behind the earlier one, without a
    // second wake-up.
    post = !std::exchange(drainPosted_, true);
  }
  collected_.clear();
  if (post) boost::asio::post(context_, [this] { Drain(); });
}

void EventLoop::Drain() {
  {
    std::lock_guard lock(mutex_);
    // Reset under the same lock as the swap: a later Ship posts a new Drain, so no work is left
    // lying in the mailbox.
    drainPosted_ = false;
    draining_.swap(mailbox_);
  }
  for (Handover& work : draining_) {
    if (work.step) {
      work.step();
    } else {
      work.session->Queue(work.payload);
    }
  }
  draining_.clear();
}

}  // namespace ww::realtime
