// One Redis connection against a stand-in server on loopback that the test drives: replies reach
// their commands in order however they are split, a server that goes quiet or away counts as lost
// (waiting commands get no reply rather than wait for ever) and is tried again, and failed
// attempts are logged once until one succeeds.
#include "servers/realtime/directory/redis_connection.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ww::realtime {
namespace {

using boost::asio::ip::tcp;
using namespace std::chrono_literals;

// Both ends of the connection run on one io_context in the test's own thread, so handlers run only
// inside RunUntil. io_ is declared first and so destroyed last, after the acceptor and sockets
// that use it.
class RedisConnectionTest : public ::testing::Test {
 protected:
  RedisConnectionTest() : acceptor_(io_, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)) {}

  // The 200 ms is the wait for a reply, which the log line of a lost connection repeats. The log
  // callback holds this fixture, so the connection must not outlive it; the tests keep it in a
  // local.
  std::unique_ptr<RedisConnection> Connection(int port) {
    return std::make_unique<RedisConnection>(io_, "127.0.0.1", std::to_string(port), "directory",
                                             RedisConnection::Timing{10ms, 200ms},
                                             [this](std::string_view line) { log_.emplace_back(line); });
  }
  int port() const { return acceptor_.local_endpoint().port(); }

  // The stand-in server's side of the next connection; those before stay open.
  void Accept() {
    // The pending accept keeps a reference to the socket. Holding it by unique_ptr leaves it in
    // place when the vector grows.
    servers_.push_back(std::make_unique<tcp::socket>(io_));
    acceptor_.async_accept(*servers_.back(), [this](const boost::system::error_code& error) {
      if (!error) ++accepted_;
    });
  }
  // This stays the first accepted socket even after a reconnect, so Answer and Received keep
  // speaking on the first connection until servers_ is cleared.
  tcp::socket& server() { return *servers_.front(); }
  void Answer(const std::string& bytes) { boost::asio::write(server(), boost::asio::buffer(bytes)); }
  // What the connection sent, once that many bytes have come, while the loop runs.
  std::string Received(std::size_t bytes) {
    std::string received(bytes, '\0');
    bool done = false;
    // An error sets done as well, so when the connection ends early the missing bytes stay NUL and
    // the caller's comparison fails.
    boost::asio::async_read(server(), boost::asio::buffer(received),
                            [&](const boost::system::error_code&, std::size_t) { done = true; });
    EXPECT_TRUE(RunUntil([&] { return done; }));
    return received;
  }

  // The condition is checked before anything runs, so one that already holds returns true without
  // handling an event. Otherwise handlers run one at a time, with a fresh check after each, for
  // about 5 s at most.
  bool RunUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // An io_context that runs out of work is stopped, and would then return at once from each
      // later run until it is restarted.
      io_.restart();
      io_.run_one_for(10ms);
    }
    return true;
  }
  // Counts the lines instead of looking for one, so that a test can tell a message said once from
  // one repeated at each attempt.
  std::size_t Logged(const std::string& part) const {
    return static_cast<std::size_t>(std::count_if(log_.begin(), log_.end(), [&](const std::string& line) {
      return line.find(part) != std::string::npos;
    }));
  }

  boost::asio::io_context io_;
  tcp::acceptor acceptor_;
  std::vector<std::unique_ptr<tcp::socket>> servers_;
  int accepted_ = 0;
  std::vector<std::string> log_;
};

