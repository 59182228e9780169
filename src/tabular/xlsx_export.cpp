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
#include "tabular/buf_line_reader.h"
#include "tabular/buf_writer.h"
#include "tabular/csv_fields.h"
#include "tabular/export_job.h"
#include "tabular/export_rows.h"

namespace {

constexpr int64_t kWriterBytes = 65536;
constexpr int64_t kReaderBytes = 262144;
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

std::u16string_view Trim(std::u16string_view t) {
  size_t a = 0, b = t.size();
  while (a < b && (t[a] == u' ' || t[a] == u'\t' || t[a] == u'\r' || t[a] == u'\n')) ++a;
  while (b > a && (t[b - 1] == u' ' || t[b - 1] == u'\t' || t[b - 1] == u'\r' || t[b - 1] == u'\n')) --b;
  return t.substr(a, b - a);
}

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

bool AddFilePart(archive* a, const char* name, const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
  archive_write_set_options(a, "zip:compression-level=6");
  ok = ok && archive_write_open_fd(a, target.pending.fd) == ARCHIVE_OK;
  ok = ok && AddFixedPart(a, "[Content_Types].xml", kContentTypes);
  ok = ok && AddFixedPart(a, "_rels/.rels", kRootRels);
  ok = ok && AddFixedPart(a, "xl/_rels/workbook.xml.rels", kWorkbookRels);
  ok = ok && AddFixedPart(a, "xl/workbook.xml", kWorkbook);
  ok = ok && AddFixedPart(a, "xl/styles.xml", kStyles);
  ok = ok && AddFilePart(a, "xl/worksheets/sheet1.xml", sheetPath);
  ok = archive_write_close(a) == ARCHIVE_OK && ok;
  archive_write_free(a);
  return ok;
}

void PutCellRef(BufWriter* w, int64_t column, int64_t row) {
  BufWriter_WriteText(w, XlsxColumnLetters(column));
  BufWriter_WriteBytes(w, FormatInt(row));
}

void PutTextCell(BufWriter* w, int64_t column, int64_t row, std::u16string_view value) {
  BufWriter_WriteBytes(w, "<c r=\"");
  PutCellRef(w, column, row);
  BufWriter_WriteBytes(w, "\" t=\"inlineStr\"><is><t>");
  BufWriter_WriteText(w, XmlEscapeText(value));
  BufWriter_WriteBytes(w, "</t></is></c>");
}

void PutNumberCell(BufWriter* w, int64_t column, int64_t row, std::u16string_view value) {
  BufWriter_WriteBytes(w, "<c r=\"");
  PutCellRef(w, column, row);
  BufWriter_WriteBytes(w, "\"><v>");
  BufWriter_WriteText(w, Trim(value));
  BufWriter_WriteBytes(w, "</v></c>");
}

void PutRowStart(BufWriter* w, int64_t row) {
  BufWriter_WriteBytes(w, "<row r=\"");
  BufWriter_WriteBytes(w, FormatInt(row));
  BufWriter_WriteBytes(w, "\">");
}

}  // namespace

std::u16string XlsxColumnLetters(int64_t index) {
  std::u16string letters;
  for (int64_t n = index + 1; n >= 1; n = (n - 1) / 26) letters.insert(letters.begin(), char16_t(u'A' + (n - 1) % 26));
  return letters;
}

int IsXlsxNumberCell(std::u16string_view value) {
  const std::u16string_view t = Trim(value);
  if (t.empty()) return 0;
  if (t.size() >= 2 && t[0] == u'0' && t[1] != u'.') return 0;
  if (t.size() >= 3 && (t[0] == u'+' || t[0] == u'-') && t[1] == u'0' && t[2] != u'.') return 0;
  return CsvParseNumber(t, nullptr);
}

