// The favourite files: the paths the favourites bar shows and the commands test against. Loaded
// from and saved to the settings member "favorite_files"; the favourites bar edits the list.
// GUI thread only.
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> G_FavoriteFiles;

// 1 when the path names a favourite: normalised absolute paths compared exactly (file names are
// case-sensitive here). 0 for an empty path.
int IsFavoriteFile(const std::string& path);
