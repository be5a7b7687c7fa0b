// Keeping the downloaded content current: the first-start download, the digest check against the
// content server, and the download passes it asks for.
#include <algorithm>

#include "platform/core/app.h"
#include "platform/services/deployment.h"
#include "platform/services/prefs.h"
#include "platform/services/storage.h"
#include "platform/services/url.h"
#include "text/content_digest.h"
#include "text/localization.h"

namespace ww::text {
namespace {

// Start either checks the stored files or, on a device without the first-time key, downloads them
// all. A check compares digests for both kinds of file and sets their download flags; it then
// loads the language or starts a download pass, and each pass ends by starting a new check. The
// two flags carry the decision from one sequence to the other, and the pass counter ends the
// cycle. Requests under way are kept in a list so that destroying the behaviour can cancel them.
constexpr const char* kFirstTimeKey = "firstTimeDataDownloaded";

}  // namespace

void Localization::Start() {
  state = SceneKindOf(scene().name());
  table_ = KeyTargets(static_cast<SceneKind>(state));
  loaded = false;
  // Only the key's presence counts, not its value.
  if (app().Get<services::Prefs>().HasKey(kFirstTimeKey)) {
    StartSequence(CheckLanguageAndWordlistChanges());
    return;
  }
  // With both flags up the first pass fetches everything: 2 language files and 58 word lists, 60
  // in all.
  downloadLanguageFiles = downloadWordlistFiles = true;
  auto& storage = app().Get<services::Storage>();
  storage.CreateDirectory("/Languages/");
  storage.CreateDirectory("/Dictionaries/");
  StartSequence(DownloadFiles());
}

void Localization::OnDestroy() {
  // The service is looked up with Find and tested, so teardown also works when there is no Http
  // service to cancel with.
  auto* http = app().services().Find<services::Http>();
  for (const auto& request : requests_) {
    if (http && !request->done) http->Cancel(request);
  }
}

// The names and the flag are pointers into this object, so a copy of the kind still changes the
// real flag.
Localization::ContentKind Localization::Languages() {
  return {"language", "language files",      &languages, "/Languages/", "GameFiles/LanguageFiles/",
          ".xml",     &downloadLanguageFiles};
}

Localization::ContentKind Localization::Wordlists() {
  return {"wordlist", "wordlists",           &wordlists, "/Dictionaries/", "GameFiles/Wordlists/",
          ".txt",     &downloadWordlistFiles};
}

std::optional<std::string> Localization::LocalDigest(const ContentKind& kind) const {
  const auto& storage = app().Get<services::Storage>();
  std::vector<std::string> files;
  for (const std::string& name : *kind.names) {
    auto file = storage.Read(kind.localFolder + name + kind.extension);
    if (!file) return std::nullopt;  // a missing file counts as changed
    files.push_back(std::move(*file));
  }
  return CombinedDigest(files);
}

core::Sequence Localization::CheckLanguageAndWordlistChanges() {
  // One request after the other: the word lists are hashed once the language reply is handled.
  co_await CheckKind(Languages());
  co_await CheckKind(Wordlists());
  // From a first start with a server that keeps differing: pass 1, check, pass 2, check, and with
  // the counter at 2 the stored files are loaded.
  if (!downloadLanguageFiles && !downloadWordlistFiles) {
    Log("load language");
    LoadLanguage();
  } else if (downloadPasses_ >= kMaximumDownloadPasses) {
    Log("content still differs after " + std::to_string(downloadPasses_) +
        " downloads; using the stored files");
    Log("load language");
    LoadLanguage();
  } else {
    StartSequence(DownloadFiles());
  }
}

core::Sequence Localization::CheckKind(ContentKind kind) {
  const auto local = LocalDigest(kind);
  services::MultipartForm form;
  form.Add("checkType", kind.checkType);
  const std::string url = app().Get<services::Deployment>().contentUrl + "checkfileshash.php";
  const services::HttpHandle request = app().Get<services::Http>().Post(url, std::move(form));
  requests_.push_back(request);
  core::Until answered([request] { return request->done; });
  co_await answered;
  // An answered request leaves the list, which holds just those that OnDestroy may have to cancel.
  std::erase(requests_, request);
  // A failed check leaves the flag as it was. Without a connection, a device that starts with a
  // check therefore keeps both flags down and loads its stored files.
  if (!request->response.ok()) {
    Log("hash check of " + std::string(kind.what) + " failed: " + request->response.error);
    co_return;
  }
  // Without a local digest the answer is "differs", whatever the server replied.
  const bool same = local && ReplyMatches(request->response.body, *local);
  *kind.downloadFlag = !same;
  Log(std::string(same ? "don't need to update " : "need to update ") + kind.what);
}

core::Sequence Localization::DownloadFiles() {
  ++downloadPasses_;
  Log("download started");
  // The total is fixed before the first file, so the bar has one scale for both kinds.
  filesToDownload_ =
      (downloadLanguageFiles ? languages.size() : 0) + (downloadWordlistFiles ? wordlists.size() : 0);
  filesDownloaded_ = 0;
  SetDownloadShown(true);
  if (downloadLanguageFiles) co_await DownloadKind(Languages());
  if (downloadWordlistFiles) co_await DownloadKind(Wordlists());
  Log("files downloaded");
  SetDownloadShown(false);
  // Set even if some downloads failed; the check started next finds the missing or differing
  // files.
  app().Get<services::Prefs>().SetInt(kFirstTimeKey, 1);
  StartSequence(CheckLanguageAndWordlistChanges());
}

core::Sequence Localization::DownloadKind(ContentKind kind) {
  const std::string base = app().Get<services::Deployment>().contentUrl;
  for (const std::string& name : *kind.names) {
    const std::string file = name + kind.extension;
    // Only the server path is encoded, as names contain spaces and accented letters; the local
    // path keeps the plain name that LocalDigest reads.
    co_await DownloadFile(base + services::PercentEncodePath(kind.serverFolder + file),
                          kind.localFolder + file, file);
  }
}

core::Sequence Localization::DownloadFile(std::string url, std::string target, std::string caption) {
  const services::HttpHandle request = app().Get<services::Http>().GetText(std::move(url));
  requests_.push_back(request);
  auto& text = canvas_.Require<ui::Label>("DownloadText");
  auto& fill = canvas_.Require<ui::Image>("downloadFill");
  // The bar and caption are refreshed once a frame; a request that is already done skips the loop.
  while (!request->done) {
    text.text = "Downloading " + caption;
    fill.fillAmount = DownloadFill(request->progress);
    co_await core::NextFrame();
  }
  std::erase(requests_, request);
  // A failed file counts as well, so the bar still reaches its end.
  ++filesDownloaded_;
  fill.fillAmount = DownloadFill(0);
  // A failed download keeps the file the device has; the next check decides again.
  if (!request->response.ok()) {
    Log("download of " + caption + " failed: " + request->response.error);
  } else if (!app().Get<services::Storage>().Write(target, request->response.body)) {
    Log("cannot store " + target);
  }
}

float Localization::DownloadFill(double currentFileProgress) const {
  // An empty set counts as full, which also avoids a division by zero.
  if (filesToDownload_ == 0) return 1;
  // With 60 files, 15 of them done and the current one at 0.5, the fill is 15.5 / 60, about 0.26.
  const double done = static_cast<double>(filesDownloaded_) + std::clamp(currentFileProgress, 0.0, 1.0);
  return static_cast<float>(std::min(done / static_cast<double>(filesToDownload_), 1.0));
}

void Localization::SetDownloadShown(bool shown) { canvas_.Require<ui::Panel>("download").SetActive(shown); }

}  // namespace ww::text
