// A room of the load driver on the service's real wire.
#include "load_room.h"

#include <algorithm>

#include "platform/services/realtime/wire.h"

namespace ww::bench {

namespace wire = services::wire;

namespace {

constexpr std::size_t kMaster = 0;
constexpr int kViewId = services::kViewIdsPerActor + 1;  // the master, actor 1, owns it
// A voice packet starts with its sequence number and send time, 4 bytes each, most significant first.
constexpr std::size_t kStampBytes = 8;

std::string Greeting() {
  std::string frame;
  wire::Encode(wire::Hello{wire::kProtocolVersion, "wordward-load", "1"}, frame);
  return frame;
}

// 32 bits hold about 35 minutes of microseconds, so times must stay within that distance of the
// origin.
std::int32_t MicrosSince(LoadClock::time_point origin, LoadClock::time_point when) {
  return static_cast<std::int32_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(when - origin).count());
}

// Writes four bytes, which the packet must already have room for: 258 becomes 0, 0, 1, 2.
void PutStamp(std::string& packet, std::size_t at, std::int32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) packet[at++] = static_cast<char>(value >> shift);
}

std::int32_t GetStamp(std::string_view packet, std::size_t at) {
  std::uint32_t value = 0;
  // Without the cast to unsigned char, a byte of 128 or more could be sign-extended and overwrite
  // the bits gathered so far.
  for (std::size_t i = at; i < at + 4; ++i) value = (value << 8) | static_cast<unsigned char>(packet[i]);
  return static_cast<std::int32_t>(value);
}

}  // namespace

LoadRoom::LoadRoom(boost::asio::io_context& loop, const LoadTargets& targets, std::string name,
                   const LoadPlan& plan, const LoadWindow& window, LoadTally& tally,
                   std::function<void()> ready)
    : loop_(loop),
      targets_(targets),
      name_(std::move(name)),
      plan_(plan),
      window_(window),
      tally_(tally),
      ready_(std::move(ready)),
      members_(static_cast<std::size_t>(plan.players)),
      timer_(loop) {}

// Only the master connects here. The others follow from Joined, once the room they ask for exists.
void LoadRoom::Start() {
  members_[kMaster].rooms = std::make_shared<LoadConnection>(loop_, targets_.rooms, AsListener(), 0);
  members_[kMaster].rooms->Start();
}

// Tags below the player count are rooms connections, the others voice connections.
void LoadRoom::Opened(int tag) {
  const auto players = members_.size();
  // With 16 players, tag 3 is the rooms connection of member 3 and tag 19 its voice connection;
  // both give index 3.
  const auto index = static_cast<std::size_t>(tag) % players;
  if (static_cast<std::size_t>(tag) >= players) {
    members_[index].voice->Send(
        wire::EncodeFrame(wire::ClientMessage(wire::OpenChannel{members_[index].chatToken})));
    return;
  }
  // The request is encoded into the string that holds the greeting, so both go out in a single
  // Send.
  std::string frame = Greeting();
  if (index == kMaster) {
    services::RoomOptions options;
    options.settings.maxPlayers = static_cast<int>(players);
    wire::Encode(wire::CreateRoom{name_, options, {}, {}}, frame);
  } else {
    wire::Encode(wire::JoinRoom{name_, {}, {}, {}, {}}, frame);
  }
  members_[index].rooms->Send(std::move(frame));
}

