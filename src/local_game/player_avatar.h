// A player's picture on a panel: the photo, or the token's colour under the first letter of the name.
#pragma once

#include "local_game/player.h"

namespace ww::local_game {

void ShowAvatar(ui::Image& avatar, ui::Label& initial, const Player& player);

}  // namespace ww::local_game
