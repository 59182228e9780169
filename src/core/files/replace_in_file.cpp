// The per-file step of Replace in Files; see replace_in_file.h.
#include "core/files/replace_in_file.h"

#include <cstring>
#include <sys/stat.h>

#include "core/files/document_writer.h"
#include "core/files/file_safety.h"
#include "core/text/regex.h"
#include "core/text/text_decoding.h"
#include "platform/os/file_replace.h"
#include "platform/os/mapped_file.h"

namespace {

// Runs a compiled expression over one mapped file line by line and builds the new content in a
// temporary file beside it. NextLine cuts the mapped bytes into lines, each is decoded, matched
// and, if changed, encoded again, and Output gathers the bytes into large writes. The original is
// replaced only at the end, after the last flush and a backup; a run that fails or changes nothing
// before that drops the temporary file. A dry run takes the same path through matching and
// encoding but has no pending replacement, so it writes nothing.
constexpr size_t kOutputChunk = size_t(1) << 20;

// Blanks are trimmed before the cut, so deep indentation does not use up the 80 UTF-16 units.
std::u16string PreviewText(const std::u16string& line) {
  size_t b = 0, e = line.size();
  while (b < e && (line[b] == u' ' || line[b] == u'\t')) ++b;
  while (e > b && (line[e - 1] == u' ' || line[e - 1] == u'\t')) --e;
  return line.substr(b, std::min<size_t>(e - b, 80));
}

// Writes through the pending replacement in large pieces.
class Output {
 public:
  // A null pending means a dry run: Add and Flush then report success and keep nothing.
  explicit Output(Platform_Files::PendingReplacement* pending) : pending_(pending) {}
  bool Add(const unsigned char* p, size_t n) {
    if (!pending_) return true;
    buffer_.append(reinterpret_cast<const char*>(p), n);
    // Bytes stay in the buffer until it holds 1 MiB, so the caller must call Flush once more after
    // the last Add or the tail is lost.
    return buffer_.size() < kOutputChunk || Flush();
  }
  bool Add(const std::string& s) { return Add(reinterpret_cast<const unsigned char*>(s.data()), s.size()); }
  bool Flush() {
    if (!pending_ || buffer_.empty()) return true;
    const bool ok = Platform_Files::WriteReplacement(*pending_, buffer_.data(), int64_t(buffer_.size())).ok;
    buffer_.clear();
    return ok;
  }

 private:
  Platform_Files::PendingReplacement* pending_;
  std::string buffer_;
};

// The bytes of one line and its break, in the file's code units.
struct LineSpan {
  // All three count bytes: breakLength is 1 for LF and 2 for CR LF, twice that in UTF-16, and 0
  // for a last line without a break.
  int64_t start, length, breakLength;
};

// The next line from `pos`: split at LF (a byte, or a unit of two bytes in UTF-16).
LineSpan NextLine(const unsigned char* p, int64_t size, int64_t pos, int unit, bool bigEndian) {
  // For "ab\r\ncd" the first call gives start 0, length 2, break 2; the next, from 4, gives length
  // 2 and break 0. A CR without LF stays part of the line.
  if (unit == 1) {
    const void* hit = std::memchr(p + pos, '\n', size_t(size - pos));
    if (!hit) return {pos, size - pos, 0};
    const int64_t lf = static_cast<const unsigned char*>(hit) - p;
    const bool cr = lf > pos && p[lf - 1] == '\r';
    return {pos, lf - pos - (cr ? 1 : 0), cr ? 2 : 1};
  }
  // Whole units are compared, since a 0x0A byte may be half of another character, such as U+0A05.
  // This needs pos to lie on a unit boundary, counted from the end of the mark.
  auto unitAt = [&](int64_t i) { return bigEndian ? (p[i] << 8 | p[i + 1]) : (p[i + 1] << 8 | p[i]); };
  for (int64_t i = pos; i + 1 < size; i += 2) {
    if (unitAt(i) != '\n') continue;
    const bool cr = i - 2 >= pos && unitAt(i - 2) == '\r';
    return {pos, i - pos - (cr ? 2 : 0), cr ? 4 : 2};
  }
  // An odd last byte in a UTF-16 file stays in this last line, so copying the line loses nothing.
  return {pos, size - pos, 0};
}

}  // namespace

