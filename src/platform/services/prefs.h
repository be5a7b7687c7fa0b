// The preferences store: integers and texts by key, kept across runs.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "platform/core/service.h"

namespace ww::services {

// A key holds one type at a time: setting a text over an integer replaces it, and reading a key
// as the other type gives the fallback. Every change is meant to be durable by the time it returns.
class Prefs : public core::Service {
 public:
  virtual int GetInt(std::string_view key, int fallback = 0) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view fallback = {}) const = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual bool HasKey(std::string_view key) const = 0;
  // The stored value with its type, for tools that show the store (scripts, diagnostics).
  virtual std::variant<std::monostate, int, std::string> Find(std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  // Writes the store now; false when that failed.
  virtual bool Save() = 0;
  // True when the store started from a file that did not read whole: what could be read of it is
  // in the store, the rest is lost to the game, and the player is to be told.
  virtual bool LoadedFromDamagedFile() const = 0;
};

}  // namespace ww::services
