// The browser is a few widgets on the scene's canvas, rebuilt for every folder; presses only
// note what to do, and Poll does it, so no button is freed inside its own click.
#include "platform/desktop/picture_browser.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace ww::desktop {
namespace {

namespace fs = std::filesystem;

// Shows one folder at a time in an overlay on the scene's canvas and reports the outcome through a
// shared ImagePick. Open finds the canvas and ShowFolder builds the widgets; their click handlers
// just set nextFolder_, chosen_ or cancel_, which the next Poll turns into another ShowFolder or a
// Close. Close writes the result into the pick the caller holds and clears pending presses. The
// canvas owns the overlay, so a flag shared with it tells the browser whether its raw pointers may
// still be followed.
constexpr int kOverlayOrder = 500;
constexpr float kCardWidth = 1400;
// ShowFolder's fixed offsets are fitted to this height: the title ends at 94, the list runs from
// 110 to 750 and the buttons from 780 to 868. Changing it means moving those too.
constexpr float kCardHeight = 900;
constexpr float kRowHeight = 76;

std::string Lower(std::string text) {
  // The parameter is unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold for bytes outside ASCII.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool IsPictureName(const std::string& name) {
  const std::string extension = Lower(fs::path(name).extension().string());
  return extension == ".jpg" || extension == ".jpeg" || extension == ".png";
}

// XDG_PICTURES_DIR="$HOME/Pictures" in the user-dirs file, with $HOME put in.
std::optional<fs::path> XdgPictures(const fs::path& file, const std::string& home) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    // The length test rejects a line that stops right after the opening quote, which would
    // otherwise pass for the closing one and make the length below wrap around.
    if (!line.starts_with(key) || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.starts_with("$HOME")) value = home + value.substr(5);
    // An empty or relative value does not end the search; a later line may still give an absolute
    // path.
    if (!value.empty() && fs::path(value).is_absolute()) return fs::path(value);
  }
  return std::nullopt;
}

ui::Color Hex(const char* text) { return ui::ParseColor(text).value_or(ui::Color{}); }

// With anchor and pivot both at zero, position is the offset between the same corner of parent and
// widget, so callers can lay out in plain card coordinates.
void Place(ui::Widget& widget, ui::Vec2 position, ui::Vec2 size) {
  widget.rect.anchor = {0, 0};
  widget.rect.pivot = {0, 0};
  widget.rect.position = position;
  widget.rect.size = size;
}

ui::Label& AddLabel(ui::Widget& parent, const std::string& name, const std::string& text, float fontSize) {
  auto& label = parent.AddChild(std::make_unique<ui::Label>(name));
  label.text = text;
  label.fontSize = fontSize;
  label.wrap = false;
  return label;
}

// The browser's root widget; it tells the browser when it goes, with its canvas or on its own.
class Overlay : public ui::Panel {
 public:
  explicit Overlay(std::shared_ptr<bool> shown) : Panel("pictureBrowser"), shown_(std::move(shown)) {
    *shown_ = true;
  }
  ~Overlay() override { *shown_ = false; }

 private:
  // Shared ownership keeps the flag valid for the destructor's write even if the browser is
  // destroyed before the canvas.
  std::shared_ptr<bool> shown_;
};

}  // namespace

fs::path PicturesFolder(const std::function<const char*(const char*)>& getenv) {
  const char* homeText = getenv("HOME");
  const std::string home = homeText ? homeText : "";
  const char* config = getenv("XDG_CONFIG_HOME");
  // An empty XDG_CONFIG_HOME counts as unset.
  const fs::path configFolder = config && *config ? fs::path(config) : fs::path(home) / ".config";
  std::error_code error;
  // The error_code overload makes a missing or unreadable folder a plain false instead of an
  // exception, so the next candidate is tried.
  if (auto xdg = XdgPictures(configFolder / "user-dirs.dirs", home); xdg && fs::is_directory(*xdg, error))
    return *xdg;
  if (!home.empty() && fs::is_directory(fs::path(home) / "Pictures", error))
    return fs::path(home) / "Pictures";
  if (!home.empty() && fs::is_directory(home, error)) return home;
  return "/";
}

std::vector<PictureEntry> ListPictures(const fs::path& folder) {
  std::vector<PictureEntry> folders, files;
  std::error_code error;
  // Neither opening nor advancing throws; an error ends the loop and keeps what was gathered so
  // far.
  for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    std::error_code kind;
    if (it->is_directory(kind)) {
      folders.push_back({name, true});
    } else if (it->is_regular_file(kind) && IsPictureName(name)) {
      files.push_back({name, false});
    }
  }
  const auto byName = [](const PictureEntry& a, const PictureEntry& b) {
    return Lower(a.name) < Lower(b.name);
  };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  folders.insert(folders.end(), files.begin(), files.end());
  // Files come last, so they are cut first: 498 folders and 10 pictures leave all the folders and
  // 2 pictures.
  if (folders.size() > kMaximumEntries) folders.resize(kMaximumEntries);
  return folders;
}

PictureBrowser::PictureBrowser(core::App& app, fs::path startFolder)
    : app_(app), folder_(std::move(startFolder)) {}

std::shared_ptr<const services::ImagePick> PictureBrowser::Open(services::ImageSource) {
  // Whoever holds the earlier pick sees it end as cancelled before a new one starts.
  if (open_) Close(services::ImagePick::Status::Canceled, "");
  open_ = std::make_shared<services::ImagePick>();
  // Close resets open_, so this copy is what lets the failure path below still return the finished
  // pick.
  const auto pick = open_;
  canvas_ = app_.FindAs<ui::Canvas>(ui::Canvas::kObjectName);
  if (!canvas_) {
    app_.log().Line("image picker: this scene has no screen to show it on");
    Close(services::ImagePick::Status::Canceled, "");
    return pick;
  }
  ShowFolder(folder_);
  return pick;
}

