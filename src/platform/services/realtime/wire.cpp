// Encoding and strict decoding of the realtime wire messages with msgpack-cxx.
#include "platform/services/realtime/wire.h"

#include <bit>
#include <cstring>
#include <exception>
#include <limits>
#include <msgpack.hpp>
#include <tuple>
#include <utility>

namespace ww::services::wire {
namespace {

// Turns realtime messages into msgpack bytes and back. A message is an array holding its type
// number and then its fields; the number is the alternative's index in the message variant plus a
// base that differs for client and server. The Tie functions list the fields of each record, and
// the Put and Get overloads walk that list, calling each other for nested values. Encoding appends
// to a frame, which may hold several messages back to back; decoding returns all of them or an
// error and none. Reordering variant alternatives or tied fields therefore changes the wire
// format.
constexpr std::uint32_t kClientTypeBase = 1;
// Leaves the numbers 1 to 63 for client messages; more alternatives than that would run into the
// server's range.
constexpr std::uint32_t kServerTypeBase = 64;
constexpr std::int8_t kVec3Extension = 1;
// Deep enough for the deepest message (room list → room → properties → value).
constexpr std::size_t kMaximumDepth = 8;

// The stream msgpack-cxx writes to. It holds the caller's string by reference and only appends, so
// bytes already in the frame stay.
struct Sink {
  std::string& out;
  void write(const char* data, std::size_t size) { out.append(data, size); }
};

// msgpack-cxx packs a float that holds a whole number as an integer; the wire keeps a float a
// float, so floats are written here.
class Packer : public msgpack::packer<Sink> {
 public:
  explicit Packer(Sink& sink) : msgpack::packer<Sink>(sink), sink_(sink) {}
  // Writes the float32 marker 0xca and then the bits, highest byte first; the loop fills the array
  // from its end. 1.0f has the bits 0x3f800000 and becomes ca 3f 80 00 00.
  void PackFloat32(float value) {
    char bytes[5] = {static_cast<char>(0xca)};
    std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    for (int i = 4; i >= 1; --i, bits >>= 8) bytes[i] = static_cast<char>(bits & 0xff);
    sink_.write(bytes, sizeof bytes);
  }

