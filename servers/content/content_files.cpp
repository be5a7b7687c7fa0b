// Reading, digesting and refreshing the served content files.
#include "servers/content/content_files.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <utility>

#include "platform/codec/md5.h"
#include "text/dictionary/dictionary_table.h"

namespace ww::content {
namespace {

// Builds the fixed table of what can be served, languages first, then word lists, then pages. A
// file's position in it doubles as its index: Find returns it, and the files of a snapshot follow
// the same order. One relative path gives both names, so a word list "x" is asked for as
// "/GameFiles/Wordlists/x.txt" and read from the same place under root.
std::vector<ContentFile> TableFiles(const std::filesystem::path& root) {
  std::vector<ContentFile> files;
  for (std::string_view language : text::kLanguageNames) {
    std::string relative = "GameFiles/LanguageFiles/" + std::string(language) + ".xml";
    files.push_back(
        {ContentKind::kLanguage, "/" + relative, root / relative, "application/xml; charset=utf-8"});
  }
  for (std::string_view name : text::kDictionaryNames) {
    std::string relative = "GameFiles/Wordlists/" + std::string(name) + ".txt";
    files.push_back({ContentKind::kWordlist, "/" + relative, root / relative, "text/plain; charset=utf-8"});
  }
  for (std::string_view page : {"privacy.html", "terms.html"})
    files.push_back({ContentKind::kPage, "/" + std::string(page), root / page, "text/html; charset=utf-8"});
  return files;
}

// Joins both halves of a timespec, so 1 s and 5 ns become 1000000005. With whole seconds alone,
// two writes of equal size within one second could look the same to Look.
std::uint64_t Nanoseconds(const timespec& time) {
  return static_cast<std::uint64_t>(time.tv_sec) * 1000000000u + static_cast<std::uint64_t>(time.tv_nsec);
}

bool ReadWhole(const std::filesystem::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Clients digest the file as text, and reading text drops a byte-order mark, so the server
// digests what follows it.
std::string DigestOfText(std::string_view bytes) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // A file that holds just the mark therefore digests like an empty one. The served bytes keep the
  // mark; the view alone is shortened.
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  return codec::Md5Hex(bytes);
}

// Joins the digests of one kind in table order, each followed by "<br />". A file that is not
// served still takes its place, with the digest of the empty text, so the later ones do not shift.
std::string DigestReply(const std::vector<ContentFile>& files, const std::vector<FileState>& states,
                        ContentKind kind) {
  std::string reply;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].kind == kind) reply += states[i].digest + "<br />";
  }
  return reply;
}

}  // namespace

void ContentFiles::LogMissing(const std::vector<std::string>& paths) const {
  std::string line = "content files missing (" + std::to_string(paths.size()) + "): ";
  // Names at most three, so a wholly empty folder gives one short line: five missing files log the
  // count 5, three paths and an ellipsis.
  for (std::size_t i = 0; i < paths.size() && i < 3; ++i) line += (i ? ", " : "") + paths[i];
  log_(paths.size() > 3 ? line + ", …" : line);
}

ContentFiles::ContentFiles(std::filesystem::path root, LogSink log, WorkerPool& pool)
    : files_(TableFiles(root)),
      log_(std::move(log)),
      pool_(pool),
      watch_({root, root / "GameFiles", root / "GameFiles/LanguageFiles", root / "GameFiles/Wordlists"}) {
  // The map holds indexes rather than pointers; files_ does not change after construction, so they
  // stay right.
  for (std::size_t i = 0; i < files_.size(); ++i) byUrlPath_.emplace(files_[i].urlPath, static_cast<int>(i));
  if (!watch_.active()) log_("no file watch available; content files are looked at on every request");
  Rescan();
}

int ContentFiles::Find(std::string_view urlPath) const {
  auto it = byUrlPath_.find(urlPath);
  return it == byUrlPath_.end() ? -1 : it->second;
}

std::shared_ptr<const ContentSnapshot> ContentFiles::Current() {
  if (watch_.TakeChanges()) {
    // changed_ and stale_ are set under one lock, so a rescan that is just finishing cannot clear
    // stale_ between the two and lose this change.
    std::lock_guard lock(refreshMutex_);
    changed_ = true;
    stale_.store(true);
    return nullptr;
  }
  return stale_.load() ? nullptr : snapshot_.load();
}

