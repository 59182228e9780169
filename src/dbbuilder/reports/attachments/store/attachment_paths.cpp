// Folder names, copy names and the checked resolution of stored paths; see attachment_paths.h.
#include "dbbuilder/reports/attachments/store/attachment_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string_view>

#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/reports/attachments/inspect/file_kinds.h"

namespace Dbb {
namespace {

// Turns database paths and stored names into file locations and decides which stored paths may be
// followed. A database path yields the folder name, that yields the folder path, and resolution
// joins a stored value to it only after checking first its text and then the file system. Deletion
// starts from that same resolution and so keeps its limits. Copy names are put together from
// cleaned parts, the record id and a time and random tail, whose generator is the only state kept
// between calls.
bool NameChar(char16_t c, bool keepSpace) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' ||
         (keepSpace && c == u' ');
}

// "/data/shop.db" gives "/data" and "shop.db" gives ".". "/shop.db" gives "/", because a slash in
// first place is kept.
std::u16string FolderOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u'/');
  return slash == std::u16string::npos ? std::u16string(u".") : path.substr(0, slash == 0 ? 1 : slash);
}

// realpath as UTF-8; "" when it cannot be resolved.
std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

}  // namespace

std::u16string DBB_Attachment_FolderName(const std::u16string& databasePath) {
  if (databasePath.empty() || databasePath == u":memory:") return {};
  const std::u16string name = AttachmentFileName(databasePath);
  if (name.empty()) return {};
  const size_t dot = name.find_last_of(u'.');
  // Only the last dot counts: "a.b.db" gives "a.b.files", and a name without a dot is kept whole.
  // A dot in first place does not start an extension.
  const std::u16string stem = dot == std::u16string::npos || dot == 0 ? name : name.substr(0, dot);
  return stem + u".files";
}

std::u16string DBB_Attachment_FolderPath(const std::u16string& databasePath) {
  const std::u16string name = DBB_Attachment_FolderName(databasePath);
  if (name.empty()) return {};
  std::u16string folder = FolderOf(databasePath);
  // The root already ends in a slash; a second one would give "//shop.files/".
  if (folder != u"/") folder += u'/';
  return folder + name + u'/';
}

std::u16string DBB_Attachment_ResolvePath(const std::u16string& databasePath, const std::u16string& storedPath) {
  const std::u16string folderName = DBB_Attachment_FolderName(databasePath);
  if (storedPath.empty() || folderName.empty()) return {};
  if (storedPath[0] == u'/' || storedPath[0] == u'\\' || (storedPath.size() > 1 && storedPath[1] == u':')) return {};
  // "<folder name>/<part>[/<part>…]", without empty, "." or ".." parts.
  size_t start = 0, index = 0;
  // "shop.files/a/b.jpg" passes as part 0 "shop.files", which must equal the folder name, then "a"
  // and "b.jpg", leaving index at 2. "shop.files/" has an empty part 1 and is refused.
  for (;; ++index) {
    const size_t slash = storedPath.find(u'/', start);
    const std::u16string part = storedPath.substr(start, slash == std::u16string::npos ? std::u16string::npos : slash - start);
    if (part.empty() || part == u"." || part == u".." || (index == 0 && part != folderName)) return {};
    if (slash == std::u16string::npos) break;
    start = slash + 1;
  }
  // A single part names the folder itself, not a file in it.
  if (index == 0) return {};
  const std::u16string folderPath = DBB_Attachment_FolderPath(databasePath);
  // Skips the folder name and its slash, since folderPath already ends with both.
  const std::u16string full = folderPath + storedPath.substr(folderName.size() + 1);
  const std::string full8 = Utf16ToUtf8(full);
  struct stat st {};
  // lstat also finds a link whose target is missing. Such a link goes on to the check below, where
  // realpath fails and the path is refused.
  if (lstat(full8.c_str(), &st) != 0) return full;  // nothing there: a missing copy
  // Something is there: after resolving links it must still lie inside the folder.
  const std::string realFolder = RealPath(Utf16ToUtf8(folderPath)), real = RealPath(full8);
  // A prefix match alone would accept "/d/shop.files2/x" for the folder "/d/shop.files", so the
  // character after the prefix must be a slash. The size test comes first and keeps that index in
  // range.
  if (realFolder.empty() || real.size() <= realFolder.size() + 1 || real.compare(0, realFolder.size(), realFolder) != 0 ||
      real[realFolder.size()] != '/')
    return {};
  return full;
}

bool DeleteLinkedCopy(const std::u16string& databasePath, const std::u16string& storedPath) {
  const std::u16string path = DBB_Attachment_ResolvePath(databasePath, storedPath);
  if (path.empty()) return false;
  const std::string path8 = Utf16ToUtf8(path);
  struct stat st {};
  // A resolved path may still name nothing, a folder or a link inside the folder; lstat shows a
  // link as a link, so only a plain file reaches unlink.
  if (lstat(path8.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return unlink(path8.c_str()) == 0;
}

void DropExecuteBits(const std::u16string& path) {
  const std::string path8 = Utf16ToUtf8(path);
  struct stat st {};
  // 0755 becomes 0644. A file without any execute bit is left alone.
  if (stat(path8.c_str(), &st) == 0 && (st.st_mode & 0111)) chmod(path8.c_str(), st.st_mode & 0666);
}

// "Größe 1" becomes "Gr__e_1", or "Gr__e 1" when blanks are kept. Different names can become equal
// this way, so the result alone does not identify anything.
std::u16string SafeNamePart(const std::u16string& name, bool keepSpace) {
  std::u16string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    // A surrogate pair is one character.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) ++i;
    out += NameChar(c, keepSpace) ? c : u'_';
  }
  return out;
}

std::u16string UniqueNameTail() {
  // Seeded once and kept, so calls within the same second share the time part but go on drawing
  // new random numbers.
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<uint32_t> pick(0, 2147483647u);
  return FormatHexUpperU16(static_cast<uint64_t>(std::time(nullptr))) + u"_" + FormatHexUpperU16(pick(random));
}

std::u16string LinkedCopyName(const std::u16string& table, const std::u16string& column, int64_t recordId,
                              const std::u16string& sourcePath) {
  // Table "Items", column "Photo", record 7 and source "a.jpg" give
  // "att_Items_Photo_7_<TIME>_<RAND>.jpg". The tail keeps names apart when tables such as "a b"
  // and "a_b" become equal after cleaning.
  const std::u16string ext = AttachmentExtension(sourcePath);
  std::u16string name = u"att_" + SafeNamePart(table, false) + u"_" + SafeNamePart(column, false) + u"_" +
                        Utf8ToUtf16(std::to_string(recordId)) + u"_" + UniqueNameTail();
  if (!ext.empty()) name += u"." + SafeNamePart(ext, false);
  return name;
}

std::u16string PreviewFileName(const std::u16string& fileName, int64_t recordId) {
  const std::u16string name = AttachmentFileName(fileName);
  const std::u16string ext = AttachmentExtension(name);
  // Cuts the extension and its dot off the end: "photo.jpg" has 9 characters, and 9 - 3 - 1 leaves
  // the 5 of "photo".
  std::u16string base = SafeNamePart(ext.empty() ? name : name.substr(0, name.size() - ext.size() - 1), true);
  if (base.empty()) base = u"attachment";
  std::u16string out = base + u"_" + Utf8ToUtf16(std::to_string(recordId)) + u"_" + UniqueNameTail();
  if (!ext.empty()) out += u"." + SafeNamePart(ext, false);
  return out;
}

}  // namespace Dbb
