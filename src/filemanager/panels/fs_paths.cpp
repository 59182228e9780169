// Path shapes of the panels; see fs_paths.h.
#include "filemanager/panels/fs_paths.h"

// Gives a path one spelling: "/a//" becomes "/a", "//" becomes "/", and an empty path stays empty.
std::string NormalizeFmPath(std::string_view path) {
  std::string p(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string ToLongPath(std::string_view path) { return NormalizeFmPath(path); }

int IsRootPath(std::string_view path) { return NormalizeFmPath(path) == "/" ? 1 : 0; }
