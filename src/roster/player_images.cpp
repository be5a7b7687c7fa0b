// The photo cache: parallel lists of paths and pictures, entries added or replaced, never removed.
#include "roster/player_images.h"

#include <algorithm>

namespace ww::roster {

// Keeps paths and pictures in two vectors matched by index, so an entry must be added to both
// together. Put overwrites a known path in place and so adds no duplicates. Find shares ownership:
// a picture already handed out stays alive after Put replaces it.
void PlayerImages::Put(const std::string& path, std::shared_ptr<const ui::Picture> picture) {
  const auto it = std::find(spritePath.begin(), spritePath.end(), path);
  if (it != spritePath.end()) {
    sprites[static_cast<std::size_t>(it - spritePath.begin())] = std::move(picture);
    return;
  }
  spritePath.push_back(path);
  sprites.push_back(std::move(picture));
}

std::shared_ptr<const ui::Picture> PlayerImages::Find(std::string_view path) const {
  std::shared_ptr<const ui::Picture> found;
  for (std::size_t i = 0; i < spritePath.size(); ++i) {
    if (spritePath[i] == path) found = sprites[i];
  }
  return found;
}

void PlayerImages::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  fields.Add("spritePath", spritePath);
}

}  // namespace ww::roster
