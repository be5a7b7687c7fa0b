// The search order of the assets and content folders, and the lines that tell which ones won.
#include "app/resource_folders.h"

#include <cstdlib>

#include "app/source_tree.h"

namespace ww::app {
namespace {

bool Holds(const std::filesystem::path& folder, const std::filesystem::path& marker) {
  std::error_code error;
  // An empty folder is refused first, because joining it to the marker would give a relative path
  // looked up in the working directory. The error code makes a failed lookup count as false
  // instead of throwing.
  return !folder.empty() && std::filesystem::is_directory(folder / marker, error);
}

FolderChoice Chosen(const std::filesystem::path& folder, const FolderSearch& search, const std::string& how) {
  // The path is made absolute, so a relative flag such as "data" still names the same folder if
  // the working directory changes later.
  if (Holds(folder, search.marker)) return {std::filesystem::absolute(folder), {}};
  return {{},
          search.what + " folder " + folder.string() + " (from " + how + ") has no " +
              search.marker.string() + "/ in it"};
}

// The running program's own folder: /proc/self/exe names it even when it was found on PATH.
std::filesystem::path ProgramFolder(const std::string& program) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return self.parent_path();
  // Without a readable link the folder comes from the given program name, which for a bare name
  // resolves against the working directory.
  return std::filesystem::weakly_canonical(program, error).parent_path();
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  // A std::string must not be built from null, so an unset variable reads the same as one set to
  // nothing.
  return value ? value : "";
}

FolderSearch SearchFor(const std::string& program, std::string what, const char* marker,
                       const std::filesystem::path& flag, const char* variable) {
  FolderSearch search{what, marker, flag, variable, Environment(variable), {}, {}};
  // The first parent_path drops the program's name, the second its folder: /usr/bin/tool gives
  // /usr/share/wordward/assets.
  search.installed = ProgramFolder(program).parent_path() / "share" / "wordward" / what;
  // Outside a source tree the path stays empty, which Holds refuses.
  if (*kSourceTree) search.sourceTree = std::filesystem::path(kSourceTree) / what;
  return search;
}

}  // namespace

FolderChoice FindFolder(const FolderSearch& search) {
  if (!search.flag.empty()) return Chosen(search.flag, search, "--" + search.what);
  if (!search.environment.empty()) return Chosen(search.environment, search, search.variable);
  for (const auto& candidate : {search.installed, search.sourceTree}) {
    if (Holds(candidate, search.marker)) return {std::filesystem::weakly_canonical(candidate), {}};
  }
  return {};
}

std::optional<ResourceFolders> LocateResourceFolders(const std::string& program,
                                                     const std::filesystem::path& assetsFlag,
                                                     const std::filesystem::path& contentFlag,
                                                     std::ostream& log) {
  const auto assets = FindFolder(SearchFor(program, "assets", "scenes", assetsFlag, "WORDWARD_ASSETS"));
  const auto content =
      FindFolder(SearchFor(program, "content", "GameFiles", contentFlag, "WORDWARD_CONTENT"));
  const std::string name = std::filesystem::path(program).filename().string() + ": ";
  // Assets come first, so when both choices are bad only the assets error is logged.
  for (const auto* choice : {&assets, &content}) {
    if (choice->error.empty()) continue;
    log << name << choice->error << "\n";
    return std::nullopt;
  }
  // Only missing assets end the search in failure; a missing content folder is passed on as an
  // empty path.
  if (assets.folder.empty()) {
    log << name << "no assets folder found; give --assets DIR or set WORDWARD_ASSETS\n";
    return std::nullopt;
  }
  log << "assets: " << assets.folder.string() << "\n";
  log << "content: " << (content.folder.empty() ? "none found" : content.folder.string()) << "\n";
  return ResourceFolders{assets.folder, content.folder};
}

}  // namespace ww::app
