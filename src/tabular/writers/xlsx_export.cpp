// The XLSX writer (see xlsx_export.h).
#include "tabular/writers/xlsx_export.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <ctime>

#include "core/document/session/editor_session.h"
#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "tabular/buf_writer.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/decimal_text.h"
#include "tabular/export/export_job.h"
#include "tabular/export/export_rows.h"
#include "tabular/export/export_source_file.h"
#include "tabular/export/export_read_snapshot.h"
#include "tabular/export/export_row_batches.h"
#include "tabular/export/export_row_source.h"
#include "platform/os/libraries/system_library.h"

namespace {

// libarchive is opened on the first workbook written (platform/os/libraries), so the editor's
// start never loads it nor the libraries it brings; without it no workbook is written and the
// export says why.
#define QUORVEX_ARCHIVE_CALLS(X)                                                                          \
  X(archive_entry_free) X(archive_entry_new) X(archive_entry_set_filetype) X(archive_entry_set_mtime)       \
  X(archive_entry_set_pathname) X(archive_entry_set_perm) X(archive_entry_set_size) X(archive_write_close)  \
  X(archive_write_data) X(archive_write_free) X(archive_write_header) X(archive_write_new)                  \
  X(archive_write_open_fd) X(archive_write_set_format_zip) X(archive_write_set_options)

QUORVEX_LIBRARY_TABLE(ArchiveLibrary, QUORVEX_ARCHIVE_CALLS);
using ArchiveCalls = ArchiveLibrary::Calls;

// Bound once, on the first call from any thread.
const ArchiveLibrary& Archive() {
  static const ArchiveLibrary loaded =
      QUORVEX_BIND_LIBRARY(ArchiveLibrary, "libarchive.so.13", QUORVEX_ARCHIVE_CALLS);
  return loaded;
}
#undef QUORVEX_ARCHIVE_CALLS

// The bound calls; only after WriteXlsxExport found the library bound.
const ArchiveCalls& Zip() { return Archive().calls; }

constexpr int64_t kWriterBytes = 65536;
constexpr int64_t kProgressEvery = 1000;

constexpr char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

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
const char kStyles[] =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "</styleSheet>";
const char kSheetStart[] =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">\n";

// Adds one part to the package; false when libarchive refuses.
bool AddPart(archive* a, const char* name, const char* bytes, size_t size) {
  archive_entry* e = Zip().archive_entry_new();
  Zip().archive_entry_set_pathname(e, name);
  Zip().archive_entry_set_size(e, la_int64_t(size));
  Zip().archive_entry_set_filetype(e, AE_IFREG);
  Zip().archive_entry_set_perm(e, 0644);
  Zip().archive_entry_set_mtime(e, std::time(nullptr), 0);
  bool ok = Zip().archive_write_header(a, e) == ARCHIVE_OK;
  size_t done = 0;
  while (ok && done < size) {
    const la_ssize_t n = Zip().archive_write_data(a, bytes + done, size - done);
    ok = n > 0;
    if (ok) done += size_t(n);
  }
  Zip().archive_entry_free(e);
  return ok;
}

bool AddFixedPart(archive* a, const char* name, const char* body) {
  std::string text = kXmlHead;
  text += body;
  return AddPart(a, name, text.data(), text.size());
}

// The package's five fixed parts, then the worksheet's entry, whose bytes follow as they are
// made (its size is not known before: the entry's sizes go after its data). Null when
// libarchive refuses.
archive* OpenPackage(int fd) {
  archive* a = Zip().archive_write_new();
  if (!a) return nullptr;
  bool ok = Zip().archive_write_set_format_zip(a) == ARCHIVE_OK;
  Zip().archive_write_set_options(a, "zip:compression=deflate");
  // Deflating the worksheet is most of an export's time: level 1 runs about 2.5 times as fast
  // as level 6 for a workbook about 30 % larger (measured by bench_export_formats).
  Zip().archive_write_set_options(a, "zip:compression-level=1");
  ok = ok && Zip().archive_write_open_fd(a, fd) == ARCHIVE_OK;
  ok = ok && AddFixedPart(a, "[Content_Types].xml", kContentTypes);
  ok = ok && AddFixedPart(a, "_rels/.rels", kRootRels);
  ok = ok && AddFixedPart(a, "xl/_rels/workbook.xml.rels", kWorkbookRels);
  ok = ok && AddFixedPart(a, "xl/workbook.xml", kWorkbook);
  ok = ok && AddFixedPart(a, "xl/styles.xml", kStyles);
  if (ok) {
    archive_entry* e = Zip().archive_entry_new();
    Zip().archive_entry_set_pathname(e, "xl/worksheets/sheet1.xml");
    Zip().archive_entry_set_filetype(e, AE_IFREG);
    Zip().archive_entry_set_perm(e, 0644);
    Zip().archive_entry_set_mtime(e, std::time(nullptr), 0);
    ok = Zip().archive_write_header(a, e) == ARCHIVE_OK;
    Zip().archive_entry_free(e);
  }
  if (!ok) {
    Zip().archive_write_free(a);
    return nullptr;
  }
  return a;
}

bool PutPackageBytes(archive* a, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const la_ssize_t n = Zip().archive_write_data(a, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }

// An "_xHHHH" at i. Its underscore is escaped whatever follows: what follows may itself turn
// into an escape (or a CR that is dropped may stand between), and the result would read as
// "_xHHHH_".
bool LooksLikeEscape(std::u16string_view text, size_t i) {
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
  size_t run = 0;
  auto replace = [&](size_t i, std::u16string_view with) {
    if (i > run) out(text.substr(run, i - run));
    if (!with.empty()) out(with);
    run = i + 1;
  };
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
      case u'\r': replace(i, {}); break;
      case u'\n': replace(i, u"&#10;"); break;
      case u'_':
        // A literal "_xHHHH_" keeps its meaning: its underscore is escaped.
        if (LooksLikeEscape(text, i)) replace(i, escaped(c));
        break;
      default:
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
          ++i;  // a pair is one character, and an allowed one
        } else if ((c < 0x20 && c != u'\t') || IsHighSurrogate(c) || IsLowSurrogate(c) || c == 0xFFFE ||
                   c == 0xFFFF) {
          replace(i, escaped(c));  // XML 1.0 has no place for these
        }
    }
  }
  if (text.size() > run) out(text.substr(run));
}

