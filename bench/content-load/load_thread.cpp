// The closed and the paced loop of one load-driver thread.
#include "load_thread.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

namespace ww::bench {
namespace {

// Without a timeout, how long a paced run waits for the replies still due when sending stops.
constexpr std::chrono::seconds kLastRepliesWait{5};

Clock::duration Seconds(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

LoadThread::LoadThread(const LoadPlan& plan, int connections, Window window, Clock::duration interval,
                       Clock::duration offset)
    : plan_(plan),
      window_(window),
      interval_(interval),
      offset_(offset),
      timeout_(Seconds(plan.timeoutSeconds)),
      epoll_(epoll_create1(EPOLL_CLOEXEC)),
      connections_(static_cast<std::size_t>(connections)) {}

LoadThread::~LoadThread() {
  for (LoadConnection& connection : connections_) connection.Close();
  close(epoll_);
}

void LoadThread::Run() {
  for (LoadConnection& connection : connections_) {
    if (!connection.Open(plan_.host, plan_.port, epoll_)) ++tally_.errors;
  }
  if (paced()) {
    RunPaced();
  } else {
    RunClosed();
  }
}

void LoadThread::RunClosed() {
  for (LoadConnection& connection : connections_) {
    if (connection.open() && !connection.Send(plan_.request)) ++tally_.errors;
  }
  while (Clock::now() < window_.end) Poll(window_.end);
}

void LoadThread::RunPaced() {
  Clock::time_point next = Clock::now() + offset_;
  std::size_t turn = 0;
  while (next < window_.end) {
    Poll(next);
    for (const Clock::time_point now = Clock::now(); next <= now && next < window_.end; next += interval_) {
      SendTurn(connections_[turn++ % connections_.size()]);
    }
  }
  WaitForLastReplies();
}

// A connection the server closed is opened again on its turn.
void LoadThread::SendTurn(LoadConnection& connection) {
  if (!connection.open() && !Reopen(connection)) {
    ++tally_.errors;
  } else if (!connection.Send(plan_.request)) {
    tally_.errors += connection.pending();
    connection.Close();
  }
}

// Requests still unanswered when the wait is over count as timed out.
void LoadThread::WaitForLastReplies() {
  const Clock::time_point until =
      window_.end + (timeout_ > Clock::duration::zero() ? timeout_ : kLastRepliesWait);
  auto pending = [this] {
    std::size_t count = 0;
    for (const LoadConnection& connection : connections_) count += connection.pending();
    return count;
  };
  while (pending() > 0 && Clock::now() < until) Poll(until);
  tally_.timeouts += pending();
}

void LoadThread::Poll(Clock::time_point until) {
  const auto wait = std::max(Clock::duration::zero(), until - Clock::now());
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
  const timespec timeout{static_cast<time_t>(nanoseconds / 1000000000),
                         static_cast<long>(nanoseconds % 1000000000)};
  epoll_event events[64];
  const int ready = epoll_pwait2(epoll_, events, 64, &timeout, nullptr);
  for (int i = 0; i < ready; ++i) OnReadable(*static_cast<LoadConnection*>(events[i].data.ptr));
}

// A closed loop sends the next request for each reply. When the server closes the connection (its
// keep-alive limit), a closed loop opens a new one and sends the request again; a paced loop
// counts the requests it dropped and opens one on the connection's next turn.
void LoadThread::OnReadable(LoadConnection& connection) {
  const bool alive = connection.Read();
  Reply reply;
  bool answered = false;
  while (connection.TakeReply(reply)) {
    Record(reply);
    answered = true;
  }
  if (!alive) {
    if (connection.partial()) ++tally_.errors;  // cut off in the middle of a reply
    if (paced()) {
      tally_.errors += connection.pending();
      connection.Close();
    } else if (!Reopen(connection) || !connection.Send(plan_.request)) {
      ++tally_.errors;
    }
  } else if (!paced() && answered && !connection.Send(plan_.request) &&
             (!Reopen(connection) || !connection.Send(plan_.request))) {
    ++tally_.errors;
  }
}

// Every reply counts for errors and timeouts; the latencies are those of the measured window: sent
// after its start and, in a closed loop, answered before its end.
void LoadThread::Record(const Reply& reply) {
  const Clock::time_point now = Clock::now();
  ++tally_.total;
  if (reply.status != 200) ++tally_.errors;
  if (timeout_ > Clock::duration::zero() && now - reply.sentAt > timeout_) ++tally_.timeouts;
  if (reply.sentAt < window_.start || (!paced() && now > window_.end)) return;
  ++tally_.measured;
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - reply.sentAt).count();
  tally_.latencies.push_back(static_cast<std::uint32_t>(micros));
}

bool LoadThread::Reopen(LoadConnection& connection) {
  ++tally_.reconnects;
  return connection.Open(plan_.host, plan_.port, epoll_);
}

}  // namespace ww::bench
