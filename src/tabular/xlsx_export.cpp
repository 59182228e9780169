// The XLSX writer (see xlsx_export.h).
#include "tabular/xlsx_export.h"
#include "platform/os/file_calls.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "core/document/editor_session.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "tabular/buf_writer.h"
#include "tabular/csv_fields.h"
#include "tabular/decimal_text.h"
#include "tabular/export_job.h"
#include "tabular/export_rows.h"
#include "tabular/export_source_file.h"
#include "tabular/export/export_read_snapshot.h"
#include "tabular/export/export_row_source.h"
#include "platform/os/regular_open.h"

namespace {

// Turns the rows of an export job into a worksheet in XML and packs it with constant parts into a
// workbook. WriteXlsxExport drives it: it picks a row source, sends each row through the field
// splitter and column mapping to the Put helpers, and they write through one BufWriter into a
// temporary sheet file. That file must be flushed and closed before WritePackage reads it back by
// path. The packed result replaces the target only in the last step, so earlier failures just have
// temporaries to remove.
constexpr int64_t kWriterBytes = 65536;
constexpr int64_t kProgressEvery = 1000;

constexpr char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// The part names here must match the entry names in WritePackage, apart from the leading slash.
// Like the other fixed bodies, this one has no XML declaration, because AddFixedPart puts kXmlHead
// in front.
const char kContentTypes[] =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "</Types>";
const char kRootRels[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/>"
    "</Relationships>";
// The targets are relative to xl/, where the workbook lies. The rId1 here is the id that the sheet
// element in kWorkbook refers to, so the two change together.
const char kWorkbookRels[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
    "</Relationships>";
const char kWorkbook[] =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
    "</workbook>";
// The cells are written without a style index and so take the first cellXfs entry, which makes
// this one entry enough.
const char kStyles[] =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "</styleSheet>";
// Only the opening tag: WriteXlsxExport writes kXmlHead before it and closes the worksheet element
// after the last row.
const char kSheetStart[] =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">\n";

// The result is a view into the caller's characters, valid as long as they are. A text of white
// space alone gives an empty view, and " 42\t" gives "42".
std::u16string_view Trim(std::u16string_view t) {
  size_t a = 0, b = t.size();
  while (a < b && (t[a] == u' ' || t[a] == u'\t' || t[a] == u'\r' || t[a] == u'\n')) ++a;
  while (b > a && (t[b - 1] == u' ' || t[b - 1] == u'\t' || t[b - 1] == u'\r' || t[b - 1] == u'\n')) --b;
  return t.substr(a, b - a);
}

// Time and a random number make a clash unlikely, and CreateTempFile refuses a name that exists.
// The processor clock stands in when getrandom gives fewer than four bytes. The longest suffix
// stays below the 64 bytes of the buffer.
std::string TempSheetPath(const std::string& target) {
  uint32_t r = 0;
  if (::getrandom(&r, sizeof r, 0) != ssize_t(sizeof r)) r = uint32_t(std::clock());
  const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".qv_sheet_tmp_%lld_%X.xml", static_cast<long long>(ms), r & 0x7FFFFFFFu);
  return target + suffix;
}

// O_EXCL makes an existing file an error instead of overwriting it, and mode 0600 keeps the
// sheet's contents to the owner. An open interrupted by a signal is tried again; other failures
// return a negative descriptor.
int CreateTempFile(const std::string& path) {
  int fd;
  do fd = Platform_Files::FileOpen(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// Adds one part to the package; false when libarchive refuses.
bool AddPart(archive* a, const char* name, const char* bytes, size_t size) {
  archive_entry* e = archive_entry_new();
  archive_entry_set_pathname(e, name);
  archive_entry_set_size(e, la_int64_t(size));
  archive_entry_set_filetype(e, AE_IFREG);
  archive_entry_set_perm(e, 0644);
  archive_entry_set_mtime(e, std::time(nullptr), 0);
  bool ok = archive_write_header(a, e) == ARCHIVE_OK;
  size_t done = 0;
  // One call may take fewer bytes than offered, so the loop goes on from `done`. A result of 0 or
  // below ends it as a failure, which also rules out looping without progress.
  while (ok && done < size) {
    const la_ssize_t n = archive_write_data(a, bytes + done, size - done);
    ok = n > 0;
    if (ok) done += size_t(n);
  }
  archive_entry_free(e);
  return ok;
}

bool AddFixedPart(archive* a, const char* name, const char* body) {
  std::string text = kXmlHead;
  text += body;
  return AddPart(a, name, text.data(), text.size());
}

// Streams the file in blocks of kWriterBytes, so the size of the worksheet does not decide the
// memory used. The entry header goes out first and carries the size from fstat, so the file must
// not change while it is read.
bool AddFilePart(archive* a, const char* name, const std::string& path) {
  const int fd = Platform_Files::OpenRegularForRead(path);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  archive_entry* e = archive_entry_new();
  archive_entry_set_pathname(e, name);
  archive_entry_set_size(e, st.st_size);
  archive_entry_set_filetype(e, AE_IFREG);
  archive_entry_set_perm(e, 0644);
  archive_entry_set_mtime(e, std::time(nullptr), 0);
  ok = ok && archive_write_header(a, e) == ARCHIVE_OK;
  std::vector<char> block(static_cast<size_t>(kWriterBytes));
  int64_t left = st.st_size;
  while (ok && left > 0) {
    const ssize_t n = ::read(fd, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 while `left` is above 0 means the file is shorter than the header says, and the
    // part fails. A write that takes less than the whole block fails it too.
    ok = n > 0 && archive_write_data(a, block.data(), size_t(n)) == n;
    left -= n;
  }
  archive_entry_free(e);
  ::close(fd);
  return ok;
}

// The package at the temp of `target`: the five fixed parts, then the worksheet.
bool WritePackage(ExportTarget& target, const std::string& sheetPath) {
  archive* a = archive_write_new();
  if (!a) return false;
  bool ok = archive_write_set_format_zip(a) == ARCHIVE_OK;
  archive_write_set_options(a, "zip:compression=deflate");
  // Deflating the worksheet is most of an export's time: level 1 runs about 2.5 times as fast
  // as level 6 for a workbook about 30 % larger (measured by bench_export_formats).
  archive_write_set_options(a, "zip:compression-level=1");
  // libarchive writes to this descriptor but does not close it; it stays with the target, which
  // the caller commits or abandons.
  ok = ok && archive_write_open_fd(a, target.pending.fd) == ARCHIVE_OK;
  ok = ok && AddFixedPart(a, "[Content_Types].xml", kContentTypes);
  ok = ok && AddFixedPart(a, "_rels/.rels", kRootRels);
  ok = ok && AddFixedPart(a, "xl/_rels/workbook.xml.rels", kWorkbookRels);
  ok = ok && AddFixedPart(a, "xl/workbook.xml", kWorkbook);
  ok = ok && AddFixedPart(a, "xl/styles.xml", kStyles);
  ok = ok && AddFilePart(a, "xl/worksheets/sheet1.xml", sheetPath);
  // The close writes the ZIP's central directory, so its result counts as much as that of the
  // parts. It stands to the left of && so that it also runs after an earlier failure.
  ok = archive_write_close(a) == ARCHIVE_OK && ok;
  archive_write_free(a);
  return ok;
}

bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }

// An "_xHHHH" at i. Its underscore is escaped whatever follows: what follows may itself turn
// into an escape (or a CR that is dropped may stand between), and the result would read as
// "_xHHHH_".
bool LooksLikeEscape(std::u16string_view text, size_t i) {
  // The size test comes first, so the reads up to text[i + 5] stay inside the view. Six characters
  // are enough: "_x0041" at the very end of a text matches.
  if (i + 6 > text.size() || text[i] != u'_' || text[i + 1] != u'x') return false;
  for (size_t k = i + 2; k < i + 6; ++k)
    if (!IsHexDigit(text[k])) return false;
  return true;
}

// Walks the text, handing `out` the escaped text in pieces: runs of characters that stand as
// they are, and the replacement of each one that does not.
template <typename Out>
void EscapeXmlText(std::u16string_view text, Out out) {
  static const char16_t kHex[] = u"0123456789ABCDEF";
  char16_t escape[7] = {u'_', u'x', 0, 0, 0, 0, u'_'};
  // Start of the characters not yet handed out. Everything before it has gone to `out`, as it was
  // or replaced.
  size_t run = 0;
  // Hands out the pending run, then the replacement, and moves the run past character i. An empty
  // replacement drops the character.
  auto replace = [&](size_t i, std::u16string_view with) {
    if (i > run) out(text.substr(run, i - run));
    if (!with.empty()) out(with);
    run = i + 1;
  };
  // Takes four bits at a time from the top, so U+000B becomes "_x000B_". The view points into the
  // shared `escape` array and holds until the next call, which is enough because `replace` passes
  // it on at once.
  auto escaped = [&](char16_t c) {
    for (int k = 0; k < 4; ++k) escape[2 + k] = kHex[(c >> (12 - 4 * k)) & 15];
    return std::u16string_view(escape, 7);
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    switch (c) {
      case u'&': replace(i, u"&amp;"); break;
      case u'<': replace(i, u"&lt;"); break;
      case u'>': replace(i, u"&gt;"); break;
      case u'"': replace(i, u"&quot;"); break;
      // CR is dropped and LF becomes a character reference, so "a\r\nb" comes out as "a", "&#10;"
      // and "b".
      case u'\r': replace(i, {}); break;
      case u'\n': replace(i, u"&#10;"); break;
      case u'_':
        // A literal "_xHHHH_" keeps its meaning: its underscore is escaped.
        if (LooksLikeEscape(text, i)) replace(i, escaped(c));
        break;
      default:
        // The pair test must come before the surrogate tests below, which then see unpaired halves
        // alone. Without the extra step of i, the low half would be met on its own next and
        // escaped.
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
          ++i;  // a pair is one character, and an allowed one
        } else if ((c < 0x20 && c != u'\t') || IsHighSurrogate(c) || IsLowSurrogate(c) || c == 0xFFFE ||
                   c == 0xFFFF) {
          replace(i, escaped(c));  // XML 1.0 has no place for these
        }
    }
  }
  // The rest after the last replacement. A text that needs no escaping arrives here whole, as one
  // piece, and an empty one calls `out` not at all.
  if (text.size() > run) out(text.substr(run));
}

bool IsXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// The cell references of one row: the column letters are worked out once per export and the
// row number once per row.
struct CellRefs {
  std::vector<std::string> letters;  // per output column
  std::string row;                   // the current row number
  explicit CellRefs(int64_t columns) {
    for (int64_t i = 0; i < columns; ++i) letters.push_back(Utf16ToUtf8(XlsxColumnLetters(i)));
  }
};

// Leaves the r attribute open: column 1 in row 7 gives <c r="B7 and the caller's next bytes begin
// with the closing quote. PutRowStart must have set refs.row before.
void PutCellStart(BufWriter* w, const CellRefs& refs, int64_t column) {
  BufWriter_WriteBytes(w, "<c r=\"");
  BufWriter_WriteBytes(w, refs.letters[size_t(column)]);
  BufWriter_WriteBytes(w, refs.row);
}

// The text stands in the cell itself as an inline string, so the package needs no shared string
// table. The value is escaped piece by piece straight into the writer, without building a whole
// copy first.
void PutTextCell(BufWriter* w, const CellRefs& refs, int64_t column, std::u16string_view value) {
  PutCellStart(w, refs, column);
  // Readers drop white space at either end of a text unless told to keep it.
  const bool keepSpaces = !value.empty() && (IsXmlSpace(value.front()) || IsXmlSpace(value.back()));
  BufWriter_WriteBytes(w, keepSpaces ? "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                                     : "\" t=\"inlineStr\"><is><t>");
  EscapeXmlText(value, [w](std::u16string_view piece) { BufWriter_WriteText(w, piece); });
  BufWriter_WriteBytes(w, "</t></is></c>");
}

// Writes the digits as they stand in the source, without the white space around them, and does not
// format them anew. Nothing is escaped, so the value must have passed IsXlsxNumberCell.
void PutNumberCell(BufWriter* w, const CellRefs& refs, int64_t column, std::u16string_view value) {
  PutCellStart(w, refs, column);
  BufWriter_WriteBytes(w, "\"><v>");
  BufWriter_WriteText(w, Trim(value));
  BufWriter_WriteBytes(w, "</v></c>");
}

// Sets the row number that the following PutCellStart calls append to their column letters, so it
// comes before the cells of each row.
void PutRowStart(BufWriter* w, CellRefs& refs, int64_t row) {
  refs.row = FormatInt(row);
  BufWriter_WriteBytes(w, "<row r=\"");
  BufWriter_WriteBytes(w, refs.row);
  BufWriter_WriteBytes(w, "\">");
}

}  // namespace

// Column letters have no zero digit, hence the shift by one in each round. Index 0 gives "A", 25
// gives "Z". For 26, n starts at 27: 26 % 26 gives "A", n becomes 1 and gives another "A", so the
// result is "AA". A negative index gives an empty string.
std::u16string XlsxColumnLetters(int64_t index) {
  std::u16string letters;
  for (int64_t n = index + 1; n >= 1; n = (n - 1) / 26) letters.insert(letters.begin(), char16_t(u'A' + (n - 1) % 26));
  return letters;
}

int IsXlsxNumberCell(std::u16string_view value) {
  const std::u16string_view t = Trim(value);
  if (t.empty()) return 0;
  // Leading zeros usually belong to codes and would be lost in a number. "0" and "0.5" pass this
  // test, while "007" and also "0e5" stay text. The next line does the same after a sign.
  if (t.size() >= 2 && t[0] == u'0' && t[1] != u'.') return 0;
  if (t.size() >= 3 && (t[0] == u'+' || t[0] == u'-') && t[1] == u'0' && t[2] != u'.') return 0;
  // The number grammar (CsvParseNumber's, on the trimmed text). A cell holds a double: a number
  // it cannot hold exactly would show other digits (or an error), so such a value stays text.
  DecimalParts parts;
  return SplitDecimal(t, parts) && DecimalIsExactDouble(parts) ? 1 : 0;
}

std::u16string XmlEscapeText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  EscapeXmlText(text, [&out](std::u16string_view piece) { out += piece; });
  return out;
}

// Returns 1 when the workbook is in place, 0 on failure and 2 when the job was canceled.
int WriteXlsxExport(ExportJob* job) {
  if (!job || job->targetPath.empty()) return 0;
  // Data rows without the header. For a source text it is the number of LFs plus one, so "a\nb\n"
  // counts 3, the last one empty; lineStarts below gets the same number of entries. A file without
  // a row count stays at -1 and is checked against the limit while it is read.
  int64_t expected = -1;  // unknown
  if (job->rowCount >= 1) {
    expected = job->rowCount;
  } else if (!job->sourceText.empty()) {
    expected = 1;
    for (char16_t c : job->sourceText) expected += c == u'\n' ? 1 : 0;
  }
  // The sheet's rows hold the header line too.
  const int64_t dataRowLimit = kXlsxRowLimit - (job->headerFlag ? 1 : 0);
  // Checked before a temporary file exists, so nothing has to be removed. With a header the limit
  // is 1048575 data rows.
  if (expected > dataRowLimit) {
    job->errorText = u"Excel row limit exceeded: " + FormatIntU16(expected);
    return 0;
  }

  const std::string sheetPath = TempSheetPath(job->targetPath);
  const int sheetFd = CreateTempFile(sheetPath);
  if (sheetFd < 0) {
    job->errorText = u"Failed to create tmpSheetPath: " + Utf8ToUtf16(sheetPath);
    return 0;
  }
  BufWriter w;
  if (!BufWriter_Init(&w, sheetFd, kWriterBytes)) {
    ::close(sheetFd);
    ::unlink(sheetPath.c_str());
    job->errorText = u"Failed to init outBuf for sheetFile";
    return 0;
  }
  ExportSourceFile file;
  // For the returns between here and the closing of the sheet file: frees the buffer, closes the
  // descriptor and removes the temporary sheet, then passes the result through.
  auto cleanup = [&](int result) {
    BufWriter_Free(&w);
    ::close(sheetFd);
    ::unlink(sheetPath.c_str());
    return result;
  };

  std::u16string text;
  enum { kFromText, kFromFile, kFromSession } kind;
  std::vector<size_t> lineStarts;  // of the source text, so rows can be picked by number
  // The first source present wins: the text in the job, then a session or snapshot, then the file
  // on disk.
  if (!job->sourceText.empty()) {
    kind = kFromText;
    lineStarts.push_back(0);
    for (size_t i = 0; i < job->sourceText.size(); ++i)
      if (job->sourceText[i] == u'\n') lineStarts.push_back(i + 1);
  } else if (job->session || job->readSnapshot) {
    kind = kFromSession;
  } else {
    kind = kFromFile;
    if (!file.Open(job->sourcePath, job->delimiter)) {
      job->errorText = u"Cannot read SourceFilePath: " + Utf8ToUtf16(job->sourcePath);
      return cleanup(0);
    }
    // The file's header names the columns as in the text exports; a header the job brings
    // stands for the file's first line, which is skipped.
    const bool headerGiven = !job->headerLine.empty();
    if (!TakeExportFileHeader(job, file)) return cleanup(0);
    // The line read here is thrown away. Reaching the end of the file is no error: the sheet then
    // has a header row and no data.
    if (headerGiven && job->headerFlag && file.Next(text) == ExportSourceFile::kTooLong) {
      job->errorText = file.TooLongText();
      return cleanup(0);
    }
  }

  // Comes after the file's header has been taken, because the column names can come from it.
  const ExportColumns columns = PrepareExportColumns(job);
  const char16_t delimiter = ExportDelimiter(job);
  CellRefs refs(columns.count);
  BufWriter_WriteBytes(&w, kXmlHead);
  BufWriter_WriteBytes(&w, kSheetStart);
  BufWriter_WriteBytes(&w, "<sheetData>\n");
  int64_t rowNumber = 1;
  if (job->headerFlag) {
    PutRowStart(&w, refs, rowNumber);
    // Names are always text cells, even one such as "2024" that would count as a number in a data
    // row.
    for (int64_t i = 0; i < columns.count; ++i) PutTextCell(&w, refs, i, columns.names[size_t(i)]);
    BufWriter_WriteBytes(&w, "</row>\n");
    ++rowNumber;
  }

  // Progress readers see 0 when the count is not known beforehand.
  job->totalRows.store(expected > 0 ? expected : 0, std::memory_order_relaxed);

  // Declared outside the loop so that their storage is used again for each row.
  std::vector<FieldSpan> fields, row;
  std::vector<std::u16string> sanitized;
  std::u16string value;
  int64_t index = 0, written = 0;
  ExportRowReader reader;
  while (!ExportCanceled(job)) {
    // `index` counts the rows put out, docRow is the row to read. With a rowList of {4, 0}, source
    // row 4 is written first and row 0 after it, in neighboring sheet rows. A file is read in
    // order and ignores the list.
    int64_t docRow = index;
    if (kind != kFromFile && job->rowList) {
      if (index >= expected) break;
      docRow = job->rowList[index];
    } else if (kind != kFromFile && expected >= 0 && index >= expected) {
      break;
    } else if (kind == kFromSession && expected < 0) {
      break;  // a session source needs the row count
    }
    text.clear();
    if (kind == kFromFile) {
      const ExportSourceFile::Step step = file.Next(text);
      if (step == ExportSourceFile::kEnd) break;
      if (step == ExportSourceFile::kTooLong) {
        job->errorText = file.TooLongText();
        return cleanup(0);
      }
      if (rowNumber > kXlsxRowLimit) {  // a file of unknown length does not fit: count it all for the message
        // The line just read is not in `written` yet, hence the 1. With a header, 1048575 rows are
        // written by then and the count starts at 1048576.
        int64_t rows = written + 1;
        while (!ExportCanceled(job) && file.Next(text) == ExportSourceFile::kLine) ++rows;
        if (ExportCanceled(job)) return cleanup(2);
        job->errorText = u"Excel row limit exceeded: " + FormatIntU16(rows);
        return cleanup(0);
      }
    } else if (kind == kFromText) {
      // A row number outside the text leaves `text` empty, so the sheet gets an empty row and the
      // later rows keep their places.
      if (docRow >= 0 && size_t(docRow) < lineStarts.size()) {
        const size_t from = lineStarts[size_t(docRow)];
        // The line ends before the LF that precedes the next start, or at the end of the text. For
        // "a\r\nb" the starts are 0 and 3: row 0 first ends at 2, then the CR is taken off, which
        // leaves "a".
        size_t to = size_t(docRow) + 1 < lineStarts.size() ? lineStarts[size_t(docRow) + 1] - 1 : job->sourceText.size();
        if (to > from && job->sourceText[to - 1] == u'\r') --to;
        text.assign(job->sourceText, from, to - from);
      }
    } else {
      ReadExportJobRow(job, index, docRow, reader, text);
    }
    // The spans hold pointers and lengths, not characters, so `text` and `sanitized` must stay
    // unchanged until the cells of this row are written.
    const int64_t fieldCount = SplitLineToFieldSpans(text, delimiter, fields);
    MapExportRow(job, columns, fields, fieldCount, row, sanitized);
    PutRowStart(&w, refs, rowNumber);
    for (int64_t i = 0; i < columns.count; ++i) {
      // A quoted field goes through FieldSpanText, other fields are copied as they are. The u""
      // stands in for a null pointer, which a string must not be built from.
      value = row[size_t(i)].quoted ? FieldSpanText(row[size_t(i)])
                                    : std::u16string(row[size_t(i)].text ? row[size_t(i)].text : u"",
                                                     size_t(row[size_t(i)].length));
      // An empty value gets no cell. The cells after it keep their column, because each one names
      // its own reference.
      if (value.empty()) continue;
      if (IsXlsxNumberCell(value)) PutNumberCell(&w, refs, i, value);
      else PutTextCell(&w, refs, i, value);
    }
    BufWriter_WriteBytes(&w, "</row>\n");
    ++rowNumber;
    ++index;
    ++written;
    // Write errors are looked for every 1000 rows instead of after each one; an error in the last
    // rows is caught by the flush below.
    if (written % kProgressEvery == 0) {
      if (w.error) return cleanup(0);
      ReportExportProgress(job, written);
    }
  }
  // The loop also ends on a cancel, and a sheet cut short must not be packed.
  if (ExportCanceled(job)) return cleanup(2);

  BufWriter_WriteBytes(&w, "</sheetData>\n</worksheet>\n");
  // The package reads the sheet through its path, so the bytes still in the buffer have to reach
  // the file first.
  if (!BufWriter_Flush(&w) || w.error) return cleanup(0);
  // From here on `cleanup` must not be called, as it would free the buffer and close the
  // descriptor a second time. The later returns remove the sheet file themselves.
  BufWriter_Free(&w);
  ::close(sheetFd);

  ExportTarget target;
  if (!OpenExportTarget(job->targetPath, target)) {
    ::unlink(sheetPath.c_str());
    job->errorText = u"CreatePack failed for " + Utf8ToUtf16(job->targetPath);
    return 0;
  }
  // The sheet file has served its purpose whether packing worked or not, so it is removed before
  // the result is looked at.
  const bool packed = WritePackage(target, sheetPath);
  ::unlink(sheetPath.c_str());
  if (!packed) {
    AbandonExportTarget(target);
    job->errorText = u"Could not write the workbook " + Utf8ToUtf16(job->targetPath) + u".";
    return 0;
  }
  if (!CommitExportTarget(target)) {
    job->errorText = u"Could not put the workbook in place at " + Utf8ToUtf16(job->targetPath) + u".";
    return 0;
  }
  // Set only once the workbook is in place; the header row is not counted.
  job->rowsWritten.store(written, std::memory_order_relaxed);
  return 1;
}
