// Building the library list behind the loading screen, and loading each entry's photo.
#include "roster/player_library.h"

#include <algorithm>
#include <cmath>

#include "platform/codec/jpeg.h"
#include "platform/core/app.h"
#include "platform/services/prefs.h"
#include "platform/services/storage.h"
#include "roster/add_players.h"
#include "roster/library_keys.h"
#include "roster/photo_picture.h"
#include "roster/player_images.h"

namespace ww::roster {
namespace {

// Fills the library list one player at a time while the loading screen is up. Start looks up the
// other screens' objects and runs LoadPlayers, which settles the slot count, reads the slots and
// makes an entry for each name that is not empty. For each entry it starts LoadImage and waits on
// the shared imageLoaded flag before going on; when all entries are done, LoadingScreen uncovers
// the menu. AddPlayer later takes the same path for a single slot, without the wait. Requests
// still running are held in requests_, so that OnDestroy can cancel them.
constexpr int kSeededPlayers = 5;
// The marker travels this far along the bar in one full pass.
constexpr float kEyesTravel = 45;

}  // namespace

// The label is read without a test; CreateEntry fills it before the entry joins the list.
void PlayerInLibrary::Reflect(core::Fields& fields) const {
  fields.Add("num", num).Add("imageLoaded", imageLoaded).Add("playerName", label->text);
}

PlayerLibrary::PlayerLibrary(ui::Canvas& canvas, text::Localization& localization,
                             RecordDeathSound& recordDeathSound)
    : canvas_(canvas),
      localization_(localization),
      recordDeathSound_(recordDeathSound),
      playerList_(canvas.Require<ui::Panel>("playersListContent")),
      noImage_(canvas.Require<ui::Image>("noImage")),
      emptyImage_(canvas.Require<ui::Image>("emptyImage")),
      editPlayerScreen_(canvas.Require<ui::Panel>("editPlayerScreen")),
      editPlayerInputField_(canvas.Require<ui::InputField>("editPlayerInputField")),
      editPlayerImage_(canvas.Require<ui::Image>("editPlayerImage")),
      loadingScreen_(canvas.Require<ui::Panel>("loadingScreen")),
      menuCanvas_(canvas.Require<ui::Panel>("canvas")),
      blackBox_(canvas.Require<ui::Panel>("blackBox")),
      loadingFill_(canvas.Require<ui::Image>("loadingFill")),
      loadingEyes_(canvas.Require<ui::Image>("loadingEyes")),
      playerExistsAdd_(canvas.Require<ui::Label>("playerExistsText")),
      playerExistsEdit_(canvas.Require<ui::Label>("playerExistsText2")) {
  // An entry made now proves the template right while the scene is built, not at the first load.
  ui::Widget& probe = canvas.Instantiate("playerEntry", playerList_, "0");
  // Slots count from 1, so key "0" cannot clash with a real entry. The parts are looked up and the
  // position read before the probe is taken out of the list.
  const bool complete = dynamic_cast<ui::Button*>(&probe) && canvas.FindAs<ui::Label>("playerEntryName0") &&
                        canvas.FindAs<ui::Image>("playerEntryImage0");
  entryGap_ = probe.rect.position;
  playerList_.RemoveChild(probe);
  if (!complete)
    throw std::runtime_error(
        "playerEntry{key} must be a button with playerEntryName{key} and "
        "playerEntryImage{key}");
}

void PlayerLibrary::Awake() {
  canvas_.OnClick("EditPlayerSaveButton", [this] { EditPlayerSaveButton(); });
  canvas_.OnClick("RemovePlayer", [this] { RemovePlayer(); });
}

void PlayerLibrary::Start() {
  addPlayers_ = app().FindAs<AddPlayers>(AddPlayers::kObjectName);
  if (!addPlayers_) Log("PlayerLibrary: no add screen, so the edit screen cannot save");
  // Looked up before LoadPlayers starts, because LoadImage hands its pictures to this cache.
  playerImages_ = app().FindAs<PlayerImages>(PlayerImages::kObjectName);
  if (!playerImages_) Log("PlayerLibrary: no PlayerImages, so the local game gets no photos");
  StartSequence(LoadPlayers());
}

void PlayerLibrary::OnDestroy() {
  // LoadImage forgets a request once it is done, so only those still awaited are left to cancel.
  if (auto* http = app().services().Find<services::Http>()) {
    for (const auto& request : requests_) http->Cancel(request);
  }
  requests_.clear();
}

void PlayerLibrary::SeedDefaultPlayers() {
  auto& prefs = app().Get<services::Prefs>();
  for (int slot = 1; slot <= kSeededPlayers; ++slot) {
    prefs.SetString(NameKey(slot), "Player " + std::to_string(slot));
    // With an empty path LoadImage makes no request and shows noImage.
    prefs.SetString(PictureKey(slot), "");
  }
  prefs.SetInt(kTotalPlayersKey, kSeededPlayers);
}

core::Sequence PlayerLibrary::LoadPlayers() {
  auto& prefs = app().Get<services::Prefs>();
  if (!prefs.HasKey(kTotalPlayersKey)) {
    // A first start, or a damaged store that lost the count but kept players.
    const int stored = HighestStoredSlot(prefs);
    // Seeding is only for a store with no players at all, since it overwrites slots 1 to 5. A
    // store with player3Name but no count gets the count 3.
    if (stored == 0) {
      SeedDefaultPlayers();
    } else {
      prefs.SetInt(kTotalPlayersKey, stored);
    }
  }
  totalPlayers = LibrarySlots(prefs);
  if (totalPlayers == 0) StartSequence(LoadingScreen());
  for (int slot = 1; slot <= totalPlayers; ++slot) {
    playerNames.push_back(prefs.GetString(NameKey(slot)));
    playerPictures.push_back(prefs.GetString(PictureKey(slot)));
  }
  for (std::size_t i = 0; i < playerNames.size(); ++i) {
    // Counted before the empty name is skipped, so gaps in the library also move the bar and it
    // still gets its full share.
    AdvanceProgress();
    if (playerNames[i].empty()) continue;
    auto entry = CreateEntry(static_cast<int>(i) + 1, playerNames[i]);
    // Cleared before LoadImage starts: without a request that sequence has nothing to wait for and
    // may set the flag at once. Clearing it afterwards could lose the signal and leave the wait
    // below hanging.
    imageLoaded = false;
    StartSequence(LoadImage(entry, playerPictures[i]));
    core::Until loaded([this] { return imageLoaded; });
    co_await loaded;
  }
  if (AllImagesLoaded()) SetupMainMenuPlayers();
}

void PlayerLibrary::AdvanceProgress() {
  // With five players each call adds 0.2 to the fill and moves the marker by 9. The total is at
  // least 1 here, as the calling loop has no turns for an empty library.
  const float share = 1.0f / static_cast<float>(totalPlayers);
  loadingFill_.fillAmount += share;
  loadingEyes_.rect.position = {loadingEyes_.rect.position.x + kEyesTravel * share, 0};
}

std::shared_ptr<PlayerInLibrary> PlayerLibrary::CreateEntry(int num, const std::string& name) {
  const std::string key = std::to_string(num);
  auto entry = std::make_shared<PlayerInLibrary>();
  entry->num = num;
  // The unchecked cast and lookups rely on the constructor having tested the template.
  entry->button = static_cast<ui::Button*>(&canvas_.Instantiate("playerEntry", playerList_, key));
  entry->label = canvas_.FindAs<ui::Label>("playerEntryName" + key);
  entry->image = canvas_.FindAs<ui::Image>("playerEntryImage" + key);
  entry->label->text = name;
  // The handler holds a bare pointer, so the entry must live as long as its button can be clicked.
  entry->button->onClick.push_back([this, raw = entry.get()] { EditPlayer(*raw); });
  playersInLibrary.push_back(entry);
  ArrangeEntries();
  return entry;
}

// Rows of as many entries as the list is wide; the template's own position is the gap.
void PlayerLibrary::ArrangeEntries() {
  if (playersInLibrary.empty()) return;
  const ui::Vec2 gap = entryGap_;
  const ui::Vec2 step = playersInLibrary.front()->button->rect.size + gap;
  // A list 640 wide with a gap of 20 and entries of 180 has a step of 200, and 620 / 200 gives 3
  // columns. At least one column is kept, or a narrow list would divide by zero below.
  const int columns = std::max(1, static_cast<int>((playerList_.rect.size.x - gap.x) / step.x));
  for (std::size_t i = 0; i < playersInLibrary.size(); ++i) {
    const int column = static_cast<int>(i) % columns;
    const int row = static_cast<int>(i) / columns;
    playersInLibrary[i]->button->rect.position = {gap.x + step.x * column, gap.y + step.y * row};
  }
  // Rounded up, so 7 entries in 3 columns take (7 + 2) / 3 = 3 rows.
  const int rows = (static_cast<int>(playersInLibrary.size()) + columns - 1) / columns;
  playerList_.rect.size.y = gap.y + step.y * rows;
}

void PlayerLibrary::AddPlayer() {
  auto& prefs = app().Get<services::Prefs>();
  // The count, name and picture of the new player must be stored before this call, with the player
  // in the last slot.
  totalPlayers = prefs.GetInt(kTotalPlayersKey);
  playerNames.push_back(prefs.GetString(NameKey(totalPlayers)));
  playerPictures.push_back(prefs.GetString(PictureKey(totalPlayers)));
  auto entry = CreateEntry(totalPlayers, playerNames.back());
  StartSequence(LoadImage(entry, playerPictures.back()));
}

bool PlayerLibrary::AllImagesLoaded() const {
  // True for an empty list, so a library whose names are all empty still gets past the loading
  // screen.
  return std::all_of(playersInLibrary.begin(), playersInLibrary.end(),
                     [](const auto& entry) { return entry->imageLoaded; });
}

// An entry can leave the list while its photo loads. LoadImage's own reference keeps the entry
// alive, but its widgets are touched only if this still finds it.
bool PlayerLibrary::IsShown(const PlayerInLibrary& entry) const {
  return std::any_of(playersInLibrary.begin(), playersInLibrary.end(),
                     [&entry](const auto& shown) { return shown.get() == &entry; });
}

void PlayerLibrary::ShowNoImage(PlayerInLibrary& entry) {
  entry.image->sprite = noImage_.sprite;
  entry.image->color = noImage_.color;
  entry.image->picture = nullptr;
}

// Only a path inside the data folder is read; a stored path that points elsewhere (an edited or
// foreign preferences file) is refused.
std::optional<std::string> PlayerLibrary::PhotoUrl(const std::string& path) const {
  const auto& storage = app().Get<services::Storage>();
  const auto root = storage.FullPath("");
  const std::filesystem::path stored(path);
  if (!root || !stored.is_absolute()) return std::nullopt;
  // With the root /data, "/data/x/../Ana.jpg" comes out as "Ana.jpg", while "/data/../etc/a.jpg"
  // comes out as "../etc/a.jpg" and is refused. The folder itself gives "." and is refused too.
  const std::filesystem::path relative =
      stored.lexically_normal().lexically_relative(root->lexically_normal());
  if (relative.empty() || *relative.begin() == ".." || relative == ".") return std::nullopt;
  return storage.FileUrl(relative.string());
}

services::HttpHandle PlayerLibrary::Read(const std::string& url, services::HttpBody body) {
  auto* http = app().services().Find<services::Http>();
  if (!http) {
    Log("no file loader for " + url);
    return nullptr;
  }
  requests_.push_back(http->Get(url, body));
  return requests_.back();
}

void PlayerLibrary::Forget(const services::HttpHandle& request) { std::erase(requests_, request); }

// Both parameters are taken by value because the sequence outlives the call: a reference into
// playerPictures would dangle once AddPlayer makes the vector grow.
core::Sequence PlayerLibrary::LoadImage(std::shared_ptr<PlayerInLibrary> entry, std::string path) {
  const auto url = path.empty() ? std::nullopt : PhotoUrl(path);
  if (!path.empty() && !url) Log("photo path " + path + " is outside the data folder; showing noImage");
  const services::HttpHandle request = url ? Read(*url, services::HttpBody::kPicture) : nullptr;
  if (request) {
    core::Until done([request] { return request->done; });
    co_await done;
    Forget(request);
  }
  std::optional<codec::Image> image;
  if (request && !request->response.ok()) {
    Log("photo " + path + " cannot be read (" + request->response.error + "); showing noImage");
  } else if (request) {
    image = codec::DecodeJpeg(request->response.body, 4);
    if (!image) Log("photo " + path + " is not a JPEG; showing noImage");
  }
  // Set on failure as well, so a photo that cannot be read does not hold up AllImagesLoaded.
  entry->imageLoaded = true;
  const auto picture = image ? ToPicture(*image) : nullptr;
  if (IsShown(*entry) && picture) {
    entry->image->picture = picture;
    entry->image->color = ui::Color{};  // a photo shows untinted
  } else if (IsShown(*entry)) {
    ShowNoImage(*entry);
  }
  // Stored even if the entry has left the list, under the path as the preferences hold it, which
  // is the key the seating list searches by. A failed photo adds nothing.
  if (picture && playerImages_) playerImages_->Put(path, picture);
  // Set last, so the widget and the cache are up to date before LoadPlayers goes on to the next
  // entry.
  imageLoaded = true;
}

void PlayerLibrary::SetupMainMenuPlayers() { StartSequence(LoadingScreen()); }

core::Sequence PlayerLibrary::LoadingScreen() {
  co_await core::Seconds(1);
  loadingScreen_.SetActive(false);
  menuCanvas_.SetActive(true);
  blackBox_.SetActive(false);
}

void PlayerLibrary::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  std::vector<const PlayerInLibrary*> entries;
  for (const auto& entry : playersInLibrary) entries.push_back(entry.get());
  fields.Add("playerNames", playerNames)
      .Add("playerPictures", playerPictures)
      .Add("playersInLibrary", entries)
      .Add("totalPlayers", totalPlayers)
      .Add("currentPlayer", currentPlayer)
      .Add("oldPlayerName", oldPlayerName)
      .Add("imageLoaded", imageLoaded);
}

}  // namespace ww::roster