TEST_F(RedisConnectionTest, RepliesReachTheirCommandsInOrderHoweverTheyAreSplit) {
  Accept();
  auto connection = Connection(port());
  int connects = 0;
  connection->OnConnected([&] { ++connects; });
  connection->Start();
  std::vector<std::string> answers;
  auto record = [&](const RedisReply* reply) { answers.push_back(reply ? reply->text : "none"); };
  connection->Command({"GET", "a"}, record);  // sent once the connection is made
  // Both sides are awaited because the system can complete the handshake before the accept handler
  // has run.
  ASSERT_TRUE(RunUntil([&] { return connection->connected() && accepted_ == 1; }));
  connection->Command({"GET", "b"}, record);
  connection->Command({"PING"}, record);

  // The command given before the connection was made must come first, ahead of the two given after
  // it.
  const std::string expected =
      EncodeRedisCommand({"GET", "a"}) + EncodeRedisCommand({"GET", "b"}) + EncodeRedisCommand({"PING"});
  EXPECT_EQ(Received(expected.size()), expected);
  // The first piece holds the whole reply "1" and breaks off inside the length line of the second.
  // The next piece completes "2" and starts the status, so just two callbacks may run before "NG"
  // arrives.
  Answer("$1\r\n1\r\n$1");
  Answer("\r\n2\r\n+PO");
  ASSERT_TRUE(RunUntil([&] { return answers.size() == 2; }));
  Answer("NG\r\n");
  ASSERT_TRUE(RunUntil([&] { return answers.size() == 3; }));
  EXPECT_EQ(answers, (std::vector<std::string>{"1", "2", "PONG"}));
  EXPECT_EQ(connects, 1);
  EXPECT_EQ(Logged("redis directory 127.0.0.1:" + std::to_string(port()) + " connected"), 1u);
  connection->Stop();
}

TEST_F(RedisConnectionTest, AServerThatGoesQuietOrAwayIsLeftAndTriedAgain) {
  const struct {
    const char* what;
    bool closes;
    std::string logged;
  } cases[] = {
      {"quiet", false, "lost: no reply in 200 ms; the rooms held here go on, retrying"},
      {"away", true, "lost: closed by the server; the rooms held here go on, retrying"},
  };
  for (const auto& c : cases) {
    log_.clear();
    accepted_ = 0;
    servers_.clear();
    Accept();
    auto connection = Connection(port());
    int connects = 0;
    connection->OnConnected([&] { ++connects; });
    connection->Start();
    ASSERT_TRUE(RunUntil([&] { return connection->connected() && accepted_ == 1; })) << c.what;
    bool answered = false;
    // reply starts out pointing at a real object, so finding nullptr later proves that the
    // callback was handed it.
    const RedisReply sentinel;
    const RedisReply* reply = &sentinel;
    connection->Command({"GET", "a"}, [&](const RedisReply* r) {
      answered = true;
      reply = r;
    });
    // Waiting for the command's bytes makes sure that it is already sent and unanswered when the
    // server falls silent or closes.
    Received(EncodeRedisCommand({"GET", "a"}).size());
    if (c.closes) server().close();
    // The first socket is kept in servers_, so in the quiet case it stays open and only the
    // silence can count as the loss.
    Accept();
    ASSERT_TRUE(RunUntil([&] { return answered; })) << c.what;
    EXPECT_EQ(reply, nullptr) << c.what << ": no reply rather than none for ever";
    EXPECT_EQ(Logged(c.logged), 1u) << c.what << ": " << ::testing::PrintToString(log_);
    // accepted_ was reset for this case, so 2 stands for the first connection and the one after
    // the loss. OnConnected must run for both.
    ASSERT_TRUE(RunUntil([&] { return accepted_ == 2 && connects == 2; })) << c.what << ": tried again";
    connection->Stop();
  }
}

TEST_F(RedisConnectionTest, WithoutAServerCommandsAreAnsweredAtOnceAndItIsTriedUntilOneComes) {
  // The endpoint is read before the close, because a closed acceptor has none to give, and the
  // same port is needed again below.
  const tcp::endpoint endpoint = acceptor_.local_endpoint();
  acceptor_.close();
  auto connection = Connection(endpoint.port());
  connection->Start();
  std::vector<bool> answers;
  auto record = [&](const RedisReply* reply) { answers.push_back(reply != nullptr); };
  connection->Command({"GET", "a"}, record);
  ASSERT_TRUE(RunUntil([&] { return answers.size() == 1; }));
  // The second command is given after the first was answered, so it meets a connection already
  // known to be down.
  connection->Command({"GET", "b"}, record);
  ASSERT_TRUE(RunUntil([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));

  acceptor_.open(endpoint.protocol());
  // The option has to be set between open and bind: it needs an open socket, and it has no effect
  // on a bind already made.
  acceptor_.set_option(tcp::acceptor::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen();
  Accept();
  ASSERT_TRUE(RunUntil([&] { return connection->connected(); }));
  EXPECT_EQ(Logged("unreachable: Connection refused; retrying"), 1u)
      << "said once for the attempts that failed: " << ::testing::PrintToString(log_);
  connection->Stop();
}

}  // namespace
}  // namespace ww::realtime