std::u16string XmlEscapeText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += u"&quot;"; break;
      case u'\r': break;
      case u'\n': out += u"&#10;"; break;
      default:
        if (c < 0x20 && c != u'\t') {
          static const char16_t kHex[] = u"0123456789ABCDEF";
          out += u"_x00";
          out.push_back(kHex[(c >> 4) & 15]);
          out.push_back(kHex[c & 15]);
          out.push_back(u'_');
        } else {
          out.push_back(c);
        }
    }
  }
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
  if (expected > kXlsxRowLimit) {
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
  int sourceFd = -1;
  BufLineReader reader;
  bool readerReady = false;
  auto cleanup = [&](int result) {
    if (readerReady) BufLineReader_Free(&reader);
    if (sourceFd >= 0) ::close(sourceFd);
    BufWriter_Free(&w);
    ::close(sheetFd);
    ::unlink(sheetPath.c_str());
    return result;
  };

  const ExportColumns columns = PrepareExportColumns(job);
  const char16_t delimiter = ExportDelimiter(job);
  BufWriter_WriteBytes(&w, kXmlHead);
  BufWriter_WriteBytes(&w, kSheetStart);
  BufWriter_WriteBytes(&w, "<sheetData>\n");
  int64_t rowNumber = 1;
  if (job->headerFlag) {
    PutRowStart(&w, rowNumber);
    for (int64_t i = 0; i < columns.count; ++i) PutTextCell(&w, i, rowNumber, columns.names[size_t(i)]);
    BufWriter_WriteBytes(&w, "</row>\n");
    ++rowNumber;
  }

  enum { kFromText, kFromFile, kFromSession } kind;
  std::vector<size_t> lineStarts;  // of the source text, so rows can be picked by number
  if (!job->sourceText.empty()) {
    kind = kFromText;
    lineStarts.push_back(0);
    for (size_t i = 0; i < job->sourceText.size(); ++i)
      if (job->sourceText[i] == u'\n') lineStarts.push_back(i + 1);
  } else if (job->session) {
    kind = kFromSession;
  } else {
    kind = kFromFile;
    do sourceFd = ::open(job->sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
    while (sourceFd < 0 && errno == EINTR);
    if (sourceFd < 0 || !(readerReady = BufLineReader_Init(&reader, sourceFd, kReaderBytes) == 1)) {
      job->errorText = u"Cannot read SourceFilePath: " + Utf8ToUtf16(job->sourcePath);
      return cleanup(0);
    }
    const char* line;
    int64_t length;
    if (job->headerFlag) BufLineReader_Next(&reader, &line, &length);
  }
  job->totalRows.store(expected > 0 ? expected : 0, std::memory_order_relaxed);

  std::u16string text;
  std::vector<FieldSpan> fields, row;
  std::vector<std::u16string> sanitized;
  std::u16string value;
  int64_t index = 0, written = 0;
  while (!ExportCanceled(job)) {
    if (rowNumber > kXlsxRowLimit) break;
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
      const char* line;
      int64_t length;
      if (!BufLineReader_Next(&reader, &line, &length)) break;
      AppendUtf8AsUtf16(text, std::string_view(line, size_t(length)));
    } else if (kind == kFromText) {
      if (docRow >= 0 && size_t(docRow) < lineStarts.size()) {
        const size_t from = lineStarts[size_t(docRow)];
        size_t to = size_t(docRow) + 1 < lineStarts.size() ? lineStarts[size_t(docRow) + 1] - 1 : job->sourceText.size();
        if (to > from && job->sourceText[to - 1] == u'\r') --to;
        text.assign(job->sourceText, from, to - from);
      }
    } else if (docRow >= 0) {
      text = GetSessionLine(job->session, docRow);
    }
    const int64_t fieldCount = SplitLineToFieldSpans(text, delimiter, fields);
    MapExportRow(job, columns, fields, fieldCount, row, sanitized);
    PutRowStart(&w, rowNumber);
    for (int64_t i = 0; i < columns.count; ++i) {
      value = row[size_t(i)].quoted ? FieldSpanText(row[size_t(i)])
                                    : std::u16string(row[size_t(i)].text ? row[size_t(i)].text : u"",
                                                     size_t(row[size_t(i)].length));
      if (value.empty()) continue;
      if (IsXlsxNumberCell(value)) PutNumberCell(&w, i, rowNumber, value);
      else PutTextCell(&w, i, rowNumber, value);
    }
    BufWriter_WriteBytes(&w, "</row>\n");
    ++rowNumber;
    ++index;
    ++written;
    if (written % kProgressEvery == 0) {
      if (w.error) return cleanup(0);
      ReportExportProgress(job, written);
    }
  }
  if (ExportCanceled(job)) return cleanup(2);

  BufWriter_WriteBytes(&w, "</sheetData>\n</worksheet>\n");
  if (!BufWriter_Flush(&w) || w.error) return cleanup(0);
  if (readerReady) BufLineReader_Free(&reader);
  readerReady = false;
  if (sourceFd >= 0) ::close(sourceFd);
  sourceFd = -1;
  BufWriter_Free(&w);
  ::close(sheetFd);

  ExportTarget target;
  if (!OpenExportTarget(job->targetPath, target)) {
    ::unlink(sheetPath.c_str());
    job->errorText = u"CreatePack failed for " + Utf8ToUtf16(job->targetPath);
    return 0;
  }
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
  job->rowsWritten.store(written, std::memory_order_relaxed);
  return 1;
}
