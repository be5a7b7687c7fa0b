// Fuzzes the realtime wire decoder with both directions' frames: decoding never crashes or throws,
// and whatever decodes encodes back to a frame that decodes to the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/services/realtime/wire.h"

namespace {

using namespace ww::services::wire;

template <class Message>
void CheckRoundTrip(const Decoded<Message>& decoded, Decoded<Message> (*decode)(std::string_view)) {
  if (!decoded.ok()) return;
  std::string frame;
  for (const Message& message : decoded.messages) Encode(message, frame);
  const auto again = decode(frame);
  if (!again.ok() || again.messages.size() != decoded.messages.size()) std::abort();
  std::string reencoded;
  for (const Message& message : again.messages) Encode(message, reencoded);
  if (reencoded != frame) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view frame(reinterpret_cast<const char*>(data), size);
  CheckRoundTrip(DecodeClientFrame(frame), &DecodeClientFrame);
  CheckRoundTrip(DecodeServerFrame(frame), &DecodeServerFrame);
  return 0;
}
