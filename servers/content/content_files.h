// The files the content server serves: the two language files, the 58 word lists and the privacy
// and terms pages, kept in
// memory with their digests and the two hash-check replies, and re-read on a worker when one
// changes, so that a request never waits for the disk on an event loop.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "servers/common/server_log.h"
#include "servers/content/file_watch.h"
#include "servers/content/worker_pool.h"

namespace ww::content {

using server::LogSink;

// Pages are the privacy policy and the terms the game links to; they take no part in the digests.
enum class ContentKind { kLanguage, kWordlist, kPage };

struct ContentFile {
  ContentKind kind;
  std::string urlPath;  // decoded: "/GameFiles/Wordlists/" + name + ".txt"
  std::filesystem::path path;
  std::string contentType;
};

// What one look at the disk found. A missing or unreadable file is not served and digests as
// the empty text, which is what a client that finds no local copy digests too.
struct FileState {
  bool present = false;
  std::shared_ptr<const std::string> bytes;
  std::string digest;
  std::uint64_t signature[5] = {};  // device, inode, size, modification and change time
};

struct ContentSnapshot {
  std::vector<FileState> files;  // in the order of ContentFiles::files()
  std::string languageReply;
  std::string wordlistReply;
  const std::string& Reply(ContentKind kind) const {
    return kind == ContentKind::kLanguage ? languageReply : wordlistReply;
  }
};

class ContentFiles {
 public:
  // Larger files are refused: the table's files are small, and each sits in memory whole.
  static constexpr std::uintmax_t kMaximumFileBytes = std::uintmax_t{32} << 20;

  using Ready = std::function<void(std::shared_ptr<const ContentSnapshot>)>;

  // Reads the files once before it returns; later rescans run on the pool.
  ContentFiles(std::filesystem::path root, LogSink log, WorkerPool& pool);

  const std::vector<ContentFile>& files() const { return files_; }
  // Position in files() of the file served under that decoded path, or -1.
  int Find(std::string_view urlPath) const;
  // The files as they are now on disk, or nullptr when a change has been seen that is not read
  // yet: then Refresh. Safe from any thread; it costs one non-blocking read of the watch. A
  // request that overlaps another's may still get the snapshot from just before the change.
  std::shared_ptr<const ContentSnapshot> Current();
  // Calls ready with the files once the changes seen are read: on a worker after a rescan, or at
  // once when they have been read meanwhile; with nullptr when the pool takes no more work.
  void Refresh(Ready ready);

 private:
  void RescanOnWorker();
  void Rescan();
  FileState Look(const ContentFile& file, const FileState& before) const;
  void LogMissing(const std::vector<std::string>& paths) const;

  std::vector<ContentFile> files_;
  // Looked up by a view of the request's path, with no copy of it.
  struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
  };
  std::unordered_map<std::string, int, PathHash, std::equal_to<>> byUrlPath_;
  LogSink log_;
  WorkerPool& pool_;
  FileWatch watch_;
  std::atomic<std::shared_ptr<const ContentSnapshot>> snapshot_;
  std::atomic<bool> stale_{false};  // a change was seen that no finished rescan has read
  std::mutex refreshMutex_;         // guards the three below
  bool changed_ = false;            // a change the next rescan has to read
  bool rescanning_ = false;         // a rescan is queued or running; one at a time
  std::vector<Ready> waiting_;
};

}  // namespace ww::content
