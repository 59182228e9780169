// The favourite-file test; see favorite_files.h.
#include "shell/favorites/favorite_files.h"

#include "core/files/path_identity.h"

// The argument is normalised once, but every stored entry again on each call, because the list
// keeps paths as given.
int IsFavoriteFile(const std::string& path) {
  const std::string key = Document_Core::NormalizedAbsolutePath(path);
  if (key.empty()) return 0;
  for (const std::string& favorite : G_FavoriteFiles)
    if (Document_Core::NormalizedAbsolutePath(favorite) == key) return 1;
  return 0;
}
