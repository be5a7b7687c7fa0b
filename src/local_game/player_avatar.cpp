// Avatars of players without a photo show the first letter of the name.
#include "local_game/player_avatar.h"

#include "platform/codec/utf8.h"

namespace ww::local_game {
namespace {

std::string Initial(const std::string& name) {
  const std::u32string letters = codec::Decode(name);
  return letters.empty() ? std::string() : codec::Encode(letters.substr(0, 1));
}

}  // namespace

void ShowAvatar(ui::Image& avatar, ui::Label& initial, const Player& player) {
  avatar.picture = player.photo();
  avatar.color = player.photo() ? ui::Color{1, 1, 1, 1} : player.token().color;
  initial.SetActive(!player.photo());
  initial.text = Initial(player.state().playerName);
}

}  // namespace ww::local_game
