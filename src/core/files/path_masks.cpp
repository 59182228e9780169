// Path text helpers; see path_masks.h.
#include "core/files/path_masks.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text/text_case.h"
#include "core/text/text_utf.h"

namespace {

// Deletes everything inside the open folder `dirFd`; links are unlinked, not followed.
void DeleteContents(int dirFd) {
  // The stream takes over dirFd, so the closedir at the end closes it; it is closed by hand only
  // when no stream could be made.
  DIR* dir = fdopendir(dirFd);
  if (!dir) {
    close(dirFd);
    return;
  }
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW describes the link itself, so a link to a folder takes the unlink branch
    // below and is not entered.
    if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // O_NOFOLLOW makes the open fail if the entry became a link after the check above. The
      // folder must be emptied first, as AT_REMOVEDIR refuses one that still has entries.
      const int sub = openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) DeleteContents(sub);
      if (unlinkat(dirfd(dir), name.c_str(), AT_REMOVEDIR) != 0 && errno == EACCES) {
        fchmod(dirfd(dir), 0700);
        unlinkat(dirfd(dir), name.c_str(), AT_REMOVEDIR);
      }
    } else if (unlinkat(dirfd(dir), name.c_str(), 0) != 0 && errno == EACCES) {
      // Removing an entry needs a writable folder, whatever the file's own mode.
      fchmod(dirfd(dir), 0700);
      unlinkat(dirfd(dir), name.c_str(), 0);
    }
  }
  closedir(dir);
}

}  // namespace

int WildcardMatch(std::u16string_view text, std::u16string_view mask) {
  // star is the place of the last "*" taken and mark the text position its run ends at. On a
  // mismatch the run grows by one and the mask resumes after the star: for "abcbd" and "a*bd", "b"
  // fits at 1 but "c" is not "d", so mark moves to 2, then 3, where "bd" fits.
  size_t t = 0, m = 0, star = std::u16string_view::npos, mark = 0;
  while (t < text.size()) {
    if (m < mask.size() && (mask[m] == u'?' || mask[m] == text[t])) {
      ++t, ++m;
    } else if (m < mask.size() && mask[m] == u'*') {
      star = m++;
      mark = t;
    } else if (star != std::u16string_view::npos) {
      m = star + 1;
      t = ++mark;
    } else {
      return 0;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  return m == mask.size() ? 1 : 0;
}

int MatchPathWildcard(std::u16string_view name, std::u16string_view relativePath, std::u16string_view mask) {
  if (mask.empty()) return 0;
  return mask.find(u'/') != std::u16string_view::npos ? WildcardMatch(relativePath, mask) : WildcardMatch(name, mask);
}

std::u16string NormalizePathSeparators(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == u'/' && !out.empty() && out.back() == u'/') continue;
    out.push_back(c);
  }
  return Utf16ToLower(out);
}

namespace {

std::u16string TrimmedPath(std::u16string_view path) {
  size_t b = 0, e = path.size();
  while (b < e && path[b] == u' ') ++b;
  while (e > b && path[e - 1] == u' ') --e;
  return std::u16string(path.substr(b, e - b));
}

std::u16string EscapedFileUrl(const std::u16string& p) {
  std::u16string out = u"file://";
  for (char16_t c : p) {
    switch (c) {
      case u'%': out += u"%25"; break;
      case u' ': out += u"%20"; break;
      case u'#': out += u"%23"; break;
      case u'?': out += u"%3F"; break;
      case u'\\': out += u"%5C"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::u16string PathToFileUrl(std::u16string_view path) {
  std::u16string p = TrimmedPath(path);
  if (p.empty()) return {};
  if (p[0] != u'/') {
    char cwd[PATH_MAX];
    std::u16string base = getcwd(cwd, sizeof cwd) ? Utf8ToUtf16(cwd) : u"/";
    // In the root folder the base already ends in "/", and a second one would give "//name".
    if (base.empty() || base.back() != u'/') base.push_back(u'/');
    p = base + p;
  }
  return EscapedFileUrl(p);
}

std::u16string FilePathToUrl(std::u16string_view path) {
  const std::u16string p = TrimmedPath(path);
  return p.empty() ? std::u16string() : EscapedFileUrl(p);
}

void DeleteDirectoryTree(const std::string& folder) {
  // With a trailing slash lstat would follow a link to its folder; stripped, "link/" is seen as a
  // link and left alone.
  std::string p = folder;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty()) return;
  struct stat st {};
  if (lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  const int fd = open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  // DeleteContents takes over fd and closes it, so it must not be closed here.
  DeleteContents(fd);
  rmdir(p.c_str());  // the folder's own parent is the user's: its mode is not ours to change
}