void PictureBrowser::Poll(double) {
  if (!open_) return;
  // Tested before the presses, since after a scene change canvas_ and overlay_ point at destroyed
  // widgets. Of the presses, cancel wins over a chosen file, and that over a folder change.
  if (!*overlayShown_) {
    canvas_ = nullptr;  // the overlay went with the scene
    overlay_ = nullptr;
    Close(services::ImagePick::Status::Canceled, "");
  } else if (cancel_) {
    Close(services::ImagePick::Status::Canceled, "");
  } else if (chosen_) {
    // string() makes a separate copy, so the path survives Close resetting chosen_.
    Close(services::ImagePick::Status::Picked, chosen_->string());
  } else if (nextFolder_) {
    // The exchange clears the request before the rebuild, and its temporary keeps the path alive
    // until ShowFolder returns.
    ShowFolder(*std::exchange(nextFolder_, std::nullopt));
  }
}

void PictureBrowser::ShowFolder(const fs::path& folder) {
  // The old overlay has to go before the new one is made: both share one flag, and the old
  // destructor running later would mark the new overlay as gone.
  RemoveOverlay();
  folder_ = folder;
  auto& overlay = canvas_->root().AddChild(std::make_unique<Overlay>(overlayShown_));
  overlay.rect.stretch = true;
  overlay.rect.size = {0, 0};
  overlay.sprite = "white";
  overlay.color = Hex("#0b0f18e8");
  overlay.raycastTarget = true;
  overlay.sortingOrder = kOverlayOrder;
  overlay_ = &overlay;
  auto& card = overlay.AddChild(std::make_unique<ui::Panel>("pictureBrowserCard"));
  card.sprite = "panel";
  card.color = Hex("#27324a");
  card.raycastTarget = true;
  card.rect.size = {kCardWidth, kCardHeight};
  auto& title = AddLabel(card, "pictureBrowserFolder", folder.string(), 32);
  Place(title, {40, 24}, {kCardWidth - 80, 70});
  title.alignment = ui::Alignment::Left;
  auto& list = card.AddChild(std::make_unique<ui::ScrollView>("pictureBrowserList"));
  Place(list, {40, 110}, {kCardWidth - 80, 640});
  auto& content = list.AddChild(std::make_unique<ui::Panel>("pictureBrowserContent"));
  const std::vector<PictureEntry> entries = ListPictures(folder);
  // The content is at least as tall as the list's 640: 5 rows need 380 and get 640, 10 rows get
  // 760.
  Place(content, {0, 0},
        {kCardWidth - 80, std::max(640.0f, kRowHeight * static_cast<float>(entries.size()))});
  for (std::size_t i = 0; i < entries.size(); ++i)
    AddEntry(content, entries[i], kRowHeight * static_cast<float>(i));
  if (entries.empty())
    Place(AddLabel(content, "pictureBrowserEmpty", "No folders or pictures here", 32), {0, 0},
          {kCardWidth - 80, 80});
  auto& up = AddButton(card, "pictureBrowserUp", "Up", {40, 780}, {300, 88});
  // The root is its own parent path, so there the button is disabled.
  up.interactable = folder.parent_path() != folder;
  up.onClick.push_back([this] { nextFolder_ = folder_.parent_path(); });
  auto& cancel = AddButton(card, "pictureBrowserCancel", "Cancel", {kCardWidth - 340, 780}, {300, 88});
  cancel.onClick.push_back([this] { cancel_ = true; });
}

void PictureBrowser::AddEntry(ui::Widget& content, const PictureEntry& entry, float top) {
  // Relies on ShowFolder having set folder_ already. The handlers capture the full path by value
  // because entry does not outlive the building of the list.
  const fs::path path = folder_ / entry.name;
  auto& button = AddButton(content, "pictureBrowserEntry", entry.isFolder ? entry.name + "/" : entry.name,
                           {0, top}, {kCardWidth - 80, kRowHeight - 8});
  button.color = Hex(entry.isFolder ? "#323e57" : "#2b3650");
  // The cast holds because AddButton gives the button a Label as its child.
  static_cast<ui::Label&>(*button.children().front()).alignment = ui::Alignment::Left;
  if (entry.isFolder) {
    button.onClick.push_back([this, path] { nextFolder_ = path; });
  } else {
    button.onClick.push_back([this, path] { chosen_ = path; });
  }
}

ui::Button& PictureBrowser::AddButton(ui::Widget& parent, const std::string& name, const std::string& caption,
                                      ui::Vec2 position, ui::Vec2 size) {
  auto& button = parent.AddChild(std::make_unique<ui::Button>(name));
  Place(button, position, size);
  button.color = Hex("#323e57");
  auto& label = AddLabel(button, name + "Text", caption, 30);
  label.rect.stretch = true;
  label.rect.size = {-40, 0};
  return button;
}

void PictureBrowser::Close(services::ImagePick::Status status, const std::string& path) {
  RemoveOverlay();
  chosen_.reset();
  nextFolder_.reset();
  cancel_ = false;
  if (!open_) return;
  open_->status = status;
  open_->path = path;
  open_.reset();
}

void PictureBrowser::RemoveOverlay() {
  // The flag is read before canvas_ is touched; if the overlay went with its canvas, there is
  // nothing left to remove and only the pointer is dropped.
  if (overlay_ && *overlayShown_) canvas_->root().RemoveChild(*overlay_);
  overlay_ = nullptr;
}

}  // namespace ww::desktop