// A frame may carry several messages, handled in order. The first one that is malformed or reports
// an error ends the work on the whole frame.
void LoadRoom::Received(int tag, std::string_view frame) {
  auto decoded = wire::DecodeServerFrame(frame);
  if (!decoded.ok()) return Problem(name_ + ": malformed frame from the server: " + decoded.error);
  const auto index = static_cast<std::size_t>(tag) % members_.size();
  Member& member = members_[index];
  for (auto& message : decoded.messages) {
    if (const auto* call = std::get_if<wire::CallDelivered>(&message)) {
      // sequence is null when there are too few arguments or the first is no integer, and sent is
      // then null too, so the single test below covers every case.
      const auto* sequence = call->args.size() >= 2 ? std::get_if<std::int32_t>(&call->args[0]) : nullptr;
      const auto* sent = sequence ? std::get_if<std::int32_t>(&call->args[1]) : nullptr;
      if (!sent) return Problem(name_ + ": a call arrived without its sequence number and send time");
      Delivered(member, call->sender, *sequence, *sent);
    } else if (const auto* voice = std::get_if<wire::VoiceDelivered>(&message)) {
      const std::string& packet = voice->packet.data;
      // GetStamp does not check lengths, so a short packet has to be stopped here.
      if (packet.size() < kStampBytes) return Problem(name_ + ": a voice packet arrived without its stamp");
      Delivered(member, voice->actor, GetStamp(packet, 0), GetStamp(packet, 4));
    } else if (const auto* joined = std::get_if<wire::RoomJoined>(&message)) {
      Joined(index, joined->actor, joined->chatToken);
    } else if (std::holds_alternative<wire::ChannelOpened>(message)) {
      Ready();
    } else if (const auto* failed = std::get_if<wire::JoinFailed>(&message)) {
      return Problem(name_ + ": join failed: " + failed->message);
    } else if (const auto* error = std::get_if<wire::Error>(&message)) {
      return Problem(name_ + ": error from the server: " + error->message);
    }
  }
}

void LoadRoom::Failed(int tag, const std::string& why) {
  Problem(name_ + " connection " + std::to_string(tag) + ": " + why);
}

// The members behind the master connect at the same time and may join in any order, so the actor
// number is stored instead of being derived from the index. The token must be stored before the
// voice connection starts, as Opened sends it there.
void LoadRoom::Joined(std::size_t index, std::int32_t actor, std::string chatToken) {
  Member& member = members_[index];
  member.actor = actor;
  member.chatToken = std::move(chatToken);
  if (index == kMaster) {
    for (std::size_t i = 1; i < members_.size(); ++i) {
      members_[i].rooms =
          std::make_shared<LoadConnection>(loop_, targets_.rooms, AsListener(), static_cast<int>(i));
      members_[i].rooms->Start();
    }
  }
  // For calls a member is ready once it has joined; for voice only when the server confirms the
  // channel.
  if (plan_.mode == LoadMode::kCalls) return Ready();
  const int tag = static_cast<int>(members_.size() + index);
  member.voice = std::make_shared<LoadConnection>(loop_, targets_.voice, AsListener(), tag);
  member.voice->Start();
}

void LoadRoom::Ready() {
  // The equality test makes ready_ run once, on the last member's report.
  if (++readyMembers_ == static_cast<int>(members_.size())) ready_();
}

// A gap counts as one disorder however long it is: a stream that expects 2 and gets 3 adds one,
// then expects 4. The messages left out show up in Drops instead.
void LoadRoom::Delivered(Member& member, std::int32_t talker, std::int32_t sequence,
                         std::int32_t sentMicros) {
  Stream& stream = member.heard[talker];
  if (sequence != stream.next) ++stream.disorder;
  stream.next = sequence + 1;
  ++stream.received;
  tally_.received.fetch_add(1, std::memory_order_relaxed);
  const auto now = LoadClock::now();
  // Everything received counts towards the totals, but latency only inside the measuring window,
  // which leaves out the warm-up.
  if (now < window_.measureFrom || now >= window_.measureTo) return;
  ++tally_.measured;
  const auto latency = MicrosSince(window_.origin, now) - sentMicros;
  // A negative difference cast to unsigned would become a huge latency, so it is raised to 0.
  tally_.latency.Record(static_cast<std::uint64_t>(std::max(latency, 0)));
}

// Tick and this method call each other until the window ends. The handler holds a bare this, so
// the room must outlive the pending wait; a cancelled timer ends the chain.
void LoadRoom::BeginSending(LoadClock::time_point first) {
  nextSend_ = first;
  timer_.expires_at(nextSend_);
  timer_.async_wait([this](const boost::system::error_code& error) {
    if (!error) Tick();
  });
}

