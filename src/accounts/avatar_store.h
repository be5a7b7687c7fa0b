// The avatar store on the content server as the game sees it: where an account's picture and death
// sound lie, and downloads of them, the pictures kept for the rest of the process so that a table
// of players asks for each face once.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/services/audio.h"
#include "platform/ui/widgets.h"

namespace ww::accounts {

// One download; `done` turns true between frames, with the picture or sound, or null and the error.
struct AvatarFetch {
  bool done = false;
  std::shared_ptr<const ui::Picture> picture;
  std::shared_ptr<const services::AudioClip> deathSound;
  std::string error;
};

class AvatarStore : public core::Behaviour {
 public:
  static constexpr const char* kObjectName = "AvatarStore";

  void Awake() override { KeepForProcess(); }

  // The identifier padded on the left with "0" to 10 characters; a longer one stays as it is.
  static std::string PaddedId(std::string_view userId);
  // "users/0/0/7/0000000007" for account 7; the files add ".jpg" and ".wav".
  static std::string StorePath(std::string_view userId);

  // The account's picture: the kept one, the download under way, or a new download. A download
  // that fails is not kept, so the next call tries again.
  std::shared_ptr<const AvatarFetch> Picture(const std::string& userId);
  // The account's death sound, downloaded anew each time.
  std::shared_ptr<const AvatarFetch> DeathSound(const std::string& userId);
  // Keeps a picture the player just uploaded, so that nothing downloads it back.
  void Keep(const std::string& userId, std::shared_ptr<const ui::Picture> picture);
  // Drops the kept picture, so that the next call downloads what the store holds now.
  void Forget(const std::string& userId) { pictures_.erase(userId); }

  void Reflect(core::Fields& fields) const override;

 private:
  std::string FileUrl(std::string_view userId, const char* extension) const;

  std::map<std::string, std::shared_ptr<AvatarFetch>, std::less<>> pictures_;
  int downloads_ = 0;
};

}  // namespace ww::accounts
