// Extraction, preview copies and opening; see attachment_extract.h.
#include "dbbuilder/reports/attachments/store/attachment_extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/text/text_utf.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/reports/attachments/inspect/file_kinds.h"
#include "dbbuilder/reports/attachments/media/media_runtime_slots.h"
#include "dbbuilder/reports/attachments/store/attachment_paths.h"
#include "dbbuilder/reports/attachments/store/attachment_store.h"
#include "platform/os/files/fd_io.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/files/file_replace.h"
#include "platform/os/folders.h"
#include "platform/os/files/regular_file_copy.h"
#include "platform/os/files/regular_open.h"

namespace Dbb {
namespace {

// Gets attachment bytes onto disk and hands the result to a caller or to the desktop. The public
// calls check the key, load the attachment's row and branch on its storage mode: 1 streams the
// field's value into a file, 2 works from the linked file that the stored path resolves to.
// StreamEmbedded serves both targets of an embedded value, a pending replacement for a named path
// and a new preview file. Opening first obtains a local file, then runs the program checks, then
// calls the desktop slot. Two function-local statics carry state between calls: the preview list
// and the last open error.
constexpr int64_t kChunkBytes = 65536;

// Grows with each preview copy and each path added from outside, and is emptied only by
// DBB_Attachment_DeletePreviewFiles. Outsiders get a reference to this same vector, so a later
// addition can invalidate their iterators.
std::vector<std::u16string>& PreviewList() {
  static std::vector<std::u16string> list;
  return list;
}

std::u16string& LastError() {
  static std::u16string text;
  return text;
}

// An empty path, which is how DBB_Attachment_ResolvePath refuses, answers false. stat follows
// links, so a link to a regular file passes; the resolution has already ruled out links that lead
// outside the folder.
bool IsRegularFile(const std::u16string& path) {
  struct stat st {};
  return !path.empty() && stat(Utf16ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The embedded value's bytes after the header, written to fd: 0, or 3 when the value cannot be
// read, is not an embedded attachment field value, or a write fails.
int StreamEmbedded(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t recordId, int fd) {
  sqlite3_blob* blob = nullptr;
  if (DbBlobOpen(db, table, column, recordId, false, &blob) != kDbOk) {
    DbBlobClose(blob);
    return 3;
  }
  const int64_t size = DbBlobBytes(blob);
  char header[4] = {};
  // A value shorter than 4 bytes, or one with the linked header ("DBB" and 2), gives 3, and the
  // loop below then never starts.
  int code = size >= 4 && DbBlobRead(blob, header, 4, 0) == kDbOk && std::memcmp(header, "DBB\x01", 4) == 0 ? 0 : 3;
  std::string chunk(static_cast<size_t>(kChunkBytes), '\0');
  // Starts behind the header. A value of 70004 bytes is copied as 65536 bytes from offset 4 and
  // 4464 from offset 65540; the next offset, 131076, ends the loop. A value of just the header
  // writes nothing and succeeds with an empty file.
  for (int64_t at = 4; code == 0 && at < size; at += kChunkBytes) {
    const int64_t n = std::min(kChunkBytes, size - at);
    if (DbBlobRead(blob, chunk.data(), n, at) != kDbOk || !Platform_Files::WriteAllBytes(fd, chunk.data(), static_cast<size_t>(n)))
      code = 3;
  }
  DbBlobClose(blob);
  return code;
}

int ExtractEmbedded(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t recordId,
                    const std::u16string& target) {
  Platform_Files::PendingReplacement pending;
  if (!Platform_Files::BeginReplacement(Utf16ToUtf8(target), pending, 0644).ok) return 3;
  // Once the replacement has begun, each way out has to settle it: a stream that broke off is
  // aborted here, a whole one is committed below.
  if (StreamEmbedded(db, table, column, recordId, pending.fd) != 0) {
    Platform_Files::AbortReplacement(pending);
    return 3;
  }
  // A copy out of a database is data, never a program.
  pending.mode &= 0666;
  return Platform_Files::CommitReplacement(pending).ok ? 0 : 3;
}

int ExtractLinked(const std::u16string& source, const std::u16string& target) {
  Platform_Files::FileCopyRequest request;
  request.source = Utf16ToUtf8(source);
  request.target = Utf16ToUtf8(target);
  // The caller named this target, so a file already there gives way to the copy.
  request.replace = true;
  Platform_Files::FileCopyOutcome outcome;
  if (!Platform_Files::CopyRegularFile(request, outcome)) return 3;
  DropExecuteBits(target);
  return 0;
}

// The preview folder, made 0700 when missing; "" when it cannot be had or is not ours.
std::string PreviewFolder() {
  const std::string temp = Platform_Folders::EnsurePrivateTempDir();
  if (temp.empty()) return {};
  const std::string folder = temp + "/dbb_att_preview";
  // A folder left from an earlier run is fine here; the check below decides whether it can be
  // used.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st {};
  // lstat looks at the entry itself, so a link fails S_ISDIR even when it points to a folder.
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return {};
  return folder + "/";
}

int ExtractPreview(sqlite3* db, const DbbAttachmentInfo& info, std::u16string* outPath) {
  const std::string folder = PreviewFolder();
  if (folder.empty()) return 3;
  // Each attempt draws a new random tail, and only a name that is already taken leads to another
  // one; any other failure to create the file ends at once with 3.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::u16string path = Utf8ToUtf16(folder) + PreviewFileName(info.file_name, info.record_id);
    const std::string path8 = Utf16ToUtf8(path);
    // With O_EXCL the call fails with EEXIST when anything bears that name, a link included, so
    // bytes never go into an existing file.
    const int fd = Platform_Files::FileOpen(path8.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return 3;
    }
    // The umask can only take bits away from the mode given at creation; this sets exactly 0600
    // whatever it is.
    fchmod(fd, 0600);
    int code = StreamEmbedded(db, info.table_name, info.column_name, info.record_id, fd);
    // close stands first in the condition so that the descriptor is released after a failed stream
    // too. It can report a delayed write error, which counts as a failure here, while an earlier
    // code is kept.
    if (close(fd) != 0 && code == 0) code = 3;
    if (code != 0) {
      unlink(path8.c_str());
      return code;
    }
    // Only whole copies get listed; a broken one was unlinked above.
    PreviewList().push_back(path);
    *outPath = path;
    return 0;
  }
  return 3;
}

// Only A to Z are lowered before the comparison, which is enough for the plain ASCII list: "SH"
// and "Exe" are refused as "sh" and "exe" are.
bool RefusedExtension(const std::u16string& path) {
  std::u16string e = AttachmentExtension(path);
  for (char16_t& c : e)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  for (std::u16string_view x : {u"desktop", u"sh", u"bash", u"py", u"pl", u"rb", u"jar", u"exe", u"bat", u"cmd", u"msi",
                                u"appimage", u"run"})
    if (e == x) return true;
  return false;
}

bool StartsLikeProgram(const std::u16string& path) {
  const int fd = Platform_Files::OpenRegularForRead(Utf16ToUtf8(path));
  if (fd < 0) return false;
  char head[4] = {};
  const long long n = Platform_Files::PreadUpTo(fd, head, 4, 0);
  close(fd);
  // A file of 2 or 3 bytes can still match "#!", so the two tests have their own minimum length.
  // The ELF literal is split because E is a hex digit and would otherwise be read as part of the
  // \x7f escape.
  return (n >= 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0) || (n >= 2 && head[0] == '#' && head[1] == '!');
}

}  // namespace

int DBB_Attachment_ExtractBlob(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t recordId,
                               const std::u16string& targetPath) {
  if (!ValidAttachmentKey(db, table, column, recordId) || targetPath.empty()) return 4;
  DbbAttachmentInfo info;
  // A nonzero code from the load goes back unchanged, so a field without a row gives 1.
  if (const int code = DBB_Attachment_Load(db, table, column, recordId, &info)) return code;
  if (info.storage_mode == 1) return ExtractEmbedded(db, table, column, recordId, targetPath);
  if (info.storage_mode != 2) return 4;
  // A stored path that is refused comes back empty and ends as 2, just like a copy that is gone,
  // before the target is touched.
  const std::u16string source = DBB_Attachment_ResolvePath(DbFileName(db, u"main"), info.rel_path);
  if (!IsRegularFile(source)) return 2;
  return ExtractLinked(source, targetPath);
}

// A linked attachment hands out the stored file itself, so a caller that changes it changes the
// attachment. An embedded one gets a new preview copy on every successful call, even for the same
// record.
int DBB_Attachment_GetLocalFile(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t recordId,
                                std::u16string* outPath) {
  if (!ValidAttachmentKey(db, table, column, recordId) || !outPath) return 4;
  outPath->clear();
  DbbAttachmentInfo info;
  if (const int code = DBB_Attachment_Load(db, table, column, recordId, &info)) return code;
  if (info.storage_mode == 2) {
    const std::u16string path = DBB_Attachment_ResolvePath(DbFileName(db, u"main"), info.rel_path);
    if (!IsRegularFile(path)) return 2;
    *outPath = path;
    return 0;
  }
  if (info.storage_mode != 1) return 4;
  return ExtractPreview(db, info, outPath);
}

int DBB_Attachment_OpenExternal(sqlite3* db, const std::u16string& table, const std::u16string& column,
                                int64_t recordId) {
  // Cleared first so that a text left by an earlier call is not taken for this one's.
  LastError().clear();
  std::u16string path;
  if (const int code = DBB_Attachment_GetLocalFile(db, table, column, recordId, &path)) return code;
  DbbAttachmentInfo info;
  // The step above yields only a path, so the row is read again for the recorded name. Should that
  // fail, info stays empty and the name is taken from the path.
  DBB_Attachment_Load(db, table, column, recordId, &info);
  const std::u16string name = info.file_name.empty() ? AttachmentFileName(path) : info.file_name;
  // Both names are tested because they can differ: the row keeps the source's name, while the copy
  // on disk has a generated one. The content test catches a program under another extension.
  if (RefusedExtension(name) || RefusedExtension(path) || StartsLikeProgram(path)) {
    LastError() = u"Opening program files from a database is not allowed: " + name + u".";
    return 3;
  }
  if (!G_DbbMediaRuntimeSlots.openWithDesktop) {
    LastError() = u"Opening files is not available in this build.";
    return 3;
  }
  if (!G_DbbMediaRuntimeSlots.openWithDesktop(path)) {
    LastError() = u"The desktop could not open " + name + u".";
    return 3;
  }
  return 0;
}

std::u16string DBB_Attachment_LastError() { return LastError(); }

int DBB_Attachment_DeletePreviewFiles() {
  int count = 0;
  for (const std::u16string& path : PreviewList()) {
    if (path.empty()) continue;
    const std::string path8 = Utf16ToUtf8(path);
    struct stat st {};
    // lstat keeps a link from passing for the file it points to. A copy that is gone or cannot be
    // deleted is not counted, yet leaves the list with the others.
    if (lstat(path8.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path8.c_str()) == 0) ++count;
  }
  PreviewList().clear();
  return count;
}

const std::vector<std::u16string>& AttachmentPreviewFiles() { return PreviewList(); }
// Listing a path hands it over for deletion by DBB_Attachment_DeletePreviewFiles, so pass only
// files that may go.
void AddAttachmentPreviewFile(const std::u16string& path) { PreviewList().push_back(path); }

}  // namespace Dbb
