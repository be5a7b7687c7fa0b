// The keys of each scene kind, in table order, derived from the key tables.
#include "text/text_keys.h"

#include <algorithm>
#include <vector>

#include "text/key_tables.h"

namespace ww::text {
namespace {

std::vector<std::string_view> KeysOf(SceneKind scene) {
  std::vector<std::string_view> keys;
  for (const KeyTarget& target : KeyTargets(scene)) {
    if (keys.empty() || keys.back() != target.key) keys.push_back(target.key);
  }
  return keys;
}

}  // namespace

std::span<const std::string_view> MainMenuKeys() {
  static const std::vector<std::string_view> keys = KeysOf(SceneKind::kMainMenu);
  return keys;
}

std::span<const std::string_view> LocalGameKeys() {
  static const std::vector<std::string_view> keys = KeysOf(SceneKind::kLocalGame);
  return keys;
}

std::span<const std::string_view> OnlineGameKeys() {
  static const std::vector<std::string_view> keys = KeysOf(SceneKind::kOnlineGame);
  return keys;
}

}  // namespace ww::text
