// A room of the load driver on the service's real wire.
#include "load_room.h"

#include "platform/services/realtime/wire.h"

namespace ww::bench {

namespace wire = services::wire;

namespace {

constexpr int kMasterTag = 0;
constexpr int kViewId = services::kViewIdsPerActor + 1;  // the master, actor 1, owns it

std::string Greeting() {
  std::string frame;
  wire::Encode(wire::Hello{wire::kProtocolVersion, "wordward-load", "1"}, frame);
  return frame;
}

std::int32_t MicrosSince(LoadClock::time_point origin, LoadClock::time_point when) {
  return static_cast<std::int32_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(when - origin).count());
}

}  // namespace

LoadRoom::LoadRoom(boost::asio::io_context& loop, const LoadTarget& target, std::string name, int players,
                   const LoadWindow& window, LoadTally& tally, std::function<void()> ready)
    : loop_(loop),
      target_(target),
      name_(std::move(name)),
      window_(window),
      tally_(tally),
      ready_(std::move(ready)),
      members_(static_cast<std::size_t>(players)),
      timer_(loop) {}

void LoadRoom::Start() {
  members_[kMasterTag].connection =
      std::make_shared<LoadConnection>(loop_, target_, AsListener(), kMasterTag);
  members_[kMasterTag].connection->Start();
}

void LoadRoom::Opened(int tag) {
  std::string frame = Greeting();
  if (tag == kMasterTag) {
    services::RoomOptions options;
    options.settings.maxPlayers = static_cast<int>(members_.size());
    wire::Encode(wire::CreateRoom{name_, options, {}, {}}, frame);
  } else {
    wire::Encode(wire::JoinRoom{name_, {}, {}, {}, {}}, frame);
  }
  members_[static_cast<std::size_t>(tag)].connection->Send(std::move(frame));
}

void LoadRoom::Received(int tag, std::string_view frame) {
  auto decoded = wire::DecodeServerFrame(frame);
  if (!decoded.ok()) return Problem(name_ + ": malformed frame from the server: " + decoded.error);
  Member& member = members_[static_cast<std::size_t>(tag)];
  for (auto& message : decoded.messages) {
    if (const auto* call = std::get_if<wire::CallDelivered>(&message)) {
      const auto* sequence = call->args.size() == 2 ? std::get_if<std::int32_t>(&call->args[0]) : nullptr;
      const auto* sent = sequence ? std::get_if<std::int32_t>(&call->args[1]) : nullptr;
      if (!sent) return Problem(name_ + ": a call arrived without its sequence number and send time");
      Delivered(member, *sequence, *sent);
    } else if (std::holds_alternative<wire::RoomJoined>(message)) {
      Joined(tag);
    } else if (const auto* failed = std::get_if<wire::JoinFailed>(&message)) {
      return Problem(name_ + ": join failed: " + failed->message);
    } else if (const auto* error = std::get_if<wire::Error>(&message)) {
      return Problem(name_ + ": error from the server: " + error->message);
    }
  }
}

void LoadRoom::Failed(int tag, const std::string& why) {
  Problem(name_ + " player " + std::to_string(tag) + ": " + why);
}

void LoadRoom::Joined(int tag) {
  if (tag == kMasterTag) {
    for (std::size_t i = 1; i < members_.size(); ++i) {
      members_[i].connection =
          std::make_shared<LoadConnection>(loop_, target_, AsListener(), static_cast<int>(i));
      members_[i].connection->Start();
    }
  }
  if (++joined_ == static_cast<int>(members_.size())) ready_();
}

void LoadRoom::Delivered(Member& member, std::int32_t sequence, std::int32_t sentMicros) {
  if (sequence != member.next) ++member.disorder;
  member.next = sequence + 1;
  tally_.received.fetch_add(1, std::memory_order_relaxed);
  const auto now = LoadClock::now();
  if (now < window_.measureFrom || now >= window_.measureTo) return;
  ++tally_.measured;
  const auto latency = MicrosSince(window_.origin, now) - sentMicros;
  tally_.latency.Record(static_cast<std::uint64_t>(std::max(latency, 0)));
}

void LoadRoom::BeginCalls(LoadClock::time_point first) {
  nextCall_ = first;
  timer_.expires_at(nextCall_);
  timer_.async_wait([this](const boost::system::error_code& error) {
    if (!error) Tick();
  });
}

// Calls keep to the schedule: a late tick does not shift the ones after it.
void LoadRoom::Tick() {
  const auto now = LoadClock::now();
  if (now >= window_.measureTo) return;
  std::string frame;
  wire::Encode(
      wire::SendCall{kViewId, "m", services::CallTarget::kAll, {sent_, MicrosSince(window_.origin, now)}},
      frame);
  ++sent_;
  tally_.expected.fetch_add(members_.size() - 1, std::memory_order_relaxed);
  members_[kMasterTag].connection->Send(std::move(frame));
  BeginCalls(nextCall_ + window_.period);
}

std::string LoadRoom::Check() const {
  for (std::size_t i = 1; i < members_.size(); ++i) {
    const Member& member = members_[i];
    if (member.disorder != 0)
      return name_ + " player " + std::to_string(i) + ": " + std::to_string(member.disorder) +
             " calls out of order";
    if (member.next != sent_)
      return name_ + " player " + std::to_string(i) + ": got calls up to " + std::to_string(member.next) +
             " of " + std::to_string(sent_);
  }
  return {};
}

void LoadRoom::Problem(const std::string& what) {
  if (tally_.failures.fetch_add(1) == 0) tally_.firstProblem = what;
}

}  // namespace ww::bench