bool IsXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// The column letters of every output column, worked out once per export.
std::vector<std::string> ColumnLetters(int64_t columns) {
  std::vector<std::string> letters;
  for (int64_t i = 0; i < columns; ++i) letters.push_back(Utf16ToUtf8(XlsxColumnLetters(i)));
  return letters;
}

void PutCellStart(BufWriter* w, const std::string& letters, const std::string& row) {
  BufWriter_WriteBytes(w, "<c r=\"");
  BufWriter_WriteBytes(w, letters);
  BufWriter_WriteBytes(w, row);
}

void PutTextCell(BufWriter* w, const std::string& letters, const std::string& row, std::u16string_view value) {
  PutCellStart(w, letters, row);
  // Readers drop white space at either end of a text unless told to keep it.
  const bool keepSpaces = !value.empty() && (IsXmlSpace(value.front()) || IsXmlSpace(value.back()));
  BufWriter_WriteBytes(w, keepSpaces ? "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                                     : "\" t=\"inlineStr\"><is><t>");
  EscapeXmlText(value, [w](std::u16string_view piece) { BufWriter_WriteText(w, piece); });
  BufWriter_WriteBytes(w, "</t></is></c>");
}

void PutNumberCell(BufWriter* w, const std::string& letters, const std::string& row, std::u16string_view value) {
  PutCellStart(w, letters, row);
  BufWriter_WriteBytes(w, "\"><v>");
  BufWriter_WriteText(w, TrimBlanks(value));
  BufWriter_WriteBytes(w, "</v></c>");
}

void PutRowStart(BufWriter* w, const std::string& row) {
  BufWriter_WriteBytes(w, "<row r=\"");
  BufWriter_WriteBytes(w, row);
  BufWriter_WriteBytes(w, "\">");
}

