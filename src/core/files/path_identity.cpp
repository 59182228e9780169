// Path identity; see path_identity.h.
#include "core/files/path_identity.h"

#include <unistd.h>
#include <vector>

namespace Document_Core {

namespace {

// The result is a view into the caller's text and must not outlive it.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string CurrentFolder() {
  std::string buf(4096, '\0');
  // Also reached when the folder's path does not fit the buffer; relative paths then resolve from
  // the root.
  if (!getcwd(buf.data(), buf.size())) return "/";
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  return buf;
}

}  // namespace

std::string NormalizedAbsolutePath(std::string_view path) { return LexicalAbsolutePath(TrimBlanks(path)); }

std::string LexicalAbsolutePath(std::string_view path) {
  if (path.empty()) return {};
  std::string full = path.front() == '/' ? std::string(path) : CurrentFolder() + "/" + std::string(path);
  std::vector<std::string_view> parts;
  // `parts` holds views into `full`, which must stay unchanged until `out` is built.
  std::string_view rest(full);
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    // Works on the text alone: "/a/./b//../c" gives "/a/c", and ".." at the root is dropped. A
    // link before ".." is not followed.
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (std::string_view p : parts) {
    out += '/';
    out += p;
  }
  return out.empty() ? "/" : out;
}

bool SamePath(std::string_view a, std::string_view b) {
  const std::string na = NormalizedAbsolutePath(a);
  // Two blank paths both normalize to nothing and do not count as the same.
  return !na.empty() && na == NormalizedAbsolutePath(b);
}

}  // namespace Document_Core
