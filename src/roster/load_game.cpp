// The load hand-over: the requests of the load buttons, and its fields as scripts see them.
#include "roster/load_game.h"

#include "platform/core/app.h"

namespace ww::roster {
namespace {

constexpr int kLocalGameScene = 1;

}  // namespace

void LoadGame::LoadSave() {
  load = true;
  autosave = false;
  app().LoadScene(kLocalGameScene);
}

void LoadGame::LoadAutosave() {
  load = true;
  autosave = true;
  app().LoadScene(kLocalGameScene);
}

void LoadGame::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  fields.Add("load", load).Add("autosave", autosave);
}

}  // namespace ww::roster