void ContentFiles::Refresh(Ready ready) {
  std::unique_lock lock(refreshMutex_);
  // Asked again under the lock, because a rescan may have finished since Current returned nullptr.
  if (!stale_.load()) {
    lock.unlock();
    return ready(snapshot_.load());
  }
  waiting_.push_back(std::move(ready));
  // A rescan already queued or running will answer this waiter too, since it takes waiting_ when
  // it ends.
  if (std::exchange(rescanning_, true)) return;
  if (pool_.TrySubmit([this] { RescanOnWorker(); })) return;
  // The pool refused: the waiters get nullptr, while stale_ and changed_ stay set so that the next
  // Refresh tries again. They are called after the unlock, so a callback may use this object
  // without deadlock.
  rescanning_ = false;
  std::vector<Ready> refused;
  refused.swap(waiting_);
  lock.unlock();
  for (Ready& waiter : refused) waiter(nullptr);
}

// Changes seen while a rescan runs are read by another pass before the waiters are answered, so
// that each gets files read after the change it saw.
void ContentFiles::RescanOnWorker() {
  std::unique_lock lock(refreshMutex_);
  // The flag is cleared before the disk is read, and the lock is free during the read. A change
  // seen meanwhile sets it again and causes another pass.
  while (std::exchange(changed_, false)) {
    lock.unlock();
    Rescan();
    lock.lock();
  }
  rescanning_ = false;
  stale_.store(false);
  std::vector<Ready> done;
  done.swap(waiting_);
  lock.unlock();
  const std::shared_ptr<const ContentSnapshot> snapshot = snapshot_.load();
  for (Ready& waiter : done) waiter(snapshot);
}

// Returns the earlier state, sharing its bytes, when the signature is unchanged; otherwise reads
// the file anew. A file refused as too large or unreadable keeps its signature too, so it is not
// tried or logged again until that changes.
FileState ContentFiles::Look(const ContentFile& file, const FileState& before) const {
  FileState state;
  struct stat info {};
  if (stat(file.path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
    state.signature[0] = info.st_dev;
    state.signature[1] = info.st_ino;
    state.signature[2] = static_cast<std::uint64_t>(info.st_size);
    state.signature[3] = Nanoseconds(info.st_mtim);
    state.signature[4] = Nanoseconds(info.st_ctim);
  }
  // The test of before.bytes matters on the first look: a default state has an all-zero signature,
  // just like a missing file, and would be returned without bytes or digest.
  if (before.bytes && std::equal(std::begin(state.signature), std::end(state.signature), before.signature)) {
    return before;
  }
  std::string bytes;
  bool exists = state.signature[1] != 0;  // a missing one is reported by Rescan, all in one line
  if (exists && state.signature[2] > kMaximumFileBytes) {
    log_("content file too large, not served: " + file.urlPath);
  } else if (exists && !ReadWhole(file.path, bytes)) {
    log_("cannot read content file " + file.urlPath);
  } else {
    state.present = exists;
  }
  if (!state.present) bytes.clear();
  state.digest = DigestOfText(bytes);
  state.bytes = std::make_shared<const std::string>(std::move(bytes));
  return state;
}

void ContentFiles::Rescan() {
  std::shared_ptr<const ContentSnapshot> current = snapshot_.load();
  // The next snapshot is filled completely before it is stored. Replies still being written hold
  // the old one and are not disturbed.
  auto next = std::make_shared<ContentSnapshot>();
  next->files.resize(files_.size());
  bool changed = !current;
  std::vector<std::string> gone;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const FileState& before = current ? current->files[i] : FileState{};
    next->files[i] = Look(files_[i], before);
    bool missing = next->files[i].signature[1] == 0;
    if (missing && (before.present || !before.bytes)) gone.push_back(files_[i].urlPath);
    // Compares pointers, not contents: Look hands back the same pointer for an untouched file. A
    // file rewritten with equal text gives a new snapshot, but equal digests and so no log line.
    changed = changed || next->files[i].bytes != before.bytes;
  }
  if (!gone.empty()) LogMissing(gone);
  if (!changed) return;
  next->languageReply = DigestReply(files_, next->files, ContentKind::kLanguage);
  next->wordlistReply = DigestReply(files_, next->files, ContentKind::kWordlist);
  if (current && next->languageReply != current->languageReply) log_("language digests changed");
  if (current && next->wordlistReply != current->wordlistReply) log_("wordlist digests changed");
  snapshot_.store(std::move(next));
}

}  // namespace ww::content
