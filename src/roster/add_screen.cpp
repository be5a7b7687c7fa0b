// The add screens' photo: picking, loading and re-encoding a file, and the in-app camera's feed.
#include "roster/add_screen.h"

#include <algorithm>

#include "platform/codec/jpeg.h"
#include "platform/core/app.h"
#include "platform/services/file_io.h"
#include "platform/services/prefs.h"
#include "platform/services/storage.h"
#include "roster/camera_photo.h"
#include "roster/photo_picture.h"
#include "roster/player_files.h"
#include "roster/player_images.h"

namespace ww::roster {
namespace {

// Turns a picked file or a camera frame into one chosen photo, held as a path, JPEG bytes and a
// decoded picture. Both routes end in LoadImage, which reads the file through the HTTP service and
// hands the result to the derived screen's ShowPreview. A counter raised by each load and by
// ClearPhoto tells a waiting load that it is out of date. The feed methods start a device, put new
// frames into the live view and cut shots from the latest one. For saving, StorePhoto comes before
// StoreSlot, because its result is the slot's picture value.
constexpr const char* kNotAPicture = "That file is not a picture that can be read.";
constexpr const char* kNoCamera = "The camera is not available.";

}  // namespace

AddScreen::AddScreen(ui::Canvas& canvas, ui::WidgetScope screen, std::string_view takePhotoButton)
    : canvas_(canvas),
      screen_(screen),
      kamera_(screen.Require<ui::Panel>("kamera")),
      cameraStream_(screen.Require<ui::Image>("cameraStream")),
      takePhotoButton_(screen.Require<ui::Button>(takePhotoButton)),
      loadingImageText_(screen.Require<ui::Label>("loadingImageText")),
      cameraMessageText_(screen.Require<ui::Label>("cameraMessageText")) {}

void AddScreen::BindPhotoButtons() {
  // The main menu's add and edit screens each have their own photo buttons.
  screen_.OnEachClick("AddPhotoFromCamera", [this] { AddPhotoFromCamera(); });
  screen_.OnEachClick("AddPhotoFromGallery", [this] { AddPhotoFromGallery(); });
  screen_.OnClick("CameraBackButton", [this] { CameraBackButton(); });
}

void AddScreen::FindServices() {
  playerImages_ = app().FindAs<PlayerImages>(PlayerImages::kObjectName);
  // A missing cache is allowed: playerImages() then returns null, and callers check for it.
  if (!playerImages_) Log(name() + ": no PlayerImages, so new photos reach no other screen");
  auto* picker = app().services().Find<services::ImagePicker>();
  const bool cameraApplication = picker && picker->HasCameraApplication();
  for (ui::Widget* button : screen_.FindAll("AddPhotoFromCamera")) button->SetActive(cameraApplication);
}

void AddScreen::OnDestroy() {
  StopFeed();
  // request_ is null when no load is under way, so there is nothing to cancel.
  if (auto* http = app().services().Find<services::Http>(); http && request_) http->Cancel(request_);
}

void AddScreen::AddPhotoFromCamera() { StartSequence(PickPhoto(services::ImageSource::kCamera)); }

void AddScreen::AddPhotoFromGallery() { StartSequence(PickPhoto(services::ImageSource::kGallery)); }

core::Sequence AddScreen::PickPhoto(services::ImageSource source) {
  // StorePhoto treats an empty path as no photo, so a save made while the picker is open stores
  // none.
  photoPath.clear();
  auto* picker = app().services().Find<services::ImagePicker>();
  if (!picker) {
    Log("no image picker on this device");
    co_return;
  }
  const auto pick = picker->Open(source);
  core::Until closed([pick] { return pick->status != services::ImagePick::Status::Open; });
  co_await closed;
  if (pick->status != services::ImagePick::Status::Picked || pick->path.empty()) {
    Log("image picker closed without a picture; no photo chosen");
    ClearPhoto();
    co_return;
  }
  photoPath = pick->path;
  co_await LoadImage(pick->path);
}

core::Sequence AddScreen::LoadImage(std::string path) {
  // Takes a number for this load. If load 1 is still waiting when load 2 starts, loads_ is 2; load
  // 1 then finds 1 != 2 and leaves without touching the photo or the label.
  const std::uint64_t load = ++loads_;
  // The label holds the loading text in the player's language unless a message stands in it.
  if (messages_ == 0) loadingText_ = loadingImageText_.text;
  loadingImageText_.text = loadingText_;
  loadingImageText_.SetActive(true);
  auto* http = app().services().Find<services::Http>();
  const std::filesystem::path file(path);
  // Without an HTTP service, or for a relative path, there is no request; the image stays empty
  // and the load ends in the failure branch.
  request_ = http && file.is_absolute() ? http->Get(services::FileUrlOf(file), services::HttpBody::kPicture)
                                        : nullptr;
  // A local copy, because a later load may replace request_ while this one waits.
  const services::HttpHandle request = request_;
  std::optional<codec::Image> image;
  if (request) {
    core::Until done([request] { return request->done; });
    co_await done;
    if (request->response.ok()) image = codec::DecodeImage(request->response.body, 4);
  }
  if (load != loads_) co_return;  // a later choice replaced this one
  request_.reset();
  if (!image) {
    Log("photo " + path + " cannot be read as a picture" +
        (request && !request->response.ok() ? " (" + request->response.error + ")" : std::string()) +
        "; no photo chosen");
    // Must come before the message: it hides the label and raises loads_, and ShowLoadMessage then
    // notes the new count and shows the label again.
    ClearPhoto();
    co_await ShowLoadMessage(kNotAPicture);
    co_return;
  }
  // Re-encoding means that the stored photo is a JPEG whatever readable format was picked.
  imageBytes = codec::EncodeJpeg(*image, kJpegQuality);
  picture = ToPicture(*image);
  ShowPreview(picture);
  loadingImageText_.SetActive(false);
}

core::Sequence AddScreen::ShowLoadMessage(std::string text) {
  const std::uint64_t load = loads_;
  ++messages_;
  loadingImageText_.text = std::move(text);
  loadingImageText_.SetActive(true);
  co_await core::Seconds(kMessageSeconds);
  // A load or clear since the message began owns the label now, so it is left alone.
  if (load == loads_) loadingImageText_.SetActive(false);
  // Messages can overlap. With two running, the first to end brings the count to 1 and leaves the
  // text; the second brings it to 0 and restores the loading text.
  if (--messages_ == 0) loadingImageText_.text = loadingText_;
}

void AddScreen::ShowOn(ui::Image& target, const ui::Image& blank,
                       const std::shared_ptr<const ui::Picture>& shown) {
  target.sprite = blank.sprite;
  target.color = shown ? ui::Color{} : blank.color;
  target.picture = shown ? shown : blank.picture;
}

void AddScreen::ClearPhoto() {
  // Outdates a load still waiting, which would otherwise bring back the photo cleared here.
  ++loads_;
  photoPath.clear();
  imageBytes.clear();
  picture.reset();
  loadingImageText_.SetActive(false);
  ShowPreview(nullptr);
}

void AddScreen::StartFeed(int width, int height) {
  auto* camera = app().services().Find<services::Camera>();
  if (!camera) {
    Log("no camera service on this device");
    return;
  }
  const int devices = static_cast<int>(camera->Devices().size());
  // With a single device, a wish for the front camera gives 1 >= 1 and falls back to device 0.
  // With an empty list the number is passed on unchanged, and the result of Start decides.
  int device = frontCamera ? 1 : 0;
  if (device >= devices && devices > 0) {
    Log("camera " + std::to_string(device) + " is missing; using camera 0");
    device = 0;
  }
  // Forgets the last frame shown, so a new feed that repeats its number is still drawn.
  shownFrame_ = 0;
  if (camera->Start(device, width, height, kCameraFramesPerSecond)) ShowFeed();
}

void AddScreen::ReadStoredCamera() {
  if (auto* camera = app().services().Find<services::Camera>()) camera->RequestPermission();
  auto& prefs = app().Get<services::Prefs>();
  if (!prefs.HasKey("frontCamera")) prefs.SetInt("frontCamera", 0);
  // The value 1 means front; any other number means back.
  frontCamera = prefs.GetInt("frontCamera") == 1;
}

void AddScreen::OpenStoredCamera() {
  kamera_.SetActive(true);
  StartFeed(kScreenWidth, kScreenHeight);
}

void AddScreen::SwitchStoredCamera() {
  frontCamera = !frontCamera;
  app().Get<services::Prefs>().SetInt("frontCamera", frontCamera ? 1 : 0);
  StopFeed();
  StartFeed(kScreenWidth, kScreenHeight);
}

void AddScreen::FollowStoredCamera() {
  // Mirrors the view alone; the shot gets frontCamera separately through CutSquare.
  cameraStream_.rect.scale.x = frontCamera ? -1.0f : 1.0f;
  if (kamera_.ActiveInHierarchy()) ShowFeed();
}

core::Sequence AddScreen::TakeCentredShot(std::string file, std::string shownPath) {
  co_await core::EndOfFrame();
  // Read after the wait, as the feed may have stopped in the meantime; no frame leaves the panel
  // and the earlier photo as they are.
  const auto frame = LiveFrame();
  if (!frame) co_return;
  // A portrait frame gives the square as wide as the frame instead of reaching past its sides.
  const codec::Image square = CutSquare(*frame, CentreSquare(frame->width, frame->height), frontCamera);
  StopFeed();
  kamera_.SetActive(false);
  KeepShot(square, file, shownPath);
}

void AddScreen::StopFeed() {
  if (auto* camera = app().services().Find<services::Camera>()) camera->Stop();
}

void AddScreen::CameraBackButton() {
  kamera_.SetActive(false);
  StopFeed();
}

void AddScreen::ShowFeed() {
  auto* camera = app().services().Find<services::Camera>();
  const bool live = camera && camera->IsPlaying();
  cameraMessageText_.text = kNoCamera;
  cameraMessageText_.SetActive(!live);
  // The shutter and the message are updated on every call, even when no new frame arrives.
  takePhotoButton_.interactable = live;
  const auto frame = live ? camera->Frame() : nullptr;
  // Skips a frame already shown, and one without size, which would make FitView divide by zero.
  if (!frame || frame->number == shownFrame_ || frame->width <= 0 || frame->height <= 0) return;
  shownFrame_ = frame->number;
  auto shown = std::make_shared<ui::Picture>();
  shown->width = frame->width;
  shown->height = frame->height;
  shown->rgba = frame->rgba;
  shown->version = frame->number;
  cameraStream_.picture = std::move(shown);
  cameraStream_.color = ui::Color{};
  FitView(*frame);
}

// Keeps the view inside its frame at the feed's aspect ratio.
void AddScreen::FitView(const services::CameraFrame& frame) {
  aspectRatio = static_cast<float>(frame.width) / static_cast<float>(frame.height);
  const ui::Widget* box = cameraStream_.parent();
  if (!box) return;
  const ui::Vec2 room = box->Size();
  // A 640 × 480 feed has ratio 1.33. In a room of 800 × 300, 800 > 400, so the height limits it
  // and the view is 400 × 300; in 400 × 400, 400 < 533, so the width limits it and the view is
  // again 400 × 300.
  const bool wider = room.x > room.y * aspectRatio;
  cameraStream_.rect.size =
      wider ? ui::Vec2{room.y * aspectRatio, room.y} : ui::Vec2{room.x, room.x / aspectRatio};
}

std::shared_ptr<const services::CameraFrame> AddScreen::LiveFrame() const {
  auto* camera = app().services().Find<services::Camera>();
  auto frame = camera && camera->IsPlaying() ? camera->Frame() : nullptr;
  if (!frame) Log("camera: no picture to take; nothing stored");
  return frame;
}

void AddScreen::KeepShot(const codec::Image& square, const std::string& file, const std::string& shownPath) {
  photoPath = shownPath;
  imageBytes = codec::EncodeJpeg(square, kJpegQuality);
  auto& storage = app().Get<services::Storage>();
  const auto path = storage.FullPath(file);
  // Empty bytes are tested first, so a failed encoding does not overwrite the file.
  if (imageBytes.empty() || !path || !storage.Write(file, imageBytes)) {
    Log("cannot write the camera shot " + file + "; no photo chosen");
    ClearPhoto();
    return;
  }
  // The preview comes from the written file, and the load replaces imageBytes with its own
  // encoding; photoPath keeps shownPath unless the load fails.
  StartSequence(LoadImage(path->string()));
}

std::string AddScreen::StorePhoto() {
  // Both are needed: the path marks a new choice, and the bytes are what gets written.
  if (photoPath.empty() || imageBytes.empty()) return "";
  auto& storage = app().Get<services::Storage>();
  const std::string file = PhotoFileName(nameOfPlayer);
  const auto path = storage.FullPath(file);
  if (!path || !storage.Write(file, imageBytes)) {
    Log("cannot write the photo " + file + "; the player is added without one");
    return "";
  }
  return path->string();
}

void AddScreen::StoreSlot(int slot, const std::string& pictureValue) {
  auto& prefs = app().Get<services::Prefs>();
  // Slot 3 gives the keys "player3Name" and "player3Picture".
  prefs.SetString("player" + std::to_string(slot) + "Name", nameOfPlayer);
  prefs.SetString("player" + std::to_string(slot) + "Picture", pictureValue);
  // The total becomes the slot itself, so this suits appending; an earlier slot would lower the
  // total and drop the later players from the count.
  prefs.SetInt("totalPlayers", slot);
}

void AddScreen::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  fields.Add("nameOfPlayer", nameOfPlayer)
      .Add("photoPath", photoPath)
      .Add("hasImageBytes", !imageBytes.empty())
      .Add("photoWidth", picture ? picture->width : 0)
      .Add("photoHeight", picture ? picture->height : 0)
      .Add("frontCamera", frontCamera)
      .Add("aspectRatio", aspectRatio)
      .Add("viewMirrored", cameraStream_.rect.scale.x < 0);
}

}  // namespace ww::roster
