// The day: the word timer and writing, the day vote with shocks and accusations, and its summary.
#include "local_game/gameplay_manager.h"

namespace ww::local_game {

// Filled by the day phase; the morning calls it to open the next day.
void GameplayManager::StartLaterDay() { day = true; }

}  // namespace ww::local_game
