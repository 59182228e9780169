// The folder and the name of a path, split at its last "/" without touching the file system
// (no normalising: "a//b" has the folder "a/").
#pragma once

#include <string>

namespace Platform_Files {

// "/a/b" -> "/a", "/b" -> "/", "b" -> "." (the current folder).
std::string FolderOfPath(const std::string& path);
// "/a/b" -> "b", "b" -> "b", "a/" -> "".
std::string NameOfPath(const std::string& path);

}  // namespace Platform_Files
