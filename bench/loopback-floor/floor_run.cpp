/*
 * Measures the CPU time that small TCP sends over loopback cost the sending core. RunFloor
 * connects the socket pairs, starts reader threads on their own cores, then pins itself and sends
 * rounds at a fixed rate, by plain send or through io_uring. The busy ticks of the sender's core,
 * read before and after the rounds, are divided by the number of sends. Readers and sender share
 * an atomic byte count and a stop flag: the sender waits for the count to catch up, sets the flag
 * and joins the threads before the sockets are closed.
 */
#include "floor_run.h"

#include <arpa/inet.h>
#include <liburing.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace ww::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The affinity applies to the calling thread only, so each reader and the sender call this for
// themselves.
void PinTo(int core) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core, &set);
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

// Busy clock ticks of one core from /proc/stat: user, nice, system, irq and softirq. The kernel
// may account softirq work apart from the task that raised it, so a thread's own CPU time would
// miss the receiving half of a loopback send.
long BusyTicks(int core) {
  std::ifstream stat("/proc/stat");
  // The trailing space keeps "cpu1 " from matching the line of cpu10, and the core number keeps
  // out the "cpu" line that sums all cores.
  const std::string prefix = "cpu" + std::to_string(core) + " ";
  for (std::string line; std::getline(stat, line);) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::istringstream fields(line.substr(prefix.size()));
    // The values are counted from boot, so only the difference of two calls is of use. idle and
    // iowait are read just to reach the fields behind them and stay out of the sum.
    long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0;
    fields >> user >> nice >> system >> idle >> iowait >> irq >> softirq;
    return user + nice + system + irq + softirq;
  }
  return 0;
}

// Owns both ends of every connection, including those made before Connect failed half way. Pass it
// by reference: a copy would close the same descriptors a second time.
struct SocketPairs {
  std::vector<int> senders;
  std::vector<int> readers;
  ~SocketPairs() {
    for (int fd : senders) close(fd);
    for (int fd : readers) close(fd);
  }
};

// Connected loopback pairs; the sending ends have Nagle off, as a realtime server's do.
bool Connect(int count, SocketPairs& pairs, std::string& error) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is left at 0, so the kernel picks a free one; getsockname writes it back into
  // address, which the connects below then use.
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1024) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    error = std::string("cannot listen on loopback: ") + std::strerror(errno);
    close(listener);
    return false;
  }
  // One thread can do both ends because the kernel completes a connect against the listen queue
  // before accept is called. Accepting after each connect keeps that queue short, however many
  // pairs are asked for.
  for (int i = 0; i < count && error.empty(); ++i) {
    const int reader = socket(AF_INET, SOCK_STREAM, 0);
    if (reader < 0 || connect(reader, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      error = std::string("connection ") + std::to_string(i) + ": " + std::strerror(errno);
      // This descriptor is not yet in pairs, so its destructor would miss it.
      if (reader >= 0) close(reader);
      break;
    }
    pairs.readers.push_back(reader);
    const int sender = accept(listener, nullptr, nullptr);
    if (sender < 0) {
      error = std::string("accept: ") + std::strerror(errno);
      break;
    }
    const int on = 1;
    setsockopt(sender, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    pairs.senders.push_back(sender);
  }
  close(listener);
  return error.empty();
}

// Reads every socket of its share until told to stop, sleeping in epoll as a client would.
void Read(const std::vector<int>& sockets, int share, int shares, int core, const std::atomic<bool>& stop,
          std::atomic<long>& bytes) {
  PinTo(core);
  const int poll = epoll_create1(0);
  // Shares are interleaved: with 8 shares, share 3 takes sockets 3, 11, 19 and so on, which
  // spreads the load evenly without any coordination between threads.
  for (std::size_t i = share; i < sockets.size(); i += shares) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = sockets[i];
    epoll_ctl(poll, EPOLL_CTL_ADD, sockets[i], &event);
  }
  std::array<epoll_event, 256> ready{};
  std::array<char, 4096> buffer{};
  while (!stop.load()) {
    // The 50 ms timeout lets the thread notice the stop flag when no data arrives.
    const int count = epoll_wait(poll, ready.data(), static_cast<int>(ready.size()), 50);
    for (int i = 0; i < count; ++i) {
      // One read per event is enough, as epoll is level-triggered here: a socket with more than
      // 4096 bytes waiting is reported again by the next epoll_wait.
      const ssize_t got = read(ready[i].data.fd, buffer.data(), buffer.size());
      if (got > 0) bytes += got;
    }
  }
  close(poll);
}

// One round: the message to every socket, as one send each.
long SendRound(const std::vector<int>& sockets, const std::string& message) {
  // A full socket buffer makes the send fail at once instead of holding up the round, and a closed
  // peer gives an error instead of SIGPIPE. Only messages the kernel took whole are counted.
  long sent = 0;
  for (int fd : sockets)
    if (send(fd, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL) ==
        static_cast<ssize_t>(message.size()))
      ++sent;
  return sent;
}