// One sheet row (1-based number) of the output cells; an empty value leaves its cell out.
// `value` is the caller's scratch. Safe on any thread with a writer of its own.
void PutSheetRow(BufWriter* w, const std::vector<std::string>& letters, int64_t rowNumber,
                 const std::vector<FieldSpan>& cells, std::u16string& value) {
  const std::string row = FormatInt(rowNumber);
  PutRowStart(w, row);
  for (size_t i = 0; i < letters.size(); ++i) {
    const FieldSpan& cell = cells[i];
    if (cell.quoted) value = FieldSpanText(cell);
    else value.assign(cell.text ? cell.text : u"", size_t(cell.length > 0 ? cell.length : 0));
    if (value.empty()) continue;
    if (IsXlsxNumberCell(value)) PutNumberCell(w, letters[i], row, value);
    else PutTextCell(w, letters[i], row, value);
  }
  BufWriter_WriteBytes(w, "</row>\n");
}

}  // namespace

std::u16string XlsxColumnLetters(int64_t index) {
  std::u16string letters;
  for (int64_t n = index + 1; n >= 1; n = (n - 1) / 26) letters.insert(letters.begin(), char16_t(u'A' + (n - 1) % 26));
  return letters;
}

int IsXlsxNumberCell(std::u16string_view value) {
  const std::u16string_view t = TrimBlanks(value);
  if (t.empty()) return 0;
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

int WriteXlsxExport(ExportJob* job) {
  if (!job || job->targetPath.empty()) return 0;
  int64_t expected = -1;  // unknown
  if (job->rowCount >= 1) {
    expected = job->rowCount;
  } else if (!job->sourceText.empty()) {
    expected = 1;
    for (char16_t c : job->sourceText) expected += c == u'\n' ? 1 : 0;
  }
  // The sheet's rows hold the header line too (a file source's is known once it is open).
  const auto dataRowLimit = [job] { return kXlsxRowLimit - (job->headerFlag ? 1 : 0); };
  if (expected > dataRowLimit()) {
    job->errorText = u"Excel row limit exceeded: " + FormatIntU16(expected);
    return 0;
  }
  if (!Archive().bound) {
    job->errorText = u"Could not write the workbook " + Utf8ToUtf16(job->targetPath) + u": " + Utf8ToUtf16(Archive().why);
    return 0;
  }

  // The rows: a source text's picked by number, a file's or a session's through the row source.
  ExportRowSource source(job);
  std::vector<size_t> lineStarts;
  const bool fromText = !job->sourceText.empty();
  if (fromText) {
    lineStarts.push_back(0);
    for (size_t i = 0; i < job->sourceText.size(); ++i)
      if (job->sourceText[i] == u'\n') lineStarts.push_back(i + 1);
  } else {
    // A file's header names the columns as in the text exports; a header the job brings stands
    // for the file's first line, which is skipped.
    const bool headerGiven = !job->headerLine.empty();
    if (!source.Open()) {
      if (job->errorText.empty()) job->errorText = u"Cannot read SourceFilePath: " + Utf8ToUtf16(job->sourcePath);
      return 0;
    }
    std::string_view first;
    if (headerGiven && job->headerFlag && source.NextFileBytes(first) == ExportRowSource::kTooLong) {
      job->errorText = source.TooLongText();
      return 0;
    }
  }
  job->totalRows.store(expected > 0 ? expected : 0, std::memory_order_relaxed);

  ExportTarget target;
  if (!OpenExportTarget(job->targetPath, target)) {
    job->errorText = u"CreatePack failed for " + Utf8ToUtf16(job->targetPath);
    return 0;
  }
  archive* package = OpenPackage(int(target.pending.fd));
  // The sheet's own bytes (its start, the header row, rows not made in batches) collect here and
  // go to the package in blocks.
  std::string chunk;
  BufWriter w;
  const bool started = package && BufWriter_Init(&w, kBufWriterNoFile, kWriterBytes);
  w.sink = &chunk;
  auto drain = [&] {
    const bool ok = BufWriter_Flush(&w) && !w.error && PutPackageBytes(package, chunk);
    chunk.clear();
    return ok;
  };
  auto fail = [&](int result) {
    BufWriter_Free(&w);
    if (package) Zip().archive_write_free(package);
    AbandonExportTarget(target);
    if (result == 0 && job->errorText.empty())
      job->errorText = u"Could not write the workbook " + Utf8ToUtf16(job->targetPath) + u".";
    return result;
  };
  if (!started) return fail(0);

  const ExportColumns columns = PrepareExportColumns(job);
  if (!columns.error.empty()) {
    job->errorText = columns.error;
    return fail(0);
  }
  const char16_t delimiter = ExportDelimiter(job);
  const std::vector<std::string> letters = ColumnLetters(columns.count);
  std::u16string value;
  BufWriter_WriteBytes(&w, kXmlHead);
  BufWriter_WriteBytes(&w, kSheetStart);
  BufWriter_WriteBytes(&w, "<sheetData>\n");
  const int64_t firstDataRow = job->headerFlag ? 2 : 1;
  if (job->headerFlag) {
    const std::string row = FormatInt(1);
    PutRowStart(&w, row);
    for (int64_t i = 0; i < columns.count; ++i) PutTextCell(&w, letters[size_t(i)], row, columns.names[size_t(i)]);
    BufWriter_WriteBytes(&w, "</row>\n");
  }
  if (!drain()) return fail(0);

  int64_t written = 0;
  const int64_t dataRows = dataRowLimit();
  // A file of unknown length is counted to its end for the message.
  const auto overLimit = [&](int64_t taken) {
    std::string_view record;
    while (!ExportCanceled(job) && source.NextFileBytes(record) == ExportRowSource::kRow) ++taken;
    if (ExportCanceled(job)) return fail(2);
    job->errorText = u"Excel row limit exceeded: " + FormatIntU16(taken);
    return fail(0);
  };
  if (!fromText && CanBatchExportRows(job, source)) {
    bool tooMany = false;
    int64_t taken = 0;
    const int result = WriteExportRowsInBatches(
        job, source, columns,
        [&](BufWriter* to, const std::vector<FieldSpan>& cells, int64_t position) {
          thread_local std::u16string scratch;
          PutSheetRow(to, letters, firstDataRow + position, cells, scratch);
        },
        [&](const ExportRowBatch& b) {
          if (b.first + b.Count() > dataRows) {
            tooMany = true;  // a file of unknown length does not fit
            return false;
          }
          return PutPackageBytes(package, b.formatted);
        },
        &taken);
    if (tooMany) return overLimit(taken);
    if (result != 1) return fail(result);
    written = job->rowsWritten.load(std::memory_order_relaxed);
  } else {
    ExportRowSource::Row row;
    const int64_t limit = fromText ? expected : source.Limit();
    for (int64_t index = 0; index < limit; ++index) {
      if (ExportCanceled(job)) return fail(2);
      if (fromText) {
        const int64_t docRow = job->rowList ? job->rowList[index] : index;
        row.text.clear();
        if (docRow >= 0 && size_t(docRow) < lineStarts.size()) {
          const size_t from = lineStarts[size_t(docRow)];
          size_t to = size_t(docRow) + 1 < lineStarts.size() ? lineStarts[size_t(docRow) + 1] - 1 : job->sourceText.size();
          if (to > from && job->sourceText[to - 1] == u'\r') --to;
          row.text.assign(job->sourceText, from, to - from);
        }
        const int64_t fieldCount = SplitLineToFieldSpans(row.text, delimiter, row.fields);
        MapExportRow(job, columns, row.fields, fieldCount, row.cells, row.sanitized);
      } else {
        const ExportRowSource::Step step = source.NextMapped(index, columns, delimiter, row);
        if (step == ExportRowSource::kEnd) break;
        if (step == ExportRowSource::kSkip) continue;
        if (step == ExportRowSource::kTooLong) return fail(0);
      }
      if (written >= dataRows) return overLimit(written + 1);
      PutSheetRow(&w, letters, firstDataRow + written, row.cells, value);
      ++written;
      if (written % kProgressEvery == 0) {
        if (!drain()) return fail(0);
        ReportExportProgress(job, written);
      }
    }
  }
  if (ExportCanceled(job)) return fail(2);

  BufWriter_WriteBytes(&w, "</sheetData>\n</worksheet>\n");
  if (!drain()) return fail(0);
  BufWriter_Free(&w);
  const bool closed = Zip().archive_write_close(package) == ARCHIVE_OK;
  Zip().archive_write_free(package);
  package = nullptr;
  if (!closed) return fail(0);
  const int committed = CommitExportTargetUnlessCanceled(job, target);
  if (committed == 2) return 2;
  if (committed != 1) {
    job->errorText = u"Could not put the workbook in place at " + Utf8ToUtf16(job->targetPath) + u".";
    return 0;
  }
  job->rowsWritten.store(written, std::memory_order_relaxed);
  return 1;
}