 private:
  // A reference of its own, because PackFloat32 writes raw bytes past the base class.
  Sink& sink_;
};
using Object = msgpack::object;

// The fields of every record in wire order; one table serves encoding and decoding.
#define WW_FIELDS(Type, ...)                                                            \
  [[maybe_unused]] auto Tie([[maybe_unused]] Type& m) { return std::tie(__VA_ARGS__); } \
  [[maybe_unused]] auto Tie([[maybe_unused]] const Type& m) { return std::tie(__VA_ARGS__); }

// The non-const Tie gives references that decoding assigns through, the const one serves encoding.
// GetFields demands the exact number of fields, so adding or removing one here makes both ends
// refuse each other's record until both have the change.
WW_FIELDS(RoomInfo, m.name, m.removed, m.properties, m.playerCount, m.maxPlayers, m.isOpen, m.isVisible,
          m.isPrivate)
WW_FIELDS(RoomSettings, m.maxPlayers, m.playerTtlMs, m.isOpen, m.isVisible, m.isPrivate, m.lobbyKeys)
WW_FIELDS(RoomOptions, m.settings, m.password, m.properties)
WW_FIELDS(RoomSettingsUpdate, m.maxPlayers, m.playerTtlMs, m.isOpen, m.isVisible, m.password, m.lobbyKeys)
WW_FIELDS(PlayerState, m.actor, m.inactive, m.userId, m.nickname)
WW_FIELDS(Hello, m.protocol, m.appId, m.appVersion)
WW_FIELDS(JoinLobby)
WW_FIELDS(CreateRoom, m.name, m.options, m.ticket, m.nickname)
WW_FIELDS(JoinRoom, m.name, m.password, m.rejoinToken, m.ticket, m.nickname)
WW_FIELDS(LeaveRoom)
WW_FIELDS(SetProperties, m.changes, m.expected)
WW_FIELDS(UpdateSettings, m.update)
WW_FIELDS(SendCall, m.viewId, m.method, m.target, m.args)
WW_FIELDS(RaiseEvent, m.code, m.payload, m.cache)
WW_FIELDS(Ping, m.sequence)
WW_FIELDS(OpenChannel, m.token)
WW_FIELDS(Publish, m.text)
WW_FIELDS(SendVoice, m.packet)
WW_FIELDS(Welcome)
WW_FIELDS(Error, m.code, m.message)
WW_FIELDS(LobbyJoined)
WW_FIELDS(RoomList, m.rooms)
WW_FIELDS(RoomJoined, m.created, m.name, m.actor, m.master, m.players, m.properties, m.settings,
          m.rejoinToken, m.chatToken)
WW_FIELDS(JoinFailed, m.code, m.message)
WW_FIELDS(LeftRoom)
WW_FIELDS(PlayerEntered, m.actor, m.userId, m.nickname)
WW_FIELDS(PlayerLeft, m.actor, m.inactive)
WW_FIELDS(MasterSwitched, m.actor)
WW_FIELDS(PropertiesChanged, m.sender, m.changes)
WW_FIELDS(PropertiesRefused, m.current)
WW_FIELDS(SettingsChanged, m.settings)
WW_FIELDS(CallDelivered, m.sender, m.viewId, m.method, m.args)
WW_FIELDS(EventDelivered, m.sender, m.code, m.payload)
WW_FIELDS(Pong, m.sequence)
WW_FIELDS(Redirect, m.url)
WW_FIELDS(ChannelOpened, m.channel, m.actor, m.nickname)
WW_FIELDS(ChatDelivered, m.actor, m.nickname, m.text)
WW_FIELDS(VoiceDelivered, m.actor, m.packet)
#undef WW_FIELDS

template <class T>
concept Record = requires(const T& record) {
  // Strings, vectors, optionals and Value have no Tie, so they fail this test and go to their own
  // overloads.
  Tie(record);
};

// Taken from the type of the tied tuple alone, without a record at hand: 1 for Ping, 0 for
// LeaveRoom.
template <class T>
constexpr std::size_t kFieldCount = std::tuple_size_v<decltype(Tie(std::declval<const T&>()))>;

// Every overload of Put and Get that a template calls must be declared before it: the arguments
// live in std and ww::services, so argument-dependent lookup never finds these.
template <class T>
void Put(Packer& p, const std::optional<T>& value);
template <class T>
void Put(Packer& p, const std::vector<T>& items);
template <Record T>
void Put(Packer& p, const T& record);
template <class T>
bool Get(const Object& o, std::optional<T>& out);
template <class T>
bool Get(const Object& o, std::vector<T>& out);
template <Record T>
bool Get(const Object& o, T& record);

// ---- encoding

void Put(Packer& p, bool value) { value ? p.pack_true() : p.pack_false(); }
// msgpack-cxx picks the shortest form that holds the number, so 5 takes one byte; the decoder
// therefore checks ranges and not widths.
void Put(Packer& p, std::int32_t value) { p.pack_int32(value); }
void Put(Packer& p, std::uint32_t value) { p.pack_uint32(value); }
void Put(Packer& p, std::uint8_t value) { p.pack_uint8(value); }
void Put(Packer& p, CallTarget value) { p.pack_uint8(static_cast<std::uint8_t>(value)); }
void Put(Packer& p, ErrorCode value) { p.pack_int32(static_cast<std::int32_t>(value)); }
void Put(Packer& p, const std::string& value) {
  p.pack_str(static_cast<std::uint32_t>(value.size()));
  p.pack_str_body(value.data(), static_cast<std::uint32_t>(value.size()));
}

// Packed as bin and not as str, which keeps raw bytes and text apart: each Get accepts only its
// own kind.
void Put(Packer& p, const Bytes& value) {
  p.pack_bin(static_cast<std::uint32_t>(value.data.size()));
  p.pack_bin_body(value.data.data(), static_cast<std::uint32_t>(value.data.size()));
}

// Highest byte first, the order FloatBits reads back.
void PutFloatBits(char* out, float value) {
  std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  for (int i = 3; i >= 0; --i, bits >>= 8) out[i] = static_cast<char>(bits & 0xff);
}

// An extension of 12 bytes, x, y and z at offsets 0, 4 and 8. Get tests for this same extension
// type and length.
void Put(Packer& p, const Vec3& value) {
  char body[12];
  PutFloatBits(body, value.x);
  PutFloatBits(body + 4, value.y);
  PutFloatBits(body + 8, value.z);
  p.pack_ext(sizeof body, kVec3Extension);
  p.pack_ext_body(body, sizeof body);
}

void Put(Packer& p, const Value& value) {
  std::visit(
      [&](const auto& v) {
        // Null and float have no Put of their own. A monostate handed to Put would convert back to
        // a Value and recurse without end.
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) {
          p.pack_nil();
        } else if constexpr (std::is_same_v<std::decay_t<decltype(v)>, float>) {
          p.PackFloat32(v);
        } else {
          Put(p, v);
        }
      },
      value);
}

// The map iterates in key order, so equal properties give equal bytes.
void Put(Packer& p, const Properties& properties) {
  p.pack_map(static_cast<std::uint32_t>(properties.size()));
  for (const auto& [key, value] : properties) {
    Put(p, key);
    Put(p, value);
  }
}

// An unset field becomes nil, which differs from an empty value: in RoomSettingsUpdate a nil
// password changes nothing, while an empty string makes the room public.
template <class T>
void Put(Packer& p, const std::optional<T>& value) {
  if (value) {
    Put(p, *value);
  } else {
    p.pack_nil();
  }
}

template <class T>
void Put(Packer& p, const std::vector<T>& items) {
  p.pack_array(static_cast<std::uint32_t>(items.size()));
  for (const T& item : items) Put(p, item);
}

// A nested record is a plain array of its fields; only a whole message carries a type number in
// front.
template <Record T>
void Put(Packer& p, const T& record) {
  p.pack_array(kFieldCount<T>);
  std::apply([&](const auto&... field) { (Put(p, field), ...); }, Tie(record));
}

template <class Variant>
void EncodeMessage(const Variant& message, std::uint32_t typeBase, std::string& frame) {
  Sink sink{frame};
  Packer p(sink);
  std::visit(
      [&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        // The count includes the type number: a Ping is an array of 2, its type and its sequence.
        p.pack_array(static_cast<std::uint32_t>(1 + kFieldCount<M>));
        p.pack_uint32(typeBase + static_cast<std::uint32_t>(message.index()));
        std::apply([&](const auto&... field) { (Put(p, field), ...); }, Tie(m));
      },
      message);
}

// ---- decoding: every Get refuses what is not exactly of its type

bool Get(const Object& o, bool& out) {
  if (o.type != msgpack::type::BOOLEAN) return false;
  out = o.via.boolean;
  return true;
}

// Accepts an integer within low to high, both included. The callers pass a high that is not
// negative, which the unsigned comparison relies on.
bool GetInteger(const Object& o, std::int64_t low, std::int64_t high, std::int64_t& out) {
  if (o.type == msgpack::type::POSITIVE_INTEGER) {
    // Compared before the cast, since a number above the int64 range would otherwise turn
    // negative.
    if (o.via.u64 > static_cast<std::uint64_t>(high)) return false;
    out = static_cast<std::int64_t>(o.via.u64);
  } else if (o.type == msgpack::type::NEGATIVE_INTEGER) {
    out = o.via.i64;
  } else {
    return false;
  }
  return out >= low && out <= high;
}

// The limits of T are the default range, so a uint8 refuses 256 and a uint32 refuses -1 instead of
// wrapping. A caller may lower the upper end.
template <class T>
bool GetIntegral(const Object& o, T& out, std::int64_t high = std::numeric_limits<T>::max()) {
  std::int64_t value = 0;
  if (!GetInteger(o, std::numeric_limits<T>::min(), high, value)) return false;
  out = static_cast<T>(value);
  return true;
}

bool Get(const Object& o, std::int32_t& out) { return GetIntegral(o, out); }
bool Get(const Object& o, std::uint32_t& out) { return GetIntegral(o, out); }
bool Get(const Object& o, std::uint8_t& out) { return GetIntegral(o, out); }

bool Get(const Object& o, CallTarget& out) {
  std::uint8_t raw = 0;
  // The cap relies on kAllStored being the highest target: 3 passes and 4 is refused, so the cast
  // gives a named value.
  if (!GetIntegral(o, raw, static_cast<std::int64_t>(CallTarget::kAllStored))) return false;
  out = static_cast<CallTarget>(raw);
  return true;
}

// Any int32 passes, named in the enum or not, so code that switches on a received ErrorCode must
// expect values it does not know.
bool Get(const Object& o, ErrorCode& out) {
  std::int32_t raw = 0;
  if (!Get(o, raw)) return false;
  out = static_cast<ErrorCode>(raw);
  return true;
}

bool Get(const Object& o, std::string& out) {
  if (o.type != msgpack::type::STR) return false;
  // Copies by length, so NUL bytes survive and the string outlives the unpacked object.
  out.assign(o.via.str.ptr, o.via.str.size);
  return true;
}

bool Get(const Object& o, Bytes& out) {
  if (o.type != msgpack::type::BIN) return false;
  out.data.assign(o.via.bin.ptr, o.via.bin.size);
  return true;
}

float FloatBits(const char* in) {
  std::uint32_t bits = 0;
  // The unsigned cast matters where char is signed: a byte such as 0x80 would otherwise extend its
  // sign over the bits already gathered.
  for (int i = 0; i < 4; ++i) bits = (bits << 8) | static_cast<unsigned char>(in[i]);
  return std::bit_cast<float>(bits);
}

bool Get(const Object& o, Value& out) {
  switch (o.type) {
    case msgpack::type::NIL:
      out = std::monostate{};
      return true;
    case msgpack::type::BOOLEAN:
      out = o.via.boolean;
      return true;
    case msgpack::type::POSITIVE_INTEGER:
    case msgpack::type::NEGATIVE_INTEGER: {
      std::int32_t number = 0;
      // Value knows no wider integer than int32, so 2147483648 is refused.
      if (!Get(o, number)) return false;
      out = number;
      return true;
    }
    // Exact: msgpack-cxx widens a float32 to the double it keeps. Doubles are refused rather than
    // narrowed.
    case msgpack::type::FLOAT32:
      out = static_cast<float>(o.via.f64);
      return true;
    case msgpack::type::STR:
      out = std::string(o.via.str.ptr, o.via.str.size);
      return true;
    case msgpack::type::EXT:
      // The length is tested before the three reads below, which take exactly 12 bytes.
      if (o.via.ext.type() != kVec3Extension || o.via.ext.size != 12) return false;
      out =
          Vec3{FloatBits(o.via.ext.data()), FloatBits(o.via.ext.data() + 4), FloatBits(o.via.ext.data() + 8)};
      return true;
    // Arrays, maps, bin and float64 end here, so a Value never nests.
    default:
      return false;
  }
}

bool Get(const Object& o, Properties& out) {
  if (o.type != msgpack::type::MAP) return false;
  out.clear();
  for (std::uint32_t i = 0; i < o.via.map.size; ++i) {
    std::string key;
    Value value;
    if (!Get(o.via.map.ptr[i].key, key) || !Get(o.via.map.ptr[i].val, value)) return false;
    // A repeated key fails the whole map, as emplace does not insert it. The half-filled map is
    // dropped with its message.
    if (!out.emplace(std::move(key), std::move(value)).second) return false;
  }
  return true;
}

template <class T>
bool Get(const Object& o, std::optional<T>& out) {
  if (o.type == msgpack::type::NIL) {
    out.reset();
    return true;
  }
  T value{};
  if (!Get(o, value)) return false;
  out = std::move(value);
  return true;
}

template <class T>
bool Get(const Object& o, std::vector<T>& out) {
  if (o.type != msgpack::type::ARRAY) return false;
  out.assign(o.via.array.size, T{});
  for (std::uint32_t i = 0; i < o.via.array.size; ++i) {
    if (!Get(o.via.array.ptr[i], out[i])) return false;
  }
  return true;
}

// The fields of a record from items[0 … count), exactly as many as it has.
template <Record T>
bool GetFields(const Object* items, std::uint32_t count, T& record) {
  // Checked before any read, so items[at++] stays inside the array.
  if (count != kFieldCount<T>) return false;
  std::uint32_t at = 0;
  // The fold runs left to right and stops at the first field that fails; for a record without
  // fields it is true.
  return std::apply([&](auto&... field) { return (Get(items[at++], field) && ...); }, Tie(record));
}

template <Record T>
bool Get(const Object& o, T& record) {
  return o.type == msgpack::type::ARRAY && GetFields(o.via.array.ptr, o.via.array.size, record);
}

template <class Variant, std::size_t... I>
bool GetAlternative(std::size_t index, const Object* items, std::uint32_t count, Variant& out,
                    std::index_sequence<I...>) {
  bool ok = false;
  auto attempt = [&]<std::size_t J>() {
    std::variant_alternative_t<J, Variant> message;
    ok = GetFields(items, count, message);
    if (ok) out = std::move(message);
  };
  (void)((index == I ? (attempt.template operator()<I>(), true) : false) || ...);
  return ok;
}

// Returns what is wrong with the message, or an empty string when out holds it.
template <class Variant>
std::string GetMessage(const Object& o, std::uint32_t typeBase, Variant& out) {
  if (o.type != msgpack::type::ARRAY || o.via.array.size == 0) return "a message is not a typed array";
  std::uint32_t type = 0;
  if (!Get(o.via.array.ptr[0], type)) return "a message type is not a number";
  // With base 64, type 66 gives index 2. A type below the base wraps to a huge number, which the
  // test on the next line refuses.
  const std::size_t index = type - typeBase;
  if (type < typeBase || index >= std::variant_size_v<Variant>)
    return "unknown message type " + std::to_string(type);
  if (!GetAlternative(index, o.via.array.ptr + 1, o.via.array.size - 1, out,
                      std::make_index_sequence<std::variant_size_v<Variant>>{}))
    return "message type " + std::to_string(type) + " has wrong fields";
  return {};
}

// Any error, even in the last message of a frame, discards the messages decoded before it.
template <class Variant>
Decoded<Variant> DecodeFrame(std::string_view frame, std::uint32_t typeBase) {
  Decoded<Variant> decoded;
  if (frame.empty()) {
    decoded.error = "empty frame";
    return decoded;
  }
  // No count in a frame can exceed its bytes, so a lying header never makes a large allocation.
  const std::size_t cap = std::min<std::size_t>(frame.size(), std::numeric_limits<std::uint32_t>::max());
  const msgpack::unpack_limit limit(cap, cap, cap, cap, cap, kMaximumDepth);
  try {
    std::size_t offset = 0;
    while (offset < frame.size() && decoded.error.empty()) {
      msgpack::object_handle handle =
          msgpack::unpack(frame.data(), frame.size(), offset, nullptr, nullptr, limit);
      Variant message;
      decoded.error = GetMessage(handle.get(), typeBase, message);
      // Pushed even when GetMessage failed; the clear after the loop takes it out again.
      decoded.messages.push_back(std::move(message));
    }
  } catch (const std::exception& problem) {
    decoded.error = std::string("not msgpack: ") + problem.what();
  }
  if (!decoded.error.empty()) decoded.messages.clear();
  return decoded;
}

}  // namespace

// Appends to frame without clearing it, so a caller can batch messages and must start a new frame
// with an empty string.
void Encode(const ClientMessage& message, std::string& frame) {
  EncodeMessage(message, kClientTypeBase, frame);
}
void Encode(const ServerMessage& message, std::string& frame) {
  EncodeMessage(message, kServerTypeBase, frame);
}

Decoded<ClientMessage> DecodeClientFrame(std::string_view frame) {
  return DecodeFrame<ClientMessage>(frame, kClientTypeBase);
}

Decoded<ServerMessage> DecodeServerFrame(std::string_view frame) {
  return DecodeFrame<ServerMessage>(frame, kServerTypeBase);
}

}  // namespace ww::services::wire
