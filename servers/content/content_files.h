// The files the content server serves: the two language files and the 58 word lists, kept in
// memory with their digests and the two hash-check replies, and re-read when one changes.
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

namespace ww::content {

using server::LogSink;

enum class ContentKind { kLanguage, kWordlist };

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

  ContentFiles(std::filesystem::path root, LogSink log);

  const std::vector<ContentFile>& files() const { return files_; }
  // Position in files() of the file served under that decoded path, or -1.
  int Find(std::string_view urlPath) const;
  // The files as they are now on disk; safe to call from any request thread. It costs one
  // non-blocking read of the watch; a request that overlaps the rescan of another may still get
  // the snapshot from just before the change.
  std::shared_ptr<const ContentSnapshot> Current();

 private:
  void Rescan();
  FileState Look(const ContentFile& file, const FileState& before) const;
  void LogMissing(const std::vector<std::string>& paths) const;

  std::vector<ContentFile> files_;
  std::unordered_map<std::string, int> byUrlPath_;
  LogSink log_;
  std::mutex rescanMutex_;  // one rescan at a time; requests never wait for it
  FileWatch watch_;
  std::atomic<std::shared_ptr<const ContentSnapshot>> snapshot_;
};

}  // namespace ww::content