// One round through io_uring: a batch of sends per submission, so one system call carries many.
class UringSender {
 public:
  // Both the ring size and the largest chunk, so a chunk cannot ask for more submission entries
  // than the ring has. 9375 sockets take ten submissions: nine of 1024 and one of 159.
  static constexpr unsigned kBatch = 1024;
  UringSender() { ready_ = io_uring_queue_init(kBatch, &ring_, 0) == 0; }
  ~UringSender() {
    if (ready_) io_uring_queue_exit(&ring_);
  }
  // A copy would tear down the same ring twice.
  UringSender(const UringSender&) = delete;
  UringSender& operator=(const UringSender&) = delete;
  bool ready() const { return ready_; }

  long SendRound(const std::vector<int>& sockets, const std::string& message) {
    long sent = 0;
    for (std::size_t first = 0; first < sockets.size(); first += kBatch) {
      const std::size_t count = std::min<std::size_t>(kBatch, sockets.size() - first);
      for (std::size_t i = 0; i < count; ++i)
        io_uring_prep_send(io_uring_get_sqe(&ring_), sockets[first + i], message.data(), message.size(),
                           MSG_DONTWAIT | MSG_NOSIGNAL);
      // Waiting for all completions of the chunk leaves the ring free for the next one and means
      // the kernel is done with the message buffer when the round returns.
      io_uring_submit_and_wait(&ring_, static_cast<unsigned>(count));
      sent += Reap();
    }
    return sent;
  }

 private:
  long Reap() {
    long sent = 0;
    unsigned head = 0;
    unsigned seen = 0;
    io_uring_cqe* completion = nullptr;
    io_uring_for_each_cqe(&ring_, head, completion) {
      if (completion->res > 0) ++sent;
      ++seen;
    }
    // The loop macro only looks at completions; this call hands their slots back to the kernel.
    // Without it the next Reap would count them again.
    io_uring_cq_advance(&ring_, seen);
    return sent;
  }
  io_uring ring_{};
  bool ready_ = false;
};

}  // namespace

FloorResult RunFloor(const FloorPlan& plan) {
  FloorResult result;
  SocketPairs pairs;
  if (!Connect(plan.sockets, pairs, result.error)) return result;
  UringSender uring;
  // The ring is set up for either path, but its failure matters only when the plan sends through
  // it.
  if (plan.path == SendPath::kUring && !uring.ready()) {
    result.error = "io_uring is not available here";
    return result;
  }
  std::atomic<bool> stop{false};
  std::atomic<long> received{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < plan.readers; ++r)
    readers.emplace_back(Read, std::cref(pairs.readers), r, plan.readers, plan.firstReaderCore + r,
                         std::cref(stop), std::ref(received));

  PinTo(plan.senderCore);
  const std::string message(plan.messageBytes, 'x');
  const auto period =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / plan.sendsPerSocket));
  const long ticksBefore = BusyTicks(plan.senderCore);
  const auto start = Clock::now();
  const auto end =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(plan.seconds));
  long sent = 0;
  // Rounds lie on a fixed grid from start, about 16.7 ms apart at 60 a second. After a slow round
  // sleep_until returns at once for times already past, so the sender catches up instead of
  // lowering the rate.
  for (auto round = start; Clock::now() < end; round += period) {
    sent += plan.path == SendPath::kUring ? uring.SendRound(pairs.senders, message)
                                          : SendRound(pairs.senders, message);
    std::this_thread::sleep_until(round + period);
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  // Ticks become seconds through the clock rate: at 100 ticks a second, 250 ticks are 2.5 s. Over
  // 5 s of wall time that is a share of 0.5, and for a million sends 2.5 µs each. Other work on
  // the core is included.
  const double busy = static_cast<double>(BusyTicks(plan.senderCore) - ticksBefore) / sysconf(_SC_CLK_TCK);

  // Let the readers drain what is still in flight before counting.
  const auto drainEnd = Clock::now() + std::chrono::seconds(2);
  // The wait is bounded, so lost bytes end in everyByteArrived being false rather than in a hang.
  while (received.load() < sent * plan.messageBytes && Clock::now() < drainEnd)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  stop = true;
  // The threads hold references to stop, received and pairs, so they must have ended before this
  // function returns.
  for (auto& reader : readers) reader.join();

  result.sendsPerSecond = static_cast<double>(sent) / wall;
  result.senderCoreBusy = busy / wall;
  result.microsecondsPerSend = sent > 0 ? busy * 1e6 / static_cast<double>(sent) : 0;
  result.everyByteArrived = received.load() == sent * plan.messageBytes;
  return result;
}

}  // namespace ww::bench