// The frame one talker sends: a call to all, or a voice packet, of the plan's payload.
std::string LoadRoom::Message(std::int32_t sentMicros) const {
  // With a payload of 40, a voice packet is 40 bytes whose first 8 are overwritten by the stamps,
  // and a call gets a 32-character third argument. Payloads of 8 or less give the stamps alone.
  const auto size = static_cast<std::size_t>(std::max(plan_.payload, 0));
  if (plan_.mode == LoadMode::kVoice) {
    std::string packet(std::max(size, kStampBytes), 'v');
    PutStamp(packet, 0, sent_);
    PutStamp(packet, 4, sentMicros);
    return wire::EncodeFrame(wire::ClientMessage(wire::SendVoice{wire::Bytes{std::move(packet)}}));
  }
  services::Values args{sent_, sentMicros};
  if (size > kStampBytes) args.emplace_back(std::string(size - kStampBytes, 'c'));
  return wire::EncodeFrame(
      wire::ClientMessage(wire::SendCall{kViewId, "m", services::CallTarget::kAll, args}));
}

// Messages keep to the schedule: a late tick does not shift the ones after it.
void LoadRoom::Tick() {
  const auto now = LoadClock::now();
  if (now >= window_.measureTo) return;
  // All talkers send the same frame, with the same sequence number and send time; receivers tell
  // the streams apart by actor.
  const std::string frame = Message(MicrosSince(window_.origin, now));
  const auto talkers = static_cast<std::size_t>(plan_.talkers);
  for (std::size_t t = 0; t < talkers; ++t) {
    Member& talker = members_[t];
    (plan_.mode == LoadMode::kVoice ? talker.voice : talker.rooms)->Send(frame);
  }
  ++sent_;
  // Each talker's message is due at every other member: 2 talkers among 16 players add 30 per
  // tick.
  tally_.expected.fetch_add(talkers * (members_.size() - 1), std::memory_order_relaxed);
  // Counted from the planned time, not from now; a time already past makes the timer fire at once.
  BeginSending(nextSend_ + window_.period);
}

std::uint64_t LoadRoom::Drops() const {
  std::uint64_t drops = 0;
  for (const Member& member : members_) {
    for (std::size_t t = 0; t < static_cast<std::size_t>(plan_.talkers); ++t) {
      if (&members_[t] == &member) continue;
      // Streams are keyed by actor number, so the talker's index is translated first. No entry
      // means that none of its messages arrived.
      const auto it = member.heard.find(members_[t].actor);
      const std::uint64_t received = it == member.heard.end() ? 0 : it->second.received;
      // Of 600 sent, 597 received are 3 drops. The minimum keeps the unsigned subtraction from
      // wrapping if more arrived than were sent.
      drops += static_cast<std::uint64_t>(sent_) - std::min<std::uint64_t>(received, sent_);
    }
  }
  return drops;
}

// Call it once deliveries have settled, since messages still on their way count as drops. Disorder
// is looked for first, so a message lost in mid-stream is reported as that.
std::string LoadRoom::Check() const {
  for (std::size_t i = 0; i < members_.size(); ++i) {
    for (const auto& [talker, stream] : members_[i].heard) {
      if (stream.disorder != 0)
        return name_ + " player " + std::to_string(i) + ": " + std::to_string(stream.disorder) +
               " messages of actor " + std::to_string(talker) + " out of order";
    }
  }
  if (const std::uint64_t drops = Drops(); drops > 0)
    return name_ + ": " + std::to_string(drops) + " deliveries of the " + std::to_string(sent_) +
           " messages of each talker never arrived";
  return {};
}

void LoadRoom::Problem(const std::string& what) {
  // fetch_add returns the old count, so only the first caller writes the text, even with rooms on
  // several threads. Later problems are just counted.
  if (tally_.failures.fetch_add(1) == 0) tally_.firstProblem = what;
}

}  // namespace ww::bench
