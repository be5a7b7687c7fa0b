// The load hand-over's fields, as scripts see them.
#include "roster/load_game.h"

namespace ww::roster {

void LoadGame::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  fields.Add("load", load).Add("autosave", autosave);
}

}  // namespace ww::roster
