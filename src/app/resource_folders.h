// Where the programs find their assets and their content: given by a flag, named by the
// environment, installed beside the program, or the source tree of a development build.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace ww::app {

// One folder to look for, and the places it may be, in the order they are tried.
struct FolderSearch {
  std::string what;                  // "assets" or "content", as logged
  std::filesystem::path marker;      // what the folder must hold to count as one
  std::filesystem::path flag;        // from the command line; empty when not given
  std::string variable;              // the environment variable that may name it
  std::string environment;           // that variable's value; empty when unset
  std::filesystem::path installed;   // the install layout's folder for this program
  std::filesystem::path sourceTree;  // empty outside a development build
};

// The folder that won, or an error naming the folder that was chosen but holds no `marker`.
// A flag or the environment is an explicit choice and is never passed over; the install layout and
// the source tree are tried only when they hold the marker. An empty folder means none was found.
struct FolderChoice {
  std::filesystem::path folder;
  std::string error;
};
FolderChoice FindFolder(const FolderSearch& search);

struct ResourceFolders {
  std::filesystem::path assets;
  std::filesystem::path content;  // empty when no content folder was found
};

// Both folders for the running program, each logged as one line "assets: DIR" and "content: DIR";
// nothing when a chosen folder is unusable or no assets were found, after one line saying why.
// `program` is argv[0]: its file name starts the error lines.
std::optional<ResourceFolders> LocateResourceFolders(const std::string& program,
                                                     const std::filesystem::path& assetsFlag,
                                                     const std::filesystem::path& contentFlag,
                                                     std::ostream& log);

}  // namespace ww::app
