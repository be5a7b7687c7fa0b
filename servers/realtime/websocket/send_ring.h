// One loop's writes of a pass through io_uring: each connection's write is queued as a sendmsg,
// and one system call submits them all. The sends never wait in the kernel (a full socket answers
// EAGAIN, and the connection waits for writability itself), so nearly all complete during the
// submission and are reaped right after it; any the kernel finishes later are told through an
// eventfd the loop waits on while such sends are out.
#pragma once

#include <liburing.h>
#include <sys/socket.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <memory>
#include <string>
#include <vector>

namespace ww::realtime {

class Session;
class WriteBatch;

class SendRing {
 public:
  // Nullptr, with the reason in `error`, when the kernel offers no io_uring here.
  static std::unique_ptr<SendRing> Open(boost::asio::io_context& context, std::string& error);
  ~SendRing();
  SendRing(const SendRing&) = delete;
  SendRing& operator=(const SendRing&) = delete;

  // Queues a sendmsg of what is left of `batch` on `socket`; the session hears the result through
  // Session::Sent. False when the ring holds no more, and the session writes itself.
  bool Send(std::shared_ptr<Session> session, int socket, const WriteBatch& batch);
  // Submits what was queued in one system call and tells each session its result; sends queued
  // meanwhile (the rest of a partial write) go in a next round.
  void Submit();

 private:
  static constexpr unsigned kEntries = 1024;
  static constexpr std::size_t kPiecesPerSend = 16;
  // What the kernel reads while a send is out.
  struct Slot {
    std::shared_ptr<Session> session;
    msghdr message{};
    iovec pieces[kPiecesPerSend];
  };
  struct Result {
    std::shared_ptr<Session> session;
    int result;
  };

  explicit SendRing(boost::asio::io_context& context) : completions_(context) {}
  void SubmitQueued();
  // Takes what has completed off the ring, freeing its slots; the sessions hear it in Deliver.
  void Harvest();
  void Deliver();
  void WatchLateCompletions();

  io_uring ring_{};
  bool open_ = false;
  boost::asio::posix::stream_descriptor completions_;
  std::vector<Slot> slots_;
  std::vector<unsigned> free_;
  std::vector<Result> results_;
  std::vector<Result> delivering_;
  unsigned queued_ = 0;
  bool watching_ = false;
};

}  // namespace ww::realtime
