// The Parquet export's direct road; see parquet_direct_export.h.
#include "logtools/parquetexport/parquet_direct_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <cstring>
#include <string>
#include <vector>

#include "core/text/sql_literal.h"
#include "core/text/text_utf.h"
#include "logtools/duckdb_api.h"
#include "logtools/duckdb_memory.h"
#include "logtools/parquetexport/csv_source_scan.h"
#include "logtools/parquetexport/parquet_export.h"
#include "logtools/parquetexport/parquet_export_steps.h"
#include "platform/os/mapped_file.h"
#include "tabular/csv_fields.h"
#include "tabular/export/export_read_snapshot.h"
#include "tabular/export_job.h"
#include "tabular/text_export.h"

namespace {

constexpr int kNotTaken = -1;

struct MappedSource {
  Platform_Files::MappedFileView view;
  ~MappedSource() { Platform_Files::UnmapFileView(view); }
};

bool SanitizedOrTyped(const ExportJob& job) {
  if (job.typeInference == 1 || !job.sanitizeRules.empty()) return true;
  for (int64_t i = 0; job.ruleCodes && i < job.ruleCodeCount; ++i)
    if (job.ruleCodes[i] != 0) return true;
  return false;
}

// The file as the snapshot saw it: the same size and modification time.
bool MapUnchangedSource(const ExportJob& job, MappedSource& source) {
  if (!Platform_Files::MapFileView(job.unchangedSourcePath, source.view) || !source.view.viewAddress) return false;
  struct stat st {};
  return ::fstat(source.view.fileHandle, &st) == 0 && int64_t(st.st_size) == job.unchangedSourceSize &&
         int64_t(st.st_mtime) == job.unchangedSourceModified && source.view.size == job.unchangedSourceSize;
}

// Output column -> file column, or empty when the view names a column the file lacks.
std::vector<int64_t> OutputColumns(const ExportJob& job, int64_t fieldCount) {
  std::vector<int64_t> columns;
  const int64_t count = job.columnMap ? job.columnCount : job.columnCount > 0 ? job.columnCount : fieldCount;
  for (int64_t i = 0; i < count; ++i) {
    const int64_t c = job.columnMap ? job.columnMap[i] : i;
    if (c < 0 || c >= fieldCount) return {};
    columns.push_back(c);
  }
  return columns;
}

// The names the intermediate road's table gets: its read of an intermediate holding the header
// and the first row, asked for its columns.
bool IntermediateColumnNames(ExportJob* job, DuckDbInstance& instance, std::vector<std::string>& names) {
  const DuckDbApi& api = G_DuckDbApi;
  if (!api.duckdb_column_name || !api.duckdb_column_count) return false;
  const std::string csvPath = ParquetTempBeside(job->targetPath, ".csv");
  ExportJob sample;
  FillParquetIntermediateJob(*job, csvPath, sample);
  sample.parent = nullptr;  // its progress is not the export's
  sample.quietProgress = 1;
  sample.rowCount = 1;
  const bool written = WriteTextExport(&sample) == 1;
  bool ok = false;
  if (written) {
    const std::string sql = "SELECT * FROM " +
                            Utf16ToUtf8(ParquetIntermediateRead(Utf8ToUtf16(csvPath), sample.headerFlag != 0, false)) +
                            " LIMIT 0";
    duckdb_result result{};
    if (api.duckdb_query(instance.connection, sql.c_str(), &result) == DuckDBSuccess) {
      const idx_t count = api.duckdb_column_count(&result);
      for (idx_t i = 0; i < count; ++i) {
        const char* name = api.duckdb_column_name(&result, i);
        names.emplace_back(name ? name : "");
      }
      ok = true;
    }
    api.duckdb_destroy_result(&result);
  }
  ::unlink(csvPath.c_str());
  return ok;
}

std::string QuotedIdentifier(const std::string& name) {
  std::string out = "\"";
  for (const char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The bytes of output row i: [start, end) from `base` (a final LF left out). The view's rows
// come from the snapshot's byte ranges when it has them, else from the scan's line starts.
struct RowSpans {
  const unsigned char* base = nullptr;
  const int64_t* pairs = nullptr;         // snapshot: start and end of each output row
  const std::vector<int64_t>* lineStarts = nullptr;
  const int32_t* rowList = nullptr;
  void Span(int64_t i, int64_t& start, int64_t& end) const {
    if (pairs) {
      start = pairs[i * 2];
      end = pairs[i * 2 + 1];
    } else {
      const size_t row = size_t(rowList[i]);
      start = (*lineStarts)[row];
      end = (*lineStarts)[row + 1];
    }
    if (end > start && base[end - 1] == '\n') --end;
  }
};

// The rows' bytes, in the job's order and each ending in LF, into a new file; 2 when canceled.
int CopyRowBytes(const ExportJob& job, const RowSpans& spans, const std::string& path) {
  const int fd = int(CreateExportFile(path));
  if (fd < 0) return 0;
  std::string buffer;
  buffer.reserve(1 << 20);
  bool ok = true;
  const auto flush = [&] {
    size_t done = 0;
    while (ok && done < buffer.size()) {
      const ssize_t n = ::write(fd, buffer.data() + done, buffer.size() - done);
      if (n <= 0) ok = false;
      else done += size_t(n);
    }
    buffer.clear();
  };
  const bool read = Platform_Files::GuardedMappedRead([&] {
    for (int64_t i = 0; ok && i < job.rowCount; ++i) {
      int64_t start = 0, end = 0;
      spans.Span(i, start, end);
      buffer.append(reinterpret_cast<const char*>(spans.base + start), size_t(end - start));
      buffer.push_back('\n');
      if (buffer.size() >= (1u << 20)) {
        flush();
        if (ExportCanceled(&job)) ok = false;
      }
    }
  });
  if (ok && read) flush();
  ok = ::close(fd) == 0 && ok && read;
  if (ExportCanceled(&job)) return 2;
  return ok ? 1 : 0;
}

// Whether the snapshot's mapping is of the file just mapped, and holds the byte range of every
// output row inside its bytes.
bool SnapshotKnowsRowBytes(const ExportJob& job, const MappedSource& source) {
  const ExportReadSnapshot* snapshot = job.readSnapshot.get();
  if (!snapshot || !snapshot->mapping || !snapshot->bytes || int64_t(snapshot->rowBytes.size()) != job.rowCount * 2)
    return false;
  struct stat a {}, b {};
  if (::fstat(snapshot->mapping->fileHandle, &a) != 0 || ::fstat(source.view.fileHandle, &b) != 0 ||
      a.st_dev != b.st_dev || a.st_ino != b.st_ino)
    return false;
  for (size_t i = 0; i < snapshot->rowBytes.size(); i += 2)
    if (snapshot->rowBytes[i] < 0 || snapshot->rowBytes[i + 1] < snapshot->rowBytes[i] ||
        snapshot->rowBytes[i + 1] > snapshot->byteCount)
      return false;
  return true;
}

// "read_csv('<path>', header=…, columns={'c0': 'VARCHAR', …}, …)": every field a text, empty
// ones included (never missing), the columns named by position.
std::u16string PlainFileRead(const std::string& path, bool header, int64_t fieldCount, char16_t delimiter) {
  std::u16string read = u"read_csv('" + DuckDbPathLiteral(Utf8ToUtf16(path)) + u"', header=" +
                        (header ? u"true" : u"false") + u", auto_detect=false, columns={";
  std::u16string notNull;
  for (int64_t c = 0; c < fieldCount; ++c) {
    const std::u16string name = u"c" + Utf8ToUtf16(std::to_string(c));
    read += (c ? u", '" : u"'") + name + u"': 'VARCHAR'";
    notNull += (c ? u", '" : u"'") + name + u"'";
  }
  read += u"}, force_not_null=[" + notNull + u"], " + PlainCsvReadOptions(delimiter) + u")";
  return read;
}

}  // namespace

int WriteParquetFromSourceFile(ExportJob* job) {
  if (!job || job->unchangedSourcePath.empty() || !job->rowList || job->rowCount < 1 || SanitizedOrTyped(*job))
    return kNotTaken;
  const char16_t delimiter = CsvDelimiterChar(job->delimiter);
  if (delimiter >= 0x80) return kNotTaken;
  MappedSource source;
  if (!MapUnchangedSource(*job, source)) return kNotTaken;
  const unsigned char* bytes = source.view.viewAddress;
  const int64_t size = source.view.size;
  const int64_t first = job->headerFlag ? 1 : 0;
  // The whole view: every data line in order; then the file is read in place.
  bool whole = true;
  for (int64_t i = 0; whole && i < job->rowCount; ++i) whole = job->rowList[i] == first + i;
  const bool finalBreak = bytes[size - 1] == '\n';

  // The file's form is checked while the rows are copied when the snapshot knows their bytes;
  // else the scan's line starts say where the rows are.
  const bool fromSnapshot = !whole && SnapshotKnowsRowBytes(*job, source);
  CsvSourceScan scan;
  const auto runScan = [&] {
    scan = ScanCsvSource(bytes, size, char(delimiter), !whole && !fromSnapshot, [job] { return ExportCanceled(job); });
  };
  std::thread scanner;
  if (fromSnapshot) scanner = std::thread(runScan);
  else runScan();
  const auto scanFits = [&] {
    if (scanner.joinable()) scanner.join();
    if (ExportCanceled(job) || !scan.plain || scan.lineCount != job->sourceLineCount) return false;
    // A tab without a header has no byte-order mark to skip.
    if (!first && size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) return false;
    const int64_t dataEnd = scan.lineCount - (finalBreak ? 1 : 0);
    if (whole) return first + job->rowCount == dataEnd;
    for (int64_t i = 0; i < job->rowCount; ++i)
      if (job->rowList[i] < first || job->rowList[i] >= dataEnd) return false;
    return fromSnapshot || !scan.lineStarts.empty();
  };

  std::string rowsPath;
  int result = kNotTaken;
  DuckDbInstance instance;
  std::vector<std::string> names;
  if (fromSnapshot || scanFits()) {
    if (!whole) {
      RowSpans spans;
      if (fromSnapshot) {
        spans.base = job->readSnapshot->bytes;
        spans.pairs = job->readSnapshot->rowBytes.data();
      } else {
        spans.base = bytes;
        spans.lineStarts = &scan.lineStarts;
        spans.rowList = job->rowList;
      }
      rowsPath = ParquetTempBeside(job->targetPath, ".csv");
      const int copied = CopyRowBytes(*job, spans, rowsPath);
      if (copied == 2) result = 2;
      if (copied != 1) rowsPath.clear();
    }
    if (result != 2 && (whole || !rowsPath.empty()) && scanFits() &&
        DuckDbOpenInstance(instance, nullptr, kParquetEngineMemoryMb))
      result = IntermediateColumnNames(job, instance, names) ? 1 : kNotTaken;
  }
  if (scanner.joinable()) scanner.join();
  const std::vector<int64_t> columns = result == 1 ? OutputColumns(*job, scan.fieldCount) : std::vector<int64_t>();
  if (result != 1 || columns.empty() || names.size() != columns.size()) {
    if (!rowsPath.empty()) ::unlink(rowsPath.c_str());
    DuckDbCloseInstance(instance);
    return ExportCanceled(job) ? 2 : kNotTaken;
  }
  std::string select = "SELECT ";
  for (size_t i = 0; i < columns.size(); ++i)
    select += (i ? ", c" : "c") + std::to_string(columns[i]) + " AS " + QuotedIdentifier(names[i]);
  const std::string parquetTemp = ParquetTempBeside(job->targetPath, ".parquet");
  const std::u16string sql =
      u"COPY (" + Utf8ToUtf16(select) + u" FROM " +
      PlainFileRead(whole ? job->unchangedSourcePath : rowsPath, whole && first, scan.fieldCount, delimiter) +
      u") TO '" + DuckDbPathLiteral(Utf8ToUtf16(parquetTemp)) + u"' (FORMAT PARQUET, COMPRESSION ZSTD)";
  const int ok = RunParquetStatement(instance, sql, job);
  DuckDbCloseInstance(instance);
  if (!rowsPath.empty()) ::unlink(rowsPath.c_str());
  if (!ok) {
    ::unlink(parquetTemp.c_str());
    return ExportCanceled(job) ? 2 : kNotTaken;  // the engine refused the file: the other road
  }
  const int r = PublishParquetTemp(parquetTemp, job);
  if (r == 1) ReportExportProgress(job, job->rowCount);
  return r;
}
