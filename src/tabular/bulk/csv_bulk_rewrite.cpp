// The bulk rewrite; see csv_bulk_rewrite.h.
#include "tabular/bulk/csv_bulk_rewrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "core/buffer/piece_table.h"
#include "core/text/text_utf.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/files/mapped_file.h"
#include "tabular/buf_writer.h"
#include "tabular/bulk/csv_line_edit.h"
#include "tabular/fields/csv_scan.h"
#include "tabular/sort/csv_sort_source.h"

namespace {

// Streams the snapshot through one pass: SourceLines yields each line with its break,
// RunCsvBulkRewrite decides whether the line is dropped, copied or edited, LineEditor builds the
// edited bytes and Output writes them. The views SourceLines hands out last only until its next
// call, so each line has to be finished before the next one is fetched. Output holds every break
// back until another line follows. The new file survives only when Close has succeeded and Keep
// was called after it; a run that returns earlier has it unlinked by Output's destructor.
inline constexpr int64_t kWriterBytes = 65536;
// Lines between two looks at the stop request and two progress reports.
inline constexpr int64_t kCheckEvery = 16384;

// The snapshot's lines in order, each with the break that ends it ("" for the last).
class SourceLines {
 public:
  explicit SourceLines(const CsvSortSource& s) : source_(s) {
    if (s.bytes) {
      p_ = s.bytes;
      end_ = s.bytes + s.byteCount;
    }
  }
  // False past the last line, or when a mapped read failed.
  bool Next(std::string_view& text, std::string_view& lineBreak) {
    if (done_) return false;
    return source_.bytes ? NextBytes(text, lineBreak) : NextText(text, lineBreak);
  }
  int64_t Line() const { return line_; }

 private:
  // Scans the mapped bytes without copying. "a\r\nb" gives "a" with "\r\n", then "b" with an empty
  // break. "a\n" gives "a" with "\n", then one more empty line, which the main loop recognises as
  // the end of the document.
  bool NextBytes(std::string_view& text, std::string_view& lineBreak) {
    const unsigned char* from = p_;
    const unsigned char* c = p_;
    for (;;) {
      c = CsvScan::FindEither(c, end_, (unsigned char)'\n', (unsigned char)'\r');
      if (c == end_ || *c == '\n' || c + 1 == end_ || c[1] == '\n' || source_.loneCrBreaks) break;
      ++c;  // a lone CR inside a line
    }
    text = std::string_view(reinterpret_cast<const char*>(from), size_t(c - from));
    if (c == end_) {
      lineBreak = {};
      done_ = true;
    } else {
      // CR LF has to be taken as one break; as two it would yield an extra empty line and shift
      // every later line number against the rows.
      const size_t n = (*c == '\r' && c + 1 < end_ && c[1] == '\n') ? 2 : 1;
      lineBreak = std::string_view(reinterpret_cast<const char*>(c), n);
      p_ = c + n;
    }
    ++line_;
    return true;
  }

  // The same contract over the piece table: the line is copied out as UTF-16 and converted, and
  // both views point into bytes_, which the next call overwrites. A failed read returns before
  // line_ moves, so the final line count comes out short and the run fails.
  bool NextText(std::string_view& text, std::string_view& lineBreak) {
    const Document_Core::PieceTable& pt = *source_.table;
    const int64_t count = Document_Core::GetLineCount(pt);
    if (line_ >= count) return false;
    const int64_t from = Document_Core::GetLineStart(pt, line_);
    const int64_t to = line_ + 1 < count ? Document_Core::GetLineStart(pt, line_ + 1) : Document_Core::GetLength(pt);
    wide_.clear();
    if (to > from && !Document_Core::AppendTextRange(pt, from, to - from, wide_)) return false;
    bytes_.clear();
    AppendUtf16AsUtf8(bytes_, wide_);
    size_t body = bytes_.size();
    if (body > 0 && bytes_[body - 1] == '\n') --body;
    if (body > 0 && bytes_[body - 1] == '\r') --body;
    text = std::string_view(bytes_).substr(0, body);
    lineBreak = std::string_view(bytes_).substr(body);
    if (++line_ >= count) done_ = true;
    return true;
  }

