// Reads and writes preferences.json: an object of integers and strings, keys sorted.
#include "platform/headless/file_prefs.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/services/file_io.h"

namespace ww::headless {

using nlohmann::json;

namespace {

bool FitsInt(const json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= std::numeric_limits<int>::max();
  if (!value.is_number_integer()) return false;
  const auto number = value.get<std::int64_t>();
  return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
}

}  // namespace

FilePrefs::FilePrefs(const std::filesystem::path& folder, const core::Log& log)
    : file_(folder / kFileName), log_(log) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  Load();
}

void FilePrefs::Load() {
  std::error_code error;
  if (!std::filesystem::exists(file_, error)) return;
  const auto text = services::ReadWholeFile(file_);
  const json document = text ? json::parse(*text, nullptr, false) : json(json::value_t::discarded);
  if (!document.is_object()) {
    log_.Line("preferences: " + file_.string() + " is unreadable or corrupt; starting empty");
    return;
  }
  for (const auto& [key, value] : document.items()) {
    if (value.is_string()) {
      values_.emplace(key, value.get<std::string>());
    } else if (FitsInt(value)) {
      values_.emplace(key, value.get<int>());
    } else {
      log_.Line("preferences: dropped \"" + key + "\", neither an integer nor a text");
    }
  }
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
