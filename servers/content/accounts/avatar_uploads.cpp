// The scripts of the avatar store, the statistics and the realtime ticket.
#include "platform/codec/jpeg.h"
#include "platform/codec/wav.h"
#include "servers/common/atomic_file.h"
#include "servers/common/realtime_ticket.h"
#include "servers/content/accounts/account_scripts.h"
#include "servers/content/accounts/script_fields.h"

namespace ww::content::accounts {
namespace {

// Serves the scripts that write to an account (two media uploads and three game counters) and the
// one that signs a realtime ticket. The upload and counter scripts only pick an enumerator and
// hand over to SaveMedia or AddOne. Those two and RealtimeTicket begin with RefuseUnbound, which
// either gives a reply to send back or leaves the account id to work with. An upload is then
// checked, written to the avatar store and flagged in the database, in that order.
constexpr std::size_t kMaximumPictureBytes = 1 << 20;
constexpr std::size_t kMaximumSoundBytes = 2 << 20;
// Size and length are both needed. At 8 kHz, 16-bit mono, 2 MiB holds about 131 seconds, so the
// length limit decides; at 44.1 kHz stereo the bytes run out first, at about 11.9 seconds.
constexpr double kMaximumSoundSeconds = 12;

struct MediaRule {
  const char* fileField;
  const char* extension;
  const char* saved;
};

// Anything but Picture gets the death sound's rule, so a new Media value needs a branch here and
// in RefuseMedia.
MediaRule RuleOf(Media media) {
  return media == Media::Picture ? MediaRule{"picture", ".jpg", "Picture saved"}
                                 : MediaRule{"deathSound", ".wav", "Death sound saved"};
}

// 415 for a file that is not what its field holds, 413 for one too large or long; else nullopt.
std::optional<ScriptReply> RefuseMedia(Media media, const std::string& bytes) {
  if (media == Media::Picture) {
    // The size is compared before decoding, so an oversized upload costs no decoding. A picture of
    // exactly 1,048,576 bytes still passes.
    if (bytes.size() > kMaximumPictureBytes) return Refuse(413, "a picture may be at most 1 MiB");
    if (!codec::DecodeJpeg(bytes)) return Refuse(415, "the picture is not a JPEG");
    return std::nullopt;
  }
  if (bytes.size() > kMaximumSoundBytes) return Refuse(413, "a death sound may be at most 2 MiB");
  // The clip serves only to check format and length; SaveMedia stores the uploaded bytes
  // unchanged.
  const auto clip = codec::DecodeWav(bytes);
  if (!clip) return Refuse(415, "the death sound is not a 16-bit PCM WAV file");
  if (clip->Seconds() > kMaximumSoundSeconds) return Refuse(413, "a death sound may be at most 12 seconds");
  return std::nullopt;
}

}  // namespace

ScriptReply AccountScripts::SavePicture(const ScriptRequest& request) {
  return SaveMedia(request, Media::Picture);
}

ScriptReply AccountScripts::SaveDeathSound(const ScriptRequest& request) {
  return SaveMedia(request, Media::DeathSound);
}

// The store path comes from the bound account alone, never from a field or a file name.
ScriptReply AccountScripts::SaveMedia(const ScriptRequest& request, Media media) {
  std::int64_t id = 0;
  if (auto refused = RefuseUnbound(request, id)) return *refused;
  const MediaRule rule = RuleOf(media);
  const auto file = request.files.find(rule.fileField);
  if (file == request.files.end()) return Refuse(400, std::string("missing file ") + rule.fileField);
  if (auto refused = RefuseMedia(media, file->second.bytes)) return *refused;
  const auto path = avatarStore_ / (StorePath(std::to_string(id)) + rule.extension);
  if (!server::WriteAtomically(path, file->second.bytes)) return Refuse(503, "cannot store the file");
  // Comes after the write: the other way round, a failed write would leave the account marked as
  // having a file that was never stored.
  store_.SetMedia(id, media, true);
  return Reply(rule.saved);
}

ScriptReply AccountScripts::GamesPlayed(const ScriptRequest& request) {
  return AddOne(request, Counter::GamesPlayed);
}
ScriptReply AccountScripts::GamesWon(const ScriptRequest& request) {
  return AddOne(request, Counter::GamesWon);
}
ScriptReply AccountScripts::GamesAbandoned(const ScriptRequest& request) {
  return AddOne(request, Counter::GamesAbandoned);
}

// The total the game sends is ignored: the server adds one, so nothing is lost or lowered.
ScriptReply AccountScripts::AddOne(const ScriptRequest& request, Counter counter) {
  std::int64_t id = 0;
  if (auto refused = RefuseUnbound(request, id)) return *refused;
  const auto total = store_.Increment(id, counter);
  if (!total) return Refuse(403, "Not logged in");
  return Reply(std::to_string(*total));
}

ScriptReply AccountScripts::RealtimeTicket(const ScriptRequest& request) {
  std::int64_t id = 0;
  if (auto refused = RefuseUnbound(request, id)) return *refused;
  if (!ticketKey_) return Refuse(503, "realtime tickets are not set up on this server");
  const auto account = store_.ById(id);
  if (!account) return Refuse(403, "Not logged in");
  // The ticket holds an absolute time: a clock at 1000 and a limit of 60 give 1060.
  const std::int64_t expiry = clock_() + limits_.ticketSeconds;
  return Reply(server::SignTicket(*ticketKey_, {std::to_string(id), account->nickname, expiry}));
}

}  // namespace ww::content::accounts
