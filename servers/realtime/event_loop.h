// One event loop thread of the service. The protocol (lobbies and rooms) runs on the first loop;
// connections are spread over all of them. A loop writes each of its connections' queues once per
// pass, and takes the work the protocol loop hands its connections in batches, one per pass of the
// protocol loop, so that a fan-out costs one wake-up per loop rather than one per recipient.
#pragma once

#include <array>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "servers/realtime/peer.h"
#include "servers/realtime/websocket/send_ring.h"

namespace ww::realtime {

class Session;

// Work for a connection on another loop: a payload to queue, or a step to run there (a close, or
// letting the connection go once the protocol loop is done with it).
struct Handover {
  Session* session = nullptr;
  Payload payload;
  std::function<void()> step;  // run instead of queuing when set
};

class EventLoop {
 public:
  // `protocol` is the protocol loop's context, where handed work is collected. With `sendRing`
  // the writes of a pass go through io_uring where the kernel offers it.
  EventLoop(boost::asio::io_context& protocol, bool sendRing);
  // The protocol loop itself.
  explicit EventLoop(bool sendRing);
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  boost::asio::io_context& context() { return context_; }
  boost::asio::io_context& protocol() { return protocol_; }
  bool runsProtocol() const { return &protocol_ == &context_; }

  void Run();
  void Join();
  // From the protocol loop: the loop may end once it has nothing left to do.
  void Release();

  // On this loop: the session writes what it has queued once the handlers of this pass have run.
  void WriteAfterPass(std::shared_ptr<Session> session);

  // On the protocol loop: queued in order, and handed over once the protocol loop's pass ends.
  void Hand(Handover work);

  // On this loop: where its connections read into. They read one at a time and are done with what
  // they read before they return, so an idle connection holds no read buffer of its own.
  std::span<char> readBuffer() { return readBuffer_; }
  // On this loop: where its connections' writes of a pass are batched, or nullptr when io_uring is
  // not available (see ringError) and each connection writes with its own sendmsg.
  SendRing* ring() { return ring_.get(); }
  const std::string& ringError() const { return ringError_; }

 private:
  void WriteAll();
  void Ship();
  void Drain();

  boost::asio::io_context context_{1};
  boost::asio::io_context& protocol_;
  std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> guard_;
  std::thread thread_;
  // This loop's own.
  std::vector<std::shared_ptr<Session>> unwritten_;
  std::vector<std::shared_ptr<Session>> writing_;
  std::vector<Handover> draining_;
  std::array<char, 16 * 1024> readBuffer_;
  std::string ringError_;
  std::unique_ptr<SendRing> ring_;
  // The protocol loop's own.
  std::vector<Handover> collected_;
  bool shipPosted_ = false;
  // Shared between the two.
  std::mutex mutex_;
  std::vector<Handover> mailbox_;
  bool drainPosted_ = false;
};

}  // namespace ww::realtime
