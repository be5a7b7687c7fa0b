// Reads and writes preferences.json: an object of integers and strings, keys sorted, one per line;
// a damaged file is kept beside and read line by line.
#include "platform/headless/file_prefs.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/services/file_io.h"

namespace ww::headless {

using nlohmann::json;

namespace {

namespace fs = std::filesystem;

bool FitsInt(const json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= std::numeric_limits<int>::max();
  if (!value.is_number_integer()) return false;
  const auto number = value.get<std::int64_t>();
  return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
}

using Values = std::map<std::string, std::variant<int, std::string>, std::less<>>;

// Takes every entry that is an integer or a text and not taken yet; returns how many it took.
std::size_t TakeEntries(const json& object, Values& values, const core::Log& log) {
  std::size_t taken = 0;
  for (const auto& [key, value] : object.items()) {
    if (value.is_string()) {
      taken += values.emplace(key, value.get<std::string>()).second ? 1 : 0;
    } else if (FitsInt(value)) {
      taken += values.emplace(key, value.get<int>()).second ? 1 : 0;
    } else {
      log.Line("preferences: dropped \"" + key + "\", neither an integer nor a text");
    }
  }
  return taken;
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
}

// Save writes one entry per line, so every line that still reads as an entry is one: whatever a
// cut or overwritten stretch spoiled, the lines before and after it come back.
json SalvagedEntries(std::string_view text) {
  json entries = json::object();
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = Trimmed(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.starts_with('{')) line = Trimmed(line.substr(1));
    if (line.ends_with(',') || line.ends_with('}')) line = Trimmed(line.substr(0, line.size() - 1));
    if (!line.starts_with('"')) continue;
    const json entry = json::parse("{" + std::string(line) + "}", nullptr, false);
    if (!entry.is_object()) continue;
    for (const auto& [key, value] : entry.items()) entries.emplace(key, value);
  }
  return entries;
}

// "preferences.damaged-20261222-220357.json", or with "-2" and on when a copy of that second is
// there already.
fs::path FreeDamagedName(const fs::path& folder) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  const std::string stem = std::string("preferences.damaged-") + stamp;
  fs::path path = folder / (stem + ".json");
  std::error_code error;
  for (int copy = 2; fs::exists(path, error); ++copy)
    path = folder / (stem + "-" + std::to_string(copy) + ".json");
  return path;
}

}  // namespace

FilePrefs::FilePrefs(const std::filesystem::path& folder, const core::Log& log)
    : file_(folder / kFileName), log_(log) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  Load();
}

void FilePrefs::Reload() {
  values_.clear();
  damaged_ = false;
  Load();
}

void FilePrefs::Load() {
  std::error_code error;
  if (!std::filesystem::exists(file_, error)) return;
  const auto text = services::ReadWholeFile(file_);
  const json document = text ? json::parse(*text, nullptr, false) : json(json::value_t::discarded);
  if (document.is_object()) {
    TakeEntries(document, values_, log_);
  } else {
    LoadDamaged(text);
  }
}

// The store written back at once holds what was saved, so the next start reads a whole file.
// Without a copy kept it is left for the next change to write, and the damaged file stays until then.
void FilePrefs::LoadDamaged(const std::optional<std::string>& text) {
  damaged_ = true;
  const std::size_t entries = text ? TakeEntries(SalvagedEntries(*text), values_, log_) : 0;
  const std::string kept = KeepDamaged(text);
  log_.Line("preferences: " + file_.string() + " is damaged; " +
            (kept.empty() ? "no copy could be kept" : "kept it as " + kept) + ", and read " +
            std::to_string(entries) + " entries from it");
  if (!kept.empty()) Save();
}

std::string FilePrefs::KeepDamaged(const std::optional<std::string>& text) const {
  const fs::path copy = FreeDamagedName(file_.parent_path());
  std::error_code error;
  // A file that cannot even be read is moved aside instead.
  const bool kept =
      text ? services::WriteFileAtomically(copy, *text) : (fs::rename(file_, copy, error), !error);
  return kept ? copy.filename().string() : std::string();
}

int FilePrefs::GetInt(std::string_view key, int fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : fallback;
}

std::string FilePrefs::GetString(std::string_view key, std::string_view fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : std::string(fallback);
}

std::variant<std::monostate, int, std::string> FilePrefs::Find(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::monostate{};
  if (const int* number = std::get_if<int>(&it->second)) return *number;
  return std::get<std::string>(it->second);
}

void FilePrefs::SetInt(std::string_view key, int value) { Set(key, value); }

void FilePrefs::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

bool FilePrefs::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void FilePrefs::DeleteKey(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  Save();
}

void FilePrefs::DeleteAll() {
  values_.clear();
  Save();
}

void FilePrefs::Set(std::string_view key, Value value) {
  const auto it = values_.find(key);
  if (it != values_.end() && it->second == value) return;
  if (it != values_.end()) {
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  Save();
}

bool FilePrefs::Save() {
  json document = json::object();
  for (const auto& entry : values_) {
    std::visit([&document, &entry](const auto& v) { document[entry.first] = v; }, entry.second);
  }
  // Replacement of invalid UTF-8 keeps a stray byte in a text from making the whole file unwritable.
  const std::string text = document.dump(2, ' ', false, json::error_handler_t::replace);
  if (services::WriteFileAtomically(file_, text)) return true;
  log_.Line("preferences: could not write " + file_.string());
  return false;
}

}  // namespace ww::headless
