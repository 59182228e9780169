// The files behind the DB Builder File menu; see database_files.h.
#include "dbbuilder/forms/database/database_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/sql/lock_marker.h"
#include "platform/os/files/regular_file_copy.h"

namespace Dbb {

namespace {

// Finds the demo database, makes writable copies of it and derives the names of copies.
// FindDbbDemoDatabase takes the first of DbbDemoCandidates that passes IsRegularFile, and its
// empty result for "not found" makes MakeDbbDemoWorkingCopy give an empty path too. Paths are
// handled as UTF-16 and turned into UTF-8 for the system calls.
bool IsRegularFile(const std::u16string& path) {
  struct stat st {};
  return !path.empty() && stat(Utf16ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::u16string Joined(const std::u16string& folder, const std::u16string& rest) {
  // An empty folder leaves the path relative; adding "/" here would turn it into one from the
  // root.
  if (folder.empty()) return rest;
  return folder.back() == u'/' ? folder + rest : folder + u"/" + rest;
}

int64_t RandomBelow2Pow31() {
  std::random_device device;
  // Both bounds of the distribution are inclusive, so 2147483647 can come up but 2^31 cannot.
  return int64_t(std::uniform_int_distribution<uint32_t>(0, 2147483647u)(device));
}

}  // namespace

std::vector<std::u16string> DbbDemoCandidates(const std::u16string& currentDir, const std::u16string& programDir) {
  // Held as a string because two character arrays, such as u"../" and the constant, cannot be
  // joined with +.
  const std::u16string relative = kDbbDemoRelativePath;
  return {Joined(currentDir, relative), Joined(currentDir, u"../" + relative),
          Joined(programDir, u"data/" + relative), Joined(programDir, u"../data/" + relative)};
}

std::u16string FindDbbDemoDatabase(const std::u16string& currentDir, const std::u16string& programDir) {
  for (const std::u16string& path : DbbDemoCandidates(currentDir, programDir))
    if (IsRegularFile(path)) return path;
  return u"";
}

std::u16string DbbDemoCopyName(int64_t seconds, int64_t random) {
  return u"Quorvex_DBB_demo_" + FormatHexUpperU16(uint64_t(seconds)) + u"_" + FormatHexUpperU16(uint64_t(random)) + u".sqlite";
}

void DeleteDbbFileAndMarker(const std::u16string& path) {
  if (path.empty()) return;
  DeleteDbLockMarker(path);
  unlink(Utf16ToUtf8(path).c_str());
}

std::u16string MakeDbbDemoWorkingCopy(const std::u16string& demoPath, const std::u16string& folder) {
  if (demoPath.empty() || folder.empty()) return u"";
  const std::u16string target = Joined(folder, DbbDemoCopyName(int64_t(time(nullptr)), RandomBelow2Pow31()));
  struct stat st {};
  // lstat also sees a symbolic link whose target is gone, which stat would report as missing. The
  // unlink that follows removes the link itself, not the file it points to.
  if (lstat(Utf16ToUtf8(target).c_str(), &st) == 0) DeleteDbbFileAndMarker(target);
  Platform_Files::FileCopyRequest request;
  request.source = Utf16ToUtf8(demoPath);
  request.target = Utf16ToUtf8(target);
  Platform_Files::FileCopyOutcome outcome;
  if (!Platform_Files::CopyRegularFile(request, outcome)) return u"";
  // The shipped file may be read-only; the working copy is the user's to write.
  chmod(request.target.c_str(), 0600);
  return target;
}

std::u16string DbbFilePart(const std::u16string& path) {
  const size_t slash = path.rfind(u'/');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string DbbWithSqliteExtension(const std::u16string& path) {
  const std::u16string name = DbbFilePart(path);
  const size_t dot = name.rfind(u'.');
  // Only the file part is searched, so the dot in "v1.2/orders" does not count and ".sqlite" is
  // added. A leading dot is no extension either: ".orders" becomes ".orders.sqlite".
  if (dot == std::u16string::npos || dot == 0) return path + u".sqlite";
  return path;
}

std::u16string DbbCopyDefaultName(const std::u16string& databaseFile, const std::u16string& suffix,
                                  const std::u16string& fallback) {
  std::u16string name = DbbFilePart(databaseFile);
  if (name.empty()) return fallback;
  const size_t dot = name.rfind(u'.');
  // Only the last extension goes: "orders.v2.db" with "_clone.sqlite" gives
  // "orders.v2_clone.sqlite". A name such as ".db" is kept whole, so the result never starts with
  // the bare suffix.
  if (dot != std::u16string::npos && dot > 0) name.resize(dot);
  return name + suffix;
}

}  // namespace Dbb
