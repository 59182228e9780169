// The per-file step of Replace in Files; see replace_in_file.h.
#include "core/files/search/replace_in_file.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/document_writer.h"
#include "core/files/file_safety.h"
#include "core/files/stream/line_replace_stream.h"
#include "core/text/regex/regex.h"
#include "platform/os/files/file_replace.h"

namespace {

// Takes one file through a fixed run of steps: permission check, open and lock, binary probe, temp
// file, line streaming, backup, swap. Each way out sets a code in the caller's result and counts
// the file once in the shared totals, as changed, unchanged or failed. Once the temp file has been
// started, every return before the commit aborts it, so a new early return must do the same. Line
// and replacement totals grow only when the file counts as changed.
std::u16string PreviewText(const std::u16string& line) {
  size_t b = 0, e = line.size();
  while (b < e && (line[b] == u' ' || line[b] == u'\t')) ++b;
  while (e > b && (line[e - 1] == u' ' || line[e - 1] == u'\t')) --e;
  // The limit counts UTF-16 units after trimming; a blank line ends with b == e and gives an empty
  // preview.
  return line.substr(b, std::min<size_t>(e - b, 80));
}

// A NUL in the first 64 KiB of a file without a byte-order mark marks it as binary: the default
// mask "*.*" would otherwise rewrite images and archives.
bool LooksBinary(int fd) {
  static constexpr size_t kProbe = 65536;
  std::string head(kProbe, '\0');
  size_t got = 0;
  while (got < kProbe) {
    // pread leaves the descriptor's offset alone and may return less than asked, hence the loop;
    // at the end of the file or on an error the bytes got so far decide.
    const ssize_t n = pread(fd, head.data() + got, kProbe - got, off_t(got));
    if (n <= 0) break;
    got += size_t(n);
  }
  head.resize(got);
  auto starts = [&](std::string_view bom) { return head.compare(0, bom.size(), bom) == 0; };
  // UTF-16 text holds a NUL byte in every ASCII character, so a marked file must be let through
  // before the NUL search.
  if (starts("\xEF\xBB\xBF") || starts("\xFF\xFE") || starts("\xFE\xFF")) return false;
  return std::memchr(head.data(), 0, head.size()) != nullptr;
}

// The file held open with a shared open-file-description lock while it is rewritten: another
// program's conflicting lock makes the file "locked" here.
struct FileHold {
  int fd = -1;
  ~FileHold() {
    if (fd >= 0) close(fd);
  }
  // The zeroed start and length cover the whole file, and F_OFD_SETLK fails at once instead of
  // waiting. A classic POSIX lock would be lost as soon as the streamer closed its own descriptor
  // of the same file; this one lasts until `fd` is closed.
  bool Lock() {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
  }
};

}  // namespace

void ReplaceInFileAtomic(const std::string& path, std::u16string_view replacement, bool dryRun, int64_t regexHandle,
                         ReplaceFileResult& result, ReplaceInFilesTotals& totals) {
  auto fail = [&](const char* code, std::u16string message) {
    result.code = code;
    result.message = std::move(message);
    ++totals.filesFailed;
  };
  struct stat st {};
  // No write bit means read-only here, whatever access() would say to root.
  if (!dryRun && stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0)
    return fail("ERROR_READONLY", u"File is marked read-only");
  FileHold hold;
  hold.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (hold.fd < 0 || (!dryRun && !hold.Lock()))
    return fail("ERROR_LOCKED", u"Could not open file (sharing violation or access denied)");
  if (LooksBinary(hold.fd)) {
    result.code = "UNCHANGED";
    result.message = u"Binary file skipped";
    ++totals.filesUnchanged;
    return;
  }
  Platform_Files::PendingReplacement pending;
  if (!dryRun && !Platform_Files::BeginReplacement(path, pending, 0644, ".tmp").ok)
    return fail("ERROR_TEMP_WRITE", u"Could not create temporary file in target directory");
  LineReplaceRun run;
  run.regexHandle = regexHandle;
  run.replacement = replacement;
  // Without an output the streamer only counts and never encodes a line, so ERROR_ENCODE can come
  // only from a real run.
  run.out = dryRun ? nullptr : &pending;
  run.maxLineBytes = INT64_MAX;  // a long line is no reason to skip a file here
  run.changedLine = [&](int64_t lineNumber, const std::u16string& before, const std::u16string& after) {
    if (result.preview.size() < 3) result.preview.push_back({lineNumber, PreviewText(before), PreviewText(after)});
  };
  LineReplaceStats stats;
  // False means only that the file could not be opened; later failures arrive in stats.error.
  if (!StreamReplaceLines(path, run, stats)) {
    if (!dryRun) Platform_Files::AbortReplacement(pending);
    return fail("ERROR_LOCKED", u"Could not open file (sharing violation or access denied)");
  }
  const int64_t changed = stats.linesChanged;
  // Set before the error check, so a failed file still reports the lines changed up to the stop.
  result.linesChanged = changed;
  result.replacements = stats.replacements;

  auto abandon = [&](const char* code, std::u16string message) {
    if (!dryRun) Platform_Files::AbortReplacement(pending);
    fail(code, std::move(message));
  };
  switch (stats.error) {
    case LineReplaceError::None: break;
    case LineReplaceError::Unreadable:
    // Cannot occur with the INT64_MAX limit set above.
    case LineReplaceError::LineTooLong:
      return abandon("ERROR_LOCKED", u"Could not read the file: it changed while it was read");
    case LineReplaceError::Match: return abandon("ERROR_MATCH", u"The search stopped with an error: " + stats.errorText);
    case LineReplaceError::Encode:
      return abandon("ERROR_ENCODE", u"A replaced line cannot be written in the file's encoding");
    case LineReplaceError::Write: return abandon("ERROR_TEMP_WRITE", u"Could not write the temporary file");
  }

  if (dryRun) {
    if (changed > 0) {
      result.code = "DRY_RUN";
      ++totals.filesChanged;
      totals.totalLinesChanged += changed;
      totals.totalReplacements += stats.replacements;
    } else {
      result.code = "UNCHANGED";
      ++totals.filesUnchanged;
    }
    return;
  }
  // Matches whose replacement equals the original text leave this at 0 too.
  if (changed == 0) {
    Platform_Files::AbortReplacement(pending);
    result.code = "UNCHANGED";
    ++totals.filesUnchanged;
    return;
  }
  // The backup must precede the commit, which puts the new content at `path`.
  if (!Document_Core::MakeRotatedBackup(path))
    return abandon("ERROR_BACKUP", u"Could not make the backup copy; the file was left unchanged");
  if (!Platform_Files::CommitReplacement(pending).ok) {
    Document_Core::RestoreBackup(path);
    return fail("ERROR_ATOMIC_REPLACE", u"Could not atomically replace file with temporary file");
  }
  totals.rewrittenFiles.push_back(path);
  result.code = "OK";
  ++totals.filesChanged;
  totals.totalLinesChanged += changed;
  totals.totalReplacements += stats.replacements;
}