  const CsvSortSource& source_;
  const unsigned char* p_ = nullptr;
  const unsigned char* end_ = nullptr;
  int64_t line_ = 0;
  bool done_ = false;
  std::u16string wide_;
  std::string bytes_;
};

// What one operation makes of a data line, in UTF-8; a delimiter beyond ASCII edits as UTF-16.
class LineEditor {
 public:
  explicit LineEditor(const CsvBulkRequest& r) : r_(r) {
    const char16_t d = r.delimiter.empty() ? u',' : r.delimiter[0];
    // An ASCII delimiter is one byte that never occurs inside a multi-byte UTF-8 sequence, so
    // lines can be edited as bytes. Any other delimiter takes several bytes and needs the UTF-16
    // path, where it is one unit.
    ascii_ = d < 0x80;
    narrowDelimiter_ = char(d);
    wideDelimiter_ = d;
    delimiterText_ = Utf16ToUtf8(std::u16string_view(&wideDelimiter_, 1));
    // Quoted once here because SetField inserts its text as given; Number's digits go in unquoted.
    fillText_ = Utf16ToUtf8(CsvQuoteValue<char16_t>(r.value, d));
    replace_ = {Utf16ToUtf8(r.find), Utf16ToUtf8(r.replacement), r.caseSensitive, r.wholeCell};
    wideReplace_ = {r.find, r.replacement, r.caseSensitive, r.wholeCell};
  }
  const std::string& Delimiter() const { return delimiterText_; }
  const std::string& FillText() const { return fillText_; }

  bool SetField(std::string_view line, int64_t column, std::string_view text, std::string& out) {
    if (ascii_) return SetCsvLineField<char>(line, narrowDelimiter_, column, text, out);
    std::u16string changed;
    if (!SetCsvLineField<char16_t>(Utf8ToUtf16(line), wideDelimiter_, column, Utf8ToUtf16(text), changed)) return false;
    out = Utf16ToUtf8(changed);
    return true;
  }
  bool Replace(std::string_view line, std::string& out) {
    // With column < 0 the whole line is searched and the delimiter plays no part, so the narrow
    // path serves even when narrowDelimiter_ is a truncated value.
    if (ascii_ || r_.column < 0) return ReplaceInCsvLineField<char>(line, narrowDelimiter_, r_.column, replace_, out);
    std::u16string changed;
    if (!ReplaceInCsvLineField<char16_t>(Utf8ToUtf16(line), wideDelimiter_, r_.column, wideReplace_, changed))
      return false;
    out = Utf16ToUtf8(changed);
    return true;
  }

 private:
  const CsvBulkRequest& r_;
  bool ascii_ = true;
  char narrowDelimiter_ = ',';
  char16_t wideDelimiter_ = u',';
  std::string delimiterText_, fillText_;
  CsvFieldReplace<char> replace_;
  CsvFieldReplace<char16_t> wideReplace_;
};

class Output {
 public:
  ~Output() { Abandon(); }
  bool Open(const std::string& path) {
    path_ = path;
    fd_ = Platform_Files::FileOpen(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) return Fail(errno);
    if (!BufWriter_Init(&writer_, fd_, kWriterBytes)) return Fail(ENOMEM);
    return true;
  }
  // The line, after the break that ended the previous written one.
  bool Write(std::string_view text, std::string_view lineBreak) {
    if (failed_) return false;
    BufWriter_WriteBytes(&writer_, pendingBreak_);
    BufWriter_WriteBytes(&writer_, text);
    // Copied, since lineBreak may point into a buffer that the next line overwrites. Deleting "b"
    // from "a\nb" leaves "a" with its "\n" still pending, and the file ends without it.
    pendingBreak_.assign(lineBreak);
    return Check();
  }
  bool WriteJoined(std::string_view a, std::string_view b, std::string_view lineBreak) {
    if (failed_) return false;
    BufWriter_WriteBytes(&writer_, pendingBreak_);
    BufWriter_WriteBytes(&writer_, a);
    BufWriter_WriteBytes(&writer_, b);
    pendingBreak_.assign(lineBreak);
    return Check();
  }
  // The break after the last written line goes: it separated that line from one left out.
  bool Close() {
    if (failed_) return false;
    // Cleared so that a flush failing without setting errno is reported as EIO, not as some older
    // error.
    errno = 0;
    if (!BufWriter_Flush(&writer_)) return Fail(errno ? errno : EIO);
    if (Platform_Files::FileSync(fd_) != 0) return Fail(errno);
    BufWriter_Free(&writer_);
    const int fd = fd_;
    // Forgotten before close() is called, so that Abandon doesn't close the same descriptor again
    // when close() reports an error.
    fd_ = -1;
    if (close(fd) != 0) return Fail(errno);
    return true;
  }
  void Abandon() {
    BufWriter_Free(&writer_);
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!path_.empty() && !kept_) unlink(path_.c_str());
    path_.clear();
  }
  void Keep() { kept_ = true; }
  int Error() const { return error_; }
  bool Failed() const { return failed_; }

 private:
  bool Check() {
    if (!writer_.error) return true;
    return Fail(errno ? errno : EIO);
  }
  bool Fail(int error) {
    // The first error is kept; later failures are usually consequences of it.
    if (!failed_) error_ = error ? error : EIO;
    failed_ = true;
    return false;
  }
  std::string path_;
  int fd_ = -1;
  BufWriter writer_;
  std::string pendingBreak_;
  bool failed_ = false, kept_ = false;
  int error_ = 0;
};

}  // namespace

