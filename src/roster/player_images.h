// The process-wide cache of decoded library photos, as the object "PlayerImages": the main menu's
// library fills it, and the local game's seating list takes its photos from it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/ui/widgets.h"

namespace ww::roster {

class PlayerImages : public core::Behaviour {
 public:
  static constexpr const char* kObjectName = "PlayerImages";

  // The first cache of the process stays; a later one removes itself at once.
  void Awake() override { KeepForProcess(); }

  // Replaces the picture of a path already held, else adds the path.
  void Put(const std::string& path, std::shared_ptr<const ui::Picture> picture);
  // The picture of the last entry with that path, or null.
  std::shared_ptr<const ui::Picture> Find(std::string_view path) const;

  void Reflect(core::Fields& fields) const override;

  std::vector<std::string> spritePath;
  std::vector<std::shared_ptr<const ui::Picture>> sprites;
};

}  // namespace ww::roster
