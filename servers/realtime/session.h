// One client connection: the HTTP upgrade on /rooms, /chat or /voice, then the WebSocket connection on the
// raw socket: frames read as they arrive with their size and rate limits, pings, the closing handshake and
// the idle timeout, and a bounded send queue (pongs and pings counted with the messages) written as one
// coalesced frame per loop pass with one non-blocking sendmsg. It runs on its own loop; what it asks of the
// hub runs on the protocol loop, and the hub's sends and closes reach it through its loop's mailbox.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "servers/common/server_log.h"
#include "servers/realtime/endpoint.h"
#include "servers/realtime/event_loop.h"
#include "servers/realtime/peer.h"
#include "servers/realtime/rate_limiter.h"
#include "servers/realtime/settings.h"
#include "servers/realtime/websocket/frame_parser.h"
#include "servers/realtime/websocket/frame_writer.h"
#include "servers/realtime/websocket/upgrade.h"

namespace ww::realtime {

class Session;

// A socket of its loop's own executor type rather than the type-erased one of tcp::socket, which
// every handler of every write copied and destroyed.
using LoopSocket =
    boost::asio::basic_stream_socket<boost::asio::ip::tcp, boost::asio::io_context::executor_type>;

// Keeps the list of live sessions, so that a stop can close them all; told on the protocol loop
// when one has finished.
class SessionOwner {
 public:
  virtual ~SessionOwner() = default;
  virtual void Finished(Session& session) = 0;
};

struct SessionContext {
  const Endpoints& endpoints;
  EventLoop& home;  // the loop the connection runs on
  const ServerSettings& settings;
  const server::LogSink& log;
  SessionOwner& owner;
  ServiceCounters& counters;
};

class Session final : public Peer, public std::enable_shared_from_this<Session> {
 public:
  Session(LoopSocket socket, SessionContext context);
  ~Session() override;

  // On its own loop.
  void Start();
  void Queue(const Payload& payload);
  // Writes what is queued, unless a write is under way; once per pass of its loop.
  void WriteQueued();
  // What the loop's ring did with the send of the batch: bytes written, or minus an errno.
  void Sent(int result);

  // On the protocol loop.
  void Send(const Payload& payload) override;
  void Close(std::uint16_t code, CloseReason reason) override;
  // Ends the connection at once, without a closing handshake.
  void Abort();

 private:
  // kClosing: a close frame is queued or written, and the client's close awaited unless it came
  // (its pings are answered meanwhile); kDraining: both close frames and every pong owed are
  // through (or the socket is closed), the write side is shut and what still arrives is thrown
  // away until the client ends the stream.
  enum class State { kUpgrading, kOpen, kClosing, kDraining, kDone };
  enum class ReadResult { kMore, kDrained, kEnded };
  enum class WriteResult { kWritten, kBlocked, kFailed };
  using ErrorCode = boost::system::error_code;
  struct Upgrade;

  void OnRequest(const ErrorCode& error);
  void Refuse(UpgradeResponse response);
  void OnUpgraded(const ErrorCode& error);
  void WaitReadable();
  void OnReadable(const ErrorCode& error);
  ReadResult ReadSome();
  void Parse(std::span<char> bytes);
  bool ReadingFrames() const;
  void OnFrame(const FrameEvent& event);
  // The client closed or broke the protocol: its frames are read no more.
  void ClientDone(std::uint16_t code);
  void OnData(const FrameEvent& event);
  void EndOfMessage(bool text, std::string_view data);
  void Dispatch(std::string_view frame);
  // Errors and closes of its own take the protocol loop's way, so that they keep their place
  // among the replies to what came before them, on whichever loop the connection runs. The first
  // close decided is the one sent; nothing is passed on after it.
  void SendError(services::ErrorCode code, std::string message);
  void CloseAfterReplies(std::uint16_t code, CloseReason reason);
  bool Serving() const { return state_ == State::kOpen && !closeRequested_; }
  void CloseHere(std::uint16_t code, CloseReason reason);
  // Counts `bytes` more against the send queue's limit; past it the client is dropped.
  bool Admit(std::size_t bytes);
  void QueueControl(ControlOpcode opcode, std::string_view payload);
  void TearDownWhenThrough();
  void TearDown();
  void AbortHere();
  // Runs `step` on the connection's loop, after the payloads handed to it before.
  void ToHome(std::function<void()> step);
  // Runs `step(*this)` on the protocol loop: at once when the connection runs there, else posted.
  template <class Step>
  void ToProtocol(Step step);
  void ArmDeadline(std::chrono::steady_clock::duration after);
  void OnDeadline();
  void ScheduleFlush();
  void Flush();
  bool FillBatch();
  WriteResult WriteSome();
  void BatchWritten();
  void WaitWritable();
  void Finish();

  SessionContext context_;
  LoopSocket socket_;
  // Whichever deadline applies: the upgrade's, the idle timeout's ticks, the closing handshake's.
  boost::asio::steady_timer deadline_;
  std::uint64_t deadlineTurn_ = 0;    // tells the current deadline from one that expired unseen
  std::unique_ptr<Upgrade> upgrade_;  // needed only while the connection upgrades
  State state_ = State::kUpgrading;
  Endpoint* endpoint_ = nullptr;  // the one its path names, told of the connection while it is open
  bool endpointTold_ = false;
  RateLimiter limiter_;
  FrameParser parser_;
  std::string unparsed_;  // the start of a frame header or control frame, the rest still to come
  std::string message_;   // a message that came in pieces
  std::size_t messageBytes_ = 0;
  bool oversized_ = false;
  int idleTicks_ = 0;  // ticks of half the idle timeout with nothing read
  std::vector<Payload> queue_;
  std::size_t queuedBytes_ = 0;  // payloads and control frames, queued or in the batch under way
  std::string control_;          // pongs and pings for the next batch
  std::string closeFrame_;       // the close frame, for the batch after what was queued before it
  WriteBatch batch_;
  bool closeInBatch_ = false;
  bool waitingToWrite_ = false;
  bool inRing_ = false;
  bool flushPosted_ = false;
  bool closeWritten_ = false;
  bool closeReceived_ = false;  // the client's close came, or its frames are read no more
  bool closeRequested_ = false;
};

}  // namespace ww::realtime
