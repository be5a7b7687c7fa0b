// The library's edit screen: renaming a player, a new photo, the death sound, removal, and the
// messages for a refused name.
#include <algorithm>

#include "platform/core/app.h"
#include "platform/services/prefs.h"
#include "platform/services/storage.h"
#include "roster/add_players.h"
#include "roster/player_files.h"
#include "roster/player_images.h"
#include "roster/player_library.h"
#include "roster/record_death_sound.h"
#include "roster/sound_clips.h"

namespace ww::roster {
namespace {

// Carries one library entry through the edit screen, from opening to saving or removal. EditPlayer
// points currentPlayer at the entry and fills the screen, the working name in addPlayers_ and
// oldPlayerName; LoadSound then fetches the sound kept under that name. Saving checks the working
// name first, then updates the preferences, the lists indexed by slot − 1 and the shown entry
// together, so these must stay in step.
std::string SlotKey(int slot, const char* field) { return "player" + std::to_string(slot) + field; }

}  // namespace

void PlayerLibrary::EditPlayer(PlayerInLibrary& entry) {
  if (!addPlayers_) return;
  editPlayerScreen_.SetActive(true);
  currentPlayer = &entry;
  editPlayerInputField_.text = entry.label->text;
  editPlayerImage_.sprite = entry.image->sprite;
  editPlayerImage_.color = entry.image->color;
  editPlayerImage_.picture = entry.image->picture;
  addPlayers_->nameOfPlayer = entry.label->text;
  oldPlayerName = entry.label->text;
  recordDeathSound_.ClearClip();
  // LoadSound builds its file name from nameOfPlayer, so that is set first, and the clip of the
  // player edited before is dropped before the new one can arrive.
  StartSequence(LoadSound());
}

core::Sequence PlayerLibrary::LoadSound() {
  const std::string file = SoundFileName(addPlayers_->nameOfPlayer);
  const auto url = app().Get<services::Storage>().FileUrl(file);
  const services::HttpHandle request = url ? Read(*url, services::HttpBody::kWav) : nullptr;
  if (!request) co_return;
  core::Until done([request] { return request->done; });
  co_await done;
  // The request is let go only after it is done, and before the result is judged, so a failed read
  // is forgotten too.
  Forget(request);
  auto clip = request->response.ok() ? ClipFromWav(request->response.body, file) : nullptr;
  if (!clip) {
    Log("death sound " + file + " cannot be read" +
        (request->response.ok() ? std::string() : " (" + request->response.error + ")"));
    co_return;
  }
  recordDeathSound_.deathSound = std::move(clip);
}

void PlayerLibrary::EditPlayerSaveButton() {
  if (!addPlayers_ || !currentPlayer) return;
  const std::string name = addPlayers_->nameOfPlayer;
  if (name.empty()) {
    StartSequence(EmptyName());
    return;
  }
  // An unchanged name is already in the list as the player's own, so only a changed one is looked
  // up. Removed slots hold "", which the empty check above keeps from matching.
  if (name != oldPlayerName && std::find(playerNames.begin(), playerNames.end(), name) != playerNames.end()) {
    StartSequence(PlayerExists());
    return;
  }
  auto& prefs = app().Get<services::Prefs>();
  const int num = currentPlayer->num;
  const std::string file = PhotoFileName(name);
  // A failed photo write does not stop the save: the name and the sound are still stored.
  if (!addPlayers_->photoPath.empty() && !addPlayers_->imageBytes.empty()) StorePhoto(file, num);
  prefs.SetString(SlotKey(num, "Name"), name);
  currentPlayer->label->text = name;
  // Slots count from 1 and the list from 0: slot 3 is stored under "player3Name" and at index 2.
  playerNames[static_cast<std::size_t>(num - 1)] = name;
  recordDeathSound_.playerName = name;
  // SaveSound names its file after playerName, so the new name goes in first; after a rename the
  // held clip is written under the new name.
  recordDeathSound_.SaveSound();
  CloseEditScreen();
}

// The new photo goes to the file of the new name; the old name's file stays where it is.
void PlayerLibrary::StorePhoto(const std::string& file, int num) {
  auto& storage = app().Get<services::Storage>();
  // A missing full path becomes an empty one and ends like a failed write, before the preferences
  // or playerPictures change.
  const std::string path = storage.FullPath(file).value_or(std::filesystem::path()).string();
  if (path.empty() || !storage.Write(file, addPlayers_->imageBytes)) {
    Log("cannot write the photo " + file + "; the player keeps the old one");
    return;
  }
  if (playerImages_) playerImages_->Put(path, addPlayers_->picture);
  app().Get<services::Prefs>().SetString(SlotKey(num, "Picture"), path);
  playerPictures[static_cast<std::size_t>(num - 1)] = path;
  // currentPlayer is a plain pointer, but LoadImage takes shared ownership of its entry, so the
  // owning pointer is looked up in the list.
  for (const auto& entry : playersInLibrary) {
    if (entry.get() == currentPlayer) StartSequence(LoadImage(entry, path));
  }
}

// Runs last in a save, because it clears the photo and the clip that the earlier steps write out.
void PlayerLibrary::CloseEditScreen() {
  editPlayerScreen_.SetActive(false);
  addPlayers_->ClearPhoto();
  editPlayerImage_.sprite = emptyImage_.sprite;
  editPlayerImage_.color = emptyImage_.color;
  editPlayerImage_.picture = emptyImage_.picture;
  editPlayerInputField_.text.clear();
  oldPlayerName.clear();
  recordDeathSound_.ClearClip();
}

void PlayerLibrary::RemovePlayer() {
  if (!currentPlayer) return;
  const int num = currentPlayer->num;
  app().Get<services::Prefs>().SetString(SlotKey(num, "Name"), "");
  playerNames[static_cast<std::size_t>(num - 1)] = "";
  // The button is reached through the entry, so it leaves the list before the entry is erased. The
  // slot itself stays as "", and the other players keep their numbers.
  playerList_.RemoveChild(*currentPlayer->button);
  std::erase_if(playersInLibrary, [this](const auto& entry) { return entry.get() == currentPlayer; });
  currentPlayer = nullptr;
  ArrangeEntries();
  editPlayerScreen_.SetActive(false);
}

core::Sequence PlayerLibrary::PlayerExists() { return ShowMessage("playerExistsString"); }

core::Sequence PlayerLibrary::EmptyName() { return ShowMessage("emptyNameString"); }

// The field name is taken by value, so the sequence owns it after the caller has returned.
core::Sequence PlayerLibrary::ShowMessage(std::string field) {
  for (ui::Label* label : {&playerExistsAdd_, &playerExistsEdit_}) {
    label->text = localization_.Text(field);
    label->SetActive(true);
  }
  co_await core::Seconds(kMessageSeconds);
  playerExistsAdd_.SetActive(false);
  playerExistsEdit_.SetActive(false);
}

}  // namespace ww::roster
