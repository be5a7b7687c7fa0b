// Whole-file reading and crash-safe whole-file writing, shared by the game's storage and the servers.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ww::services {

// The whole file, or nullopt when it is missing, not a regular file or unreadable.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Replaces path with bytes so that a crash at any moment leaves either the old or the new file:
// the bytes go to a temporary file in the same folder, are synced, and the temporary file is
// renamed over the target. Returns false (and leaves the target untouched) on any failure.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// True for the name of a temporary file WriteFileAtomically makes; a writer killed mid-write
// leaves one behind, and folder listings skip them so they are never taken for real files.
bool IsAtomicWriteTemporary(std::string_view fileName);

// Removes the temporary files of atomic writes, in folder and every folder below it, last changed
// longer than maxAge ago, and returns how many it removed. A younger one may belong to a write
// that is still going on in another process.
std::size_t RemoveStaleTemporaries(const std::filesystem::path& folder, std::chrono::seconds maxAge);

// "file://" + the absolute path, percent-encoded (PercentEncodePath): a URL reader decodes the
// path again, and a raw "%2F" or "#" in a file name must reach it as itself.
std::string FileUrlOf(const std::filesystem::path& absolutePath);

}  // namespace ww::services