// Each call raises exactly one of filesFailed, filesChanged and filesUnchanged, in a dry run too.
// regexHandle belongs to the caller and is not released here.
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
  Platform_Files::MappedFileView view;
  if (!Platform_Files::MapFileView(path, view))
    return fail("ERROR_LOCKED", u"Could not open file (sharing violation or access denied)");
  const unsigned char* p = view.viewAddress;
  // Without a mapped address the size counts as 0, the line loop does not run and the file ends as
  // UNCHANGED.
  const int64_t size = view.viewAddress ? view.size : 0;

  // Encoding and mark, as a read would detect them; the mark bytes are copied as they are.
  int64_t mark = 0;
  TextEncodingId encoding = 1;
  bool readable = Platform_Files::GuardedMappedRead([&] { encoding = DetectTextEncodingFromBuffer(p, size, &mark); });
  const int unit = encoding == 2 || encoding == 3 ? 2 : 1;
  const bool bigEndian = encoding == 3;

  Platform_Files::PendingReplacement pending;
  // From here on a failing real run has a pending replacement to abort, which abandon does; this
  // failure comes before there is one, so it only unmaps and calls fail.
  if (!dryRun && !Platform_Files::BeginReplacement(path, pending, 0644, ".tmp").ok) {
    Platform_Files::UnmapFileView(view);
    return fail("ERROR_TEMP_WRITE", u"Could not create temporary file in target directory");
  }
  Output out(dryRun ? nullptr : &pending);
  int64_t changed = 0, lineNumber = 0;
  const char* error = nullptr;
  std::u16string errorText;
  // Mapped bytes are only touched by guarded copies and scans (no allocation inside a guard):
  // a file truncated meanwhile ends the run as unreadable.
  std::string raw;
  if (readable && mark) {
    raw.resize(size_t(mark));
    readable = Platform_Files::CopyMappedBytes(raw.data(), p, mark);
    if (readable && !out.Add(raw)) error = "io";
  }
  for (int64_t pos = mark; readable && pos < size && !error;) {
    LineSpan span{};
    readable = Platform_Files::GuardedMappedRead([&] { span = NextLine(p, size, pos, unit, bigEndian); });
    if (!readable) break;
    raw.resize(size_t(span.length + span.breakLength));
    if (!(readable = Platform_Files::CopyMappedBytes(raw.data(), p + span.start, int64_t(raw.size())))) break;
    ++lineNumber;
    std::u16string line;
    // The break is left out, so the expression sees one line at a time and no match can span two
    // lines.
    DecodeBytesWithEncoding(encoding, std::string_view(raw.data(), size_t(span.length)), line);
    std::u16string replaced;
    int64_t at = 0, len = 0;
    const int matched = RegexMatchRange(regexHandle, line, 0, &at, &len);
    if (matched < 0 ||
        (matched == 1 && RegexReplaceEx(regexHandle, line, replacement, Regex_SubstituteAll, &replaced) < 0)) {
      error = "match";
      errorText = RegexErrorText(regexHandle);
      break;
    }
    // A match replaced by the same text is no change: putting "a" for "a" throughout leaves the
    // file UNCHANGED.
    if (matched == 1 && replaced != line) {
      ++changed;
      if (result.preview.size() < 3) result.preview.push_back({lineNumber, PreviewText(line), PreviewText(replaced)});
      std::string encoded;
      bool lossy = false;
      // A character the encoding cannot hold fails the file instead of being written as something
      // else. A dry run encodes too, so it reports the same failure.
      if (!EncodeTextForEncoding(replaced, encoding, encoded, &lossy) || lossy) {
        error = "encode";
        break;
      }
      encoded.append(raw, size_t(span.length), std::string::npos);  // the line's own break
      if (!out.Add(encoded)) error = "io";
    } else if (!out.Add(raw)) {
      error = "io";  // an unchanged line goes out byte for byte
    }
    // A span holds at least one byte while pos < size, so the loop moves forward every time.
    pos = span.start + span.length + span.breakLength;
  }
  // Every way out of the loop passes here, so the view is released before the file it maps is
  // replaced.
  Platform_Files::UnmapFileView(view);
  result.linesChanged = changed;

  auto abandon = [&](const char* code, std::u16string message) {
    if (!dryRun) Platform_Files::AbortReplacement(pending);
    fail(code, std::move(message));
  };
  // An unreadable file is reported first; an "io" error has no test of its own and falls through
  // to the temporary-file message.
  if (!readable) return abandon("ERROR_LOCKED", u"Could not read the file: it changed while it was read");
  if (error && std::strcmp(error, "match") == 0) return abandon("ERROR_MATCH", u"The search stopped with an error: " + errorText);
  if (error && std::strcmp(error, "encode") == 0)
    return abandon("ERROR_ENCODE", u"A replaced line cannot be written in the file's encoding");
  // Flush writes the last piece, shorter than 1 MiB. It must succeed before the backup and the
  // commit.
  if (error || !out.Flush()) return abandon("ERROR_TEMP_WRITE", u"Could not write the temporary file");

  if (dryRun) {
    if (changed > 0) {
      result.code = "DRY_RUN";
      ++totals.filesChanged;
      totals.totalLinesChanged += changed;
    } else {
      result.code = "UNCHANGED";
      ++totals.filesUnchanged;
    }
    return;
  }
  // With nothing changed the copy is dropped, so the file is not replaced and no backup is made.
  if (changed == 0) {
    Platform_Files::AbortReplacement(pending);
    result.code = "UNCHANGED";
    ++totals.filesUnchanged;
    return;
  }
  // The backup comes after the new content is fully written and before the commit, so an earlier
  // failure makes no backup.
  if (!Document_Core::MakeBackup(path))
    return abandon("ERROR_BACKUP", u"Could not make the backup copy; the file was left unchanged");
  if (!Platform_Files::CommitReplacement(pending).ok) {
    Document_Core::RestoreBackup(path);
    return fail("ERROR_ATOMIC_REPLACE", u"Could not atomically replace file with temporary file");
  }
  totals.rewrittenFiles.push_back(path);
  result.code = "OK";
  ++totals.filesChanged;
  totals.totalLinesChanged += changed;
}
