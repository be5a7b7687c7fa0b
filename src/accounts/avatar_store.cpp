// Store paths and the downloads of the avatar store, through the HTTP service.
#include "accounts/avatar_store.h"

#include "platform/codec/image.h"
#include "platform/core/app.h"
#include "platform/services/deployment.h"
#include "platform/services/http.h"
#include "roster/photo_picture.h"
#include "roster/sound_clips.h"

namespace ww::accounts {

std::string AvatarStore::PaddedId(std::string_view userId) {
  constexpr std::size_t kPadded = 10;
  std::string padded(userId);
  if (padded.size() < kPadded) padded.insert(0, kPadded - padded.size(), '0');
  return padded;
}

// The folders are the characters from the eighth on, so 1234567, padded to "0001234567", lies
// under "users/5/6/7/". Padding guarantees that these positions exist. A longer identifier puts
// all that remains in the third folder: "123456789012" gives "8/9/012".
std::string AvatarStore::StorePath(std::string_view userId) {
  const std::string padded = PaddedId(userId);
  return "users/" + padded.substr(7, 1) + "/" + padded.substr(8, 1) + "/" + padded.substr(9) + "/" + padded;
}

std::string AvatarStore::FileUrl(std::string_view userId, const char* extension) const {
  // Without a deployment service the URL is just the relative store path.
  const auto* deployment = app().services().Find<services::Deployment>();
  return (deployment ? deployment->contentUrl : std::string()) + StorePath(userId) + extension;
}

std::shared_ptr<const AvatarFetch> AvatarStore::Picture(const std::string& userId) {
  // An entry may still be downloading; callers then share that fetch and wait for its `done`.
  if (auto kept = pictures_.find(userId); kept != pictures_.end()) return kept->second;
  auto fetch = std::make_shared<AvatarFetch>();
  // Entered before the request starts, so that a second call finds it, and so that the callback
  // can remove it on failure.
  pictures_[userId] = fetch;
  ++downloads_;
  app().Get<services::Http>().GetPicture(
      FileUrl(userId, ".jpg"), [this, fetch, userId](const services::HttpResponse& response) {
        const auto image = response.ok() ? codec::DecodeImage(response.body, 4) : std::nullopt;
        if (image) fetch->picture = roster::ToPicture(*image);
        fetch->error = !response.ok() ? response.error : image ? "" : "the picture cannot be decoded";
        // Set after the picture and the error, which waiting flows read as soon as they see it.
        fetch->done = true;
        // Forget or Keep may have changed the entry during the download. Comparing pointers means
        // a failed download removes only its own entry, never a newer one.
        auto kept = pictures_.find(userId);
        if (!fetch->picture && kept != pictures_.end() && kept->second == fetch) pictures_.erase(kept);
      });
  return fetch;
}

// Nothing is entered in the map: the caller and the callback share the fetch, and two calls make
// two downloads.
std::shared_ptr<const AvatarFetch> AvatarStore::DeathSound(const std::string& userId) {
  auto fetch = std::make_shared<AvatarFetch>();
  app().Get<services::Http>().GetWav(
      FileUrl(userId, ".wav"), [fetch, userId](const services::HttpResponse& response) {
        if (response.ok()) fetch->deathSound = roster::ClipFromWav(response.body, userId + ".wav");
        fetch->error = !response.ok()      ? response.error
                       : fetch->deathSound ? ""
                                           : "the death sound cannot be read";
        fetch->done = true;
      });
  return fetch;
}

// Replaces whatever entry there is. A download already under way still finishes for those holding
// its fetch, but does not displace this picture.
void AvatarStore::Keep(const std::string& userId, std::shared_ptr<const ui::Picture> picture) {
  auto fetch = std::make_shared<AvatarFetch>();
  fetch->picture = std::move(picture);
  fetch->done = true;
  pictures_[userId] = std::move(fetch);
}

// The kept count includes pictures still downloading. The download count covers picture requests
// started, failed ones too, but not death sounds.
void AvatarStore::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  fields.Add("keptPictures", static_cast<int>(pictures_.size())).Add("pictureDownloads", downloads_);
}

}  // namespace ww::accounts
