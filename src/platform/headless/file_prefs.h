// The preferences store as a JSON file in the data directory, rewritten atomically on every change.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/core/log.h"
#include "platform/services/prefs.h"

namespace ww::headless {

class FilePrefs : public services::Prefs {
 public:
  static constexpr const char* kFileName = "preferences.json";

  // Loads folder/preferences.json; a missing file is an empty store. A file that does not read
  // whole is kept beside as "preferences.damaged-<time>.json", every entry still readable from it
  // (Save writes one per line) is kept, and the store is written back at once, with one line in
  // the log.
  FilePrefs(const std::filesystem::path& folder, const core::Log& log);

  int GetInt(std::string_view key, int fallback = 0) const override;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const override;
  void SetInt(std::string_view key, int value) override;
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) const override;
  std::variant<std::monostate, int, std::string> Find(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  bool Save() override;
  bool LoadedFromDamagedFile() const override { return damaged_; }

  // Forgets the store and reads the file again, as the next start of the game would; for scripts
  // that put a file in place.
  void Reload();

 private:
  using Value = std::variant<int, std::string>;

  void Load();
  void LoadDamaged(const std::optional<std::string>& text);
  // Keeps the damaged file beside the store; the kept copy's name, or empty when that failed.
  std::string KeepDamaged(const std::optional<std::string>& text) const;
  void Set(std::string_view key, Value value);

  std::filesystem::path file_;
  const core::Log& log_;
  std::map<std::string, Value, std::less<>> values_;
  bool damaged_ = false;
};

}  // namespace ww::headless
