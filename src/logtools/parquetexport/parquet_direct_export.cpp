// The Parquet export's direct road; see parquet_direct_export.h.
#include "logtools/parquetexport/parquet_direct_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// The rows' bytes, in the job's order and each ending in LF, into a new file; 2 when canceled.
int CopyRowBytes(const ExportJob& job, const unsigned char* bytes, const std::vector<int64_t>& lineStarts,
                 const std::string& path) {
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
      const size_t row = size_t(job.rowList[i]);
      const int64_t start = lineStarts[row], end = lineStarts[row + 1] - 1;
      buffer.append(reinterpret_cast<const char*>(bytes + start), size_t(end - start));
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
  const int64_t first = job->headerFlag ? 1 : 0;
  // The whole view: every data line in order; then the file is read in place.
  bool whole = true;
  for (int64_t i = 0; whole && i < job->rowCount; ++i) whole = job->rowList[i] == first + i;
  const CsvSourceScan scan = ScanCsvSource(source.view.viewAddress, source.view.size, char(delimiter), !whole,
                                           [job] { return ExportCanceled(job); });
  if (ExportCanceled(job)) return 2;
  if (!scan.plain || scan.lineCount != job->sourceLineCount) return kNotTaken;
  // A tab without a header has no byte-order mark to skip.
  if (!first && source.view.size >= 3 && std::memcmp(source.view.viewAddress, "\xEF\xBB\xBF", 3) == 0)
    return kNotTaken;
  const bool finalBreak = source.view.viewAddress[source.view.size - 1] == '\n';
  const int64_t dataEnd = scan.lineCount - (finalBreak ? 1 : 0);
  if (whole && first + job->rowCount != dataEnd) whole = false;
  if (!whole) {
    if (scan.lineStarts.empty()) return kNotTaken;
    for (int64_t i = 0; i < job->rowCount; ++i)
      if (job->rowList[i] < first || job->rowList[i] >= dataEnd) return kNotTaken;
  }
  const std::vector<int64_t> columns = OutputColumns(*job, scan.fieldCount);
  if (columns.empty()) return kNotTaken;

  DuckDbInstance instance;
  if (!DuckDbOpenInstance(instance, nullptr, kParquetEngineMemoryMb)) return kNotTaken;
  std::vector<std::string> names;
  if (!IntermediateColumnNames(job, instance, names) || names.size() != columns.size()) {
    DuckDbCloseInstance(instance);
    return kNotTaken;
  }
  std::string rowsPath;
  if (!whole) {
    rowsPath = ParquetTempBeside(job->targetPath, ".csv");
    const int copied = CopyRowBytes(*job, source.view.viewAddress, scan.lineStarts, rowsPath);
    if (copied != 1) {
      ::unlink(rowsPath.c_str());
      DuckDbCloseInstance(instance);
      return copied == 2 ? 2 : kNotTaken;
    }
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
