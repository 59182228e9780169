// The folder walk behind Find in Files and the batch conversion: per folder, the files of each
// include mask in listing order (each file once), then the always-searched masks, then the
// subfolders depth first. Links to folders are never entered; links to files are taken. The
// stop test runs before every mask, entry and subfolder, so a cancel ends the walk within one
// directory entry. A folder that cannot be listed contributes nothing.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

struct FolderWalkRules {
  std::vector<std::u16string> includes;      // file masks, in order ("*.*" is every file)
  std::vector<std::u16string> alwaysMasks;   // taken whatever the includes say
  bool recursive = true;
  // (name, full path) -> true to skip; may be empty.
  std::function<bool(std::u16string_view name, const std::string& full)> fileExcluded;
  std::function<bool(std::u16string_view name, const std::string& full)> folderExcluded;
  std::function<bool()> stopped;             // true ends the walk with 0
};

// 1 when the folder (and its subfolders) was walked to the end, 0 when stopped. `seen` holds
// the exact paths already taken.
int WalkFolderForFiles(const std::string& folder, const FolderWalkRules& rules, std::vector<std::string>& list,
                       std::unordered_set<std::string>& seen);

// Whether any mask matches the name (lower-cased) or, for masks holding "/", the relative path
// (in comparison form).
int AnyPathMaskMatches(const std::vector<std::u16string>& masks, std::u16string_view name, std::u16string_view rel);
