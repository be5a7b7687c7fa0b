// The text table of a scene, as the behaviour "Localization": it keeps the downloaded language
// files and word lists current, then spreads the texts of the player's language over the scene.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/services/http.h"
#include "platform/ui/canvas.h"
#include "text/key_tables.h"

namespace ww::text {

// The local game's controller: told when the texts are in place, so that it composes the
// captions of its setup screen.
class StartUpTarget {
 public:
  virtual ~StartUpTarget() = default;
  virtual void SetStartUp() = 0;
};

class Localization : public core::Behaviour {
 public:
  static constexpr const char* kObjectName = "Localization";
  // A check that still finds differences after this many download passes gives up and loads
  // what is stored, so a server that keeps answering other digests cannot hold a scene.
  static constexpr int kMaximumDownloadPasses = 2;

  explicit Localization(ui::Canvas& canvas);

  void Start() override;
  void OnDestroy() override;

  // Reads the language file of the stored dictionary choice and applies every text; sets loaded.
  void LoadLanguage();
  // A held string ("dragAndDropPlayersString"); empty until a language file filled it.
  const std::string& Text(std::string_view field) const;

  std::vector<std::string> languages;
  std::vector<std::string> wordlists;
  bool downloadLanguageFiles = false;
  bool downloadWordlistFiles = false;
  int state = 0;
  bool loaded = false;

  void Reflect(core::Fields& fields) const override;

 private:
  struct ContentKind {
    const char* checkType;  // "language" or "wordlist"
    const char* what;       // for the log: "language files", "wordlists"
    const std::vector<std::string>* names;
    const char* localFolder;   // "/Languages/"
    const char* serverFolder;  // "GameFiles/LanguageFiles/"
    const char* extension;
    bool* downloadFlag;
  };

  core::Sequence CheckLanguageAndWordlistChanges();
  core::Sequence CheckKind(ContentKind kind);
  core::Sequence DownloadFiles();
  core::Sequence DownloadKind(ContentKind kind);
  core::Sequence DownloadFile(std::string url, std::string target, std::string caption);
  ContentKind Languages();
  ContentKind Wordlists();
  std::optional<std::string> LocalDigest(const ContentKind& kind) const;
  std::string ChooseLanguage();
  void Apply(std::string_view key, const std::string& text);
  void ApplyToWidgets(std::string_view name, const std::string& text);
  void SetDownloadShown(bool shown);
  // The bar's fill for the whole set of a download pass: files done plus the current one's part.
  float DownloadFill(double currentFileProgress) const;

  ui::Canvas& canvas_;
  std::span<const KeyTarget> table_;
  std::map<std::string, std::string, std::less<>> held_;
  std::vector<services::HttpHandle> requests_;
  int downloadPasses_ = 0;
  std::size_t filesToDownload_ = 0;
  std::size_t filesDownloaded_ = 0;
};

// 0 main menu, 1 local game, 2 online game; any other scene counts as the main menu.
int SceneKindOf(std::string_view sceneName);

}  // namespace ww::text
