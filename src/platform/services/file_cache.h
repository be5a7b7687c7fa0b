// What a device makes from a file it reads again and again (a parsed layout, a decoded sound),
// kept by path: reopening a scene then reads and parses nothing anew. A file whose size or
// modification time changed is made again, so a file rewritten while the process runs is seen.
// Each App keeps its own caches as services, so that the devices of one process share nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/core/service.h"

namespace ww::services {

template <class T>
class FileCache {
 public:
  using Made = std::shared_ptr<const T>;
  using Make = std::function<Made(const std::filesystem::path&)>;

  // The kept thing when the file is as it was, else make's; a null from make is not kept, so a
  // missing or broken file is tried again (and reported again) next time. make may throw.
  Made Get(const std::filesystem::path& file, const Make& make) {
    const Stamp stamp = StampOf(file);
    {
      const std::lock_guard lock(mutex_);
      const auto kept = kept_.find(file);
      if (kept != kept_.end() && kept->second.first == stamp) return kept->second.second;
    }
    Made made = make(file);
    if (made && stamp.exists) {
      const std::lock_guard lock(mutex_);
      kept_[file] = {stamp, made};
    }
    return made;
  }

 private:
  struct Stamp {
    bool exists = false;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;

    bool operator==(const Stamp&) const = default;
  };

  static Stamp StampOf(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) return {};
    const auto modified = std::filesystem::last_write_time(file, error);
    if (error) return {};
    return {true, size, modified};
  }

  std::mutex mutex_;
  std::map<std::filesystem::path, std::pair<Stamp, Made>> kept_;
};

// An App's cache of one kind, a service of its own from the first time it is asked for.
template <class T>
class FileCacheService : public core::Service {
 public:
  static FileCache<T>& Of(core::ServiceRegistry& services) {
    if (auto* kept = services.Find<FileCacheService>()) return kept->cache_;
    return services.Set<FileCacheService>(std::make_unique<FileCacheService>()).cache_;
  }

 private:
  FileCache<T> cache_;
};

}  // namespace ww::services