CsvBulkOutcome RunCsvBulkRewrite(const CsvSortSource& source, const CsvBulkRows& rows, const CsvBulkRequest& r,
                                 const std::string& outputPath, const CsvBulkControl& control) {
  CsvBulkOutcome out;
  // An empty snapshot still yields one empty line, so the expected count is at least 1.
  const int64_t total = std::max<int64_t>(1, source.lineCount);
  if (!source.bytes && !source.table) {
    out.state = kCsvBulkFailed;
    out.errorNumber = EIO;
    return out;
  }
  Output file;
  if (!file.Open(outputPath)) {
    out.state = kCsvBulkFailed;
    out.errorNumber = file.Error();
    return out;
  }
  LineEditor edit(r);
  SourceLines lines(source);
  std::string_view text, lineBreak;
  std::string changed;
  int64_t count = 0;
  errno = 0;
  while (lines.Next(text, lineBreak)) {
    // Next has already counted the line it returned, hence the - 1: i is the 0-based document line
    // that indexes rows.
    const int64_t i = lines.Line() - 1;
    if (i % kCheckEvery == 0 && i > 0) {
      if (control.stopRequested && control.stopRequested()) {
        out.state = kCsvBulkStopped;
        return out;
      }
      if (control.progress) control.progress(i, total);
    }
    if (i >= total) break;  // more lines than the document had: caught below
    const bool last = i == total - 1;
    if (i == 0) {
      const bool numbered = r.kind == kCsvBulkNumber && r.column < 0;
      if (!(numbered ? file.WriteJoined("row_num" + edit.Delimiter(), text, lineBreak) : file.Write(text, lineBreak)))
        break;
      continue;
    }
    const bool shown = rows.Shown(i);
    // Only an empty line at the very end is exempt; an empty line elsewhere is a data row and can
    // be deleted, numbered or filled.
    if (last && text.empty()) {  // the empty line after a final break: no row
      if (!file.Write(text, lineBreak)) break;
      continue;
    }
    bool ok = true;
    switch (r.kind) {
      case kCsvBulkDeleteVisible:
      case kCsvBulkDeleteHidden:
        // One test for both kinds: DeleteVisible drops shown lines, DeleteHidden those not shown.
        // A dropped line's break is never stored, so in "h\na\r\nb" deleting "a" gives "h\nb",
        // joined by the header's own break.
        if (shown == (r.kind == kCsvBulkDeleteVisible)) {
          ++count;
        } else {
          ok = file.Write(text, lineBreak);
        }
        break;
      case kCsvBulkReplace:
        if (shown && edit.Replace(text, changed)) {
          ++count;
          ok = file.Write(changed, lineBreak);
        } else {
          ok = file.Write(text, lineBreak);
        }
        break;
      case kCsvBulkNumber: {
        if (!shown) {
          // A new column gives hidden rows an empty first field, which keeps their other fields
          // under the right headers.
          ok = r.column < 0 ? file.WriteJoined(edit.Delimiter(), text, lineBreak) : file.Write(text, lineBreak);
          break;
        }
        // Numbers follow the grid order, not the file order: with start 10, step 5 and
        // firstDataRow 1, grid row 3 gets 10 + 2 * 5 = 20.
        const std::string number = std::to_string(r.start + (rows.GridRow(i) - rows.firstDataRow) * r.step);
        if (r.column < 0) {
          ++count;
          ok = file.WriteJoined(number + edit.Delimiter(), text, lineBreak);
        } else if (edit.SetField(text, r.column, number, changed)) {
          ++count;
          ok = file.Write(changed, lineBreak);
        } else {
          // Reached when the padding would be too long; the line is kept as it was and not
          // counted.
          ok = file.Write(text, lineBreak);
        }
        break;
      }
      case kCsvBulkFill:
        if (shown && edit.SetField(text, r.column, edit.FillText(), changed)) {
          // Counts every shown line that could be set, even if the field already held the value,
          // whereas Replace counts only lines whose text changed.
          ++count;
          ok = file.Write(changed, lineBreak);
        } else {
          ok = file.Write(text, lineBreak);
        }
        break;
      default: ok = false; break;
    }
    if (!ok) break;
  }
  // A short or long read means the snapshot is not the document the rows were taken from.
  const bool read = !file.Failed() && lines.Line() == total;
  // Close runs only after a complete read. When the read is at fault Output holds no error of its
  // own, so EIO is answered.
  if (!read || !file.Close()) {
    out.state = kCsvBulkFailed;
    out.errorNumber = file.Failed() ? file.Error() : EIO;
    return out;
  }
  out.count = count;
  // A new number column changes the header even when no data row is shown.
  const bool changedText = count > 0 || (r.kind == kCsvBulkNumber && r.column < 0);
  if (!changedText) return out;  // the file goes with `file`
  file.Keep();
  out.state = kCsvBulkWritten;
  return out;
}
