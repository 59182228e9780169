// See file_extension.h.
#include "core/text/file_extension.h"

namespace Document_Core {

std::string LowerExtension(std::string_view path) {
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Searching only the last component keeps a dot in a folder name out: "a.b/c" gives "", while
  // "dir.d/x.tar.GZ" gives "gz".
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string ext(name.substr(dot + 1));
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return ext;
}

}  // namespace Document_Core
