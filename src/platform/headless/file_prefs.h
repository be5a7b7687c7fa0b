// The preferences store as a JSON file in the data directory, rewritten atomically on every change.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <variant>

#include "platform/core/log.h"
#include "platform/services/prefs.h"

namespace ww::headless {

class FilePrefs : public services::Prefs {
 public:
  static constexpr const char* kFileName = "preferences.json";

  // Loads folder/preferences.json; a missing file is an empty store, and an unreadable or corrupt
  // one is an empty store with one line in log (the next change overwrites it).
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

 private:
  using Value = std::variant<int, std::string>;

  void Load();
  void Set(std::string_view key, Value value);

  std::filesystem::path file_;
  const core::Log& log_;
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace ww::headless
