// The player library of the main menu: the device's lasting roster (names and photo paths in the
// preferences store, photos and death sounds in the data folder), listed as entries that open
// the edit screen, built behind a loading screen with a progress bar when the menu opens.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/services/http.h"
#include "platform/ui/canvas.h"
#include "text/localization.h"

namespace ww::roster {

class AddPlayers;
class PlayerImages;
class RecordDeathSound;

// One shown entry: the button "playerEntry" + slot with the player's photo and name.
struct PlayerInLibrary : core::Reflectable {
  int num = 0;  // the slot number, from 1
  bool imageLoaded = false;
  ui::Button* button = nullptr;
  ui::Label* label = nullptr;
  ui::Image* image = nullptr;

  void Reflect(core::Fields& fields) const override;
  std::string ReflectName() const override { return button->name(); }
};

class PlayerLibrary : public core::Behaviour {
 public:
  static constexpr const char* kObjectName = "PlayerLibrary";
  // How long a refused name's message stays on the add and the edit screen.
  static constexpr double kMessageSeconds = 5;

  PlayerLibrary(ui::Canvas& canvas, text::Localization& localization, RecordDeathSound& recordDeathSound);
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  core::Sequence LoadPlayers();
  // The add screen stored slot "totalPlayers": show it and load its photo.
  void AddPlayer();
  core::Sequence LoadImage(std::shared_ptr<PlayerInLibrary> entry, std::string path);
  bool AllImagesLoaded() const;
  // Where the menu's scenery takes the loaded faces; it closes the loading screen when done. The
  // scenery is not built yet, so this closes the loading screen itself.
  void SetupMainMenuPlayers();
  core::Sequence LoadingScreen();

  void EditPlayer(PlayerInLibrary& entry);
  core::Sequence LoadSound();
  void EditPlayerSaveButton();
  void RemovePlayer();
  core::Sequence PlayerExists();
  core::Sequence EmptyName();

  std::vector<std::string> playerNames;     // by slot − 1, removed slots as ""
  std::vector<std::string> playerPictures;  // by slot − 1: full photo paths or ""
  std::vector<std::shared_ptr<PlayerInLibrary>> playersInLibrary;
  int totalPlayers = 0;
  PlayerInLibrary* currentPlayer = nullptr;
  std::string oldPlayerName;
  bool imageLoaded = false;

  // The process-wide photo cache; null only when the scene lacks one (logged).
  PlayerImages* playerImages() const { return playerImages_; }

  void Reflect(core::Fields& fields) const override;

 private:
  void SeedDefaultPlayers();
  void AdvanceProgress();
  std::shared_ptr<PlayerInLibrary> CreateEntry(int num, const std::string& name);
  void ArrangeEntries();
  bool IsShown(const PlayerInLibrary& entry) const;
  void ShowNoImage(PlayerInLibrary& entry);
  std::optional<std::string> PhotoUrl(const std::string& path) const;
  // Starts reading a local file; null (logged) when there is no Http service.
  services::HttpHandle Read(const std::string& url, services::HttpBody body);
  void Forget(const services::HttpHandle& request);
  core::Sequence ShowMessage(std::string field);
  void StorePhoto(const std::string& file, int num);
  void CloseEditScreen();

  ui::Canvas& canvas_;
  text::Localization& localization_;
  RecordDeathSound& recordDeathSound_;
  AddPlayers* addPlayers_ = nullptr;  // lends the edit screen its working name and photo
  PlayerImages* playerImages_ = nullptr;
  ui::Widget& playerList_;
  ui::Image& noImage_;
  ui::Image& emptyImage_;
  ui::Panel& editPlayerScreen_;
  ui::InputField& editPlayerInputField_;
  ui::Image& editPlayerImage_;
  ui::Panel& loadingScreen_;
  ui::Panel& menuCanvas_;
  ui::Panel& blackBox_;
  ui::Image& loadingFill_;
  ui::Image& loadingEyes_;
  ui::Label& playerExistsAdd_;
  ui::Label& playerExistsEdit_;
  ui::Vec2 entryGap_;
  std::vector<services::HttpHandle> requests_;
};

}  // namespace ww::roster
