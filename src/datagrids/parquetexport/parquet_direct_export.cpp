// The Parquet export's direct road; see parquet_direct_export.h.
#include "datagrids/parquetexport/parquet_direct_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <latch>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/buffer/piece_table.h"
#include "core/text/sql_literal.h"
#include "core/text/text_utf.h"
#include "sql/engine/duckdb_api.h"
#include "sql/engine/duckdb_csv_read.h"
#include "sql/engine/duckdb_memory.h"
#include "datagrids/parquetexport/csv_source_scan.h"
#include "datagrids/parquetexport/parquet_export.h"
#include "datagrids/parquetexport/parquet_export_steps.h"
#include "platform/os/files/mapped_file.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/export/export_read_snapshot.h"
#include "tabular/export/export_job.h"
#include "tabular/sort/csv_sort_source.h"
#include "tabular/writers/text_export.h"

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
    if (DuckDbQueryCsvAware(instance.connection, sql, &result) == DuckDBSuccess) {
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
// come from the snapshot's byte ranges when it has them, else from the line index of its copy of
// an unedited text store, else from a scan's line starts.
// Each row must be in the plain form with `fieldCount` fields: the copy checks it as it goes,
// while the bytes are at hand (the file's other lines never reach the engine).
struct RowSpans {
  int64_t fieldCount = 0;
  char delimiter = ',';
  const unsigned char* base = nullptr;
  int64_t limit = 0;                      // the bytes' end: no row reaches past it
  const int64_t* pairs = nullptr;         // snapshot: start and end of each output row
  const Document_Core::PieceTable* table = nullptr;  // else the snapshot's text store: its line index
  const std::vector<int64_t>* lineStarts = nullptr;  // else the scan's
  const int32_t* rowList = nullptr;
  // A copying thread's rows that rise through a stretch of the text store's lines: that stretch's
  // line starts, from line `localFirst` on (one walk of the index in place of a search a row).
  std::vector<int64_t> localStarts;
  int64_t localFirst = 0;
  // The row's line with its break: it ends where the next line starts.
  void Line(int64_t i, int64_t& start, int64_t& end) const {
    if (pairs) {
      start = pairs[i * 2];
      end = pairs[i * 2 + 1];
    } else if (!localStarts.empty()) {
      const size_t k = size_t(rowList[i] - localFirst);
      start = localStarts[k];
      end = k + 1 < localStarts.size() ? localStarts[k + 1] : limit;  // the index's last line ends with the text
    } else if (table) {
      const int64_t row = rowList[i];
      start = Document_Core::GetLineStart(*table, row);
      end = row + 1 < Document_Core::GetLineCount(*table) ? Document_Core::GetLineStart(*table, row + 1) : table->length;
    } else {
      const size_t row = size_t(rowList[i]);
      start = (*lineStarts)[row];
      end = (*lineStarts)[row + 1];
    }
    end = std::clamp<int64_t>(end, 0, limit);  // the last line, without a break, ends with the bytes
    start = std::clamp<int64_t>(start, 0, end);
  }
  // Takes the line starts of rows [from, to) when they rise through a stretch at most a few
  // times their number (a filter's rows in file order); else the rows are looked up one by one.
  void TakeLocalStarts(int64_t from, int64_t to) {
    if (!table || from >= to) return;
    for (int64_t i = from + 1; i < to; ++i)
      if (rowList[i] <= rowList[i - 1]) return;
    const int64_t lines = int64_t(rowList[to - 1]) - rowList[from] + 2;  // and the start after the last
    if (lines > 4 * (to - from) + 4096) return;
    try {
      localStarts.reserve(size_t(lines));
    } catch (const std::bad_alloc&) {
      return;
    }
    localFirst = rowList[from];
    table->lineStarts.AppendRange(size_t(localFirst), size_t(lines), localStarts);
    if (localStarts.size() < size_t(lines - 1)) localStarts.clear();  // short of a row: looked up instead
  }
  void Span(int64_t i, int64_t& start, int64_t& end) const {
    Line(i, start, end);
    if (end > start && base[end - 1] == '\n') --end;
  }
  // Span's length without reading the bytes but at the very end: a line that ends before `limit`
  // ends in its LF (one ending in a CR instead is out of the form, and the copy stops at it).
  int64_t Length(int64_t i) const {
    int64_t start = 0, end = 0;
    Line(i, start, end);
    if (end == start) return 0;
    return end - start - (end < limit || base[end - 1] == '\n' ? 1 : 0);
  }
};

// Writes output rows [from, to) at `offset` of the open file, each ending in LF; false on a write
// error, a fault reading the mapping, a cancel or a row out of the form (which sets outOfForm).
bool WriteRowRange(int fd, const ExportJob& job, const RowSpans& spans, int64_t from, int64_t to, int64_t offset,
                   std::atomic<bool>& outOfForm) {
  std::string buffer;
  buffer.reserve(1 << 20);
  bool ok = true;
  const auto flush = [&] {
    size_t done = 0;
    while (ok && done < buffer.size()) {
      const ssize_t n = ::pwrite(fd, buffer.data() + done, buffer.size() - done, off_t(offset));
      if (n <= 0) ok = false;
      else done += size_t(n), offset += n;
    }
    buffer.clear();
    if (ExportCanceled(&job) || outOfForm.load(std::memory_order_relaxed)) ok = false;
  };
  const bool read = Platform_Files::GuardedMappedRead([&] {
    for (int64_t i = from; ok && i < to; ++i) {
      int64_t start = 0, end = 0;
      spans.Span(i, start, end);
      if (end - start != spans.Length(i) ||
          PlainCsvLineFields(spans.base + start, spans.base + end, spans.delimiter) != spans.fieldCount) {
        outOfForm.store(true);
        ok = false;
        break;
      }
      buffer.append(reinterpret_cast<const char*>(spans.base + start), size_t(end - start));
      buffer.push_back('\n');
      if (buffer.size() >= (1u << 20)) flush();
    }
  });
  if (ok && read) flush();
  return ok && read;
}

// The rows' bytes, in the job's order and each ending in LF, into a new file, written by a few
// threads each at its own place; 2 when canceled.
int CopyRowBytes(const ExportJob& job, const RowSpans& spans, const std::string& path, std::atomic<bool>& outOfForm) {
  const int fd = int(CreateExportFile(path));
  if (fd < 0) return 0;
  const int64_t threads = std::clamp<int64_t>(job.rowCount / 65536, 1, 4);
  std::vector<int64_t> firstRow(size_t(threads) + 1), bytes(size_t(threads), 0);
  for (int64_t t = 0; t <= threads; ++t) firstRow[size_t(t)] = job.rowCount * t / threads;
  std::vector<char> ok(size_t(threads), 0);
  std::latch measured(threads);
  // Each thread measures its rows (from their line bounds: of the bytes only the last may be
  // read), then writes them after the bytes of the rows before.
  const auto run = [&](int64_t t) {
    const int64_t from = firstRow[size_t(t)], to = firstRow[size_t(t) + 1];
    RowSpans own = spans;
    own.TakeLocalStarts(from, to);
    const bool read = Platform_Files::GuardedMappedRead([&] {
      int64_t n = 0;
      for (int64_t i = from; i < to; ++i) n += own.Length(i) + 1;
      bytes[size_t(t)] = n;
    });
    measured.arrive_and_wait();
    if (!read) return;
    int64_t offset = 0;
    for (int64_t k = 0; k < t; ++k) offset += bytes[size_t(k)];
    ok[size_t(t)] = WriteRowRange(fd, job, own, from, to, offset, outOfForm);
  };
  std::vector<std::thread> workers;
  try {
    for (int64_t t = 1; t < threads; ++t) workers.emplace_back(run, t);
  } catch (const std::system_error&) {
    for (size_t t = workers.size() + 1; t < size_t(threads); ++t) measured.count_down();  // no thread for these parts
  }
  run(0);
  for (std::thread& w : workers) w.join();
  bool written = std::all_of(ok.begin(), ok.end(), [](char v) { return v != 0; });
  written = ::close(fd) == 0 && written;
  if (ExportCanceled(&job)) return 2;
  return written ? 1 : 0;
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

// Whether the snapshot's text store is the file just mapped, unedited and every byte a character:
// then its line index holds the bytes of every line, and the view's rows are lines of it.
bool SnapshotTableKnowsRowBytes(const ExportJob& job, const MappedSource& source) {
  const ExportReadSnapshot* snapshot = job.readSnapshot.get();
  if (!snapshot || !snapshot->table || !IsWholeMappedOriginal(*snapshot->table)) return false;
  const Document_Core::PieceTable& table = *snapshot->table;
  struct stat a {}, b {};
  if (::fstat(table.map.fileHandle, &a) != 0 || ::fstat(source.view.fileHandle, &b) != 0 || a.st_dev != b.st_dev ||
      a.st_ino != b.st_ino || table.map.size != source.view.size || table.textStart + table.length != table.map.size)
    return false;
  const int64_t lines = Document_Core::GetLineCount(table);
  if (lines != job.sourceLineCount) return false;
  for (int64_t i = 0; i < job.rowCount; ++i)
    if (job.rowList[i] < 0 || job.rowList[i] >= lines) return false;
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
  if (ExportCanceled(job)) return 2;
  const char16_t delimiter = CsvDelimiterChar(job->delimiter);
  if (delimiter >= 0x80 || delimiter == u'"' || delimiter == u'\n' || delimiter == u'\r' || delimiter == 0)
    return kNotTaken;
  MappedSource source;
  if (!MapUnchangedSource(*job, source)) return kNotTaken;
  const unsigned char* bytes = source.view.viewAddress;
  const int64_t size = source.view.size;
  const int64_t first = job->headerFlag ? 1 : 0;
  // The first line's fields and whether the file ends in a line break (read under the guard: the
  // file may be cut short under the mapping).
  bool mark = false, finalBreak = false;
  int64_t fieldCount = -1;
  const bool headRead = Platform_Files::GuardedMappedRead([&] {
    mark = size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0;
    finalBreak = bytes[size - 1] == '\n';
    const void* firstBreak = std::memchr(bytes, '\n', size_t(size));
    fieldCount = PlainCsvLineFields(bytes + (mark ? 3 : 0),
                                    firstBreak ? static_cast<const unsigned char*>(firstBreak) : bytes + size,
                                    char(delimiter));
  });
  // A tab without a header has no byte-order mark to skip.
  if (!headRead || (!first && mark)) return kNotTaken;
  const std::vector<int64_t> columns = OutputColumns(*job, fieldCount);
  if (fieldCount < 1 || columns.empty()) return kNotTaken;
  // The whole view: every data line in order; then the file is read in place.
  bool whole = job->rowCount == job->sourceLineCount - first - (finalBreak ? 1 : 0);
  for (int64_t i = 0; whole && i < job->rowCount; ++i) whole = job->rowList[i] == first + i;

  // The whole file's form is checked beside the engine's run (which stops when the check fails);
  // a view's rows are checked as they are copied.
  const bool fromSnapshot = !whole && SnapshotKnowsRowBytes(*job, source);
  const bool fromTable = !whole && !fromSnapshot && SnapshotTableKnowsRowBytes(*job, source);
  std::atomic<bool> outOfForm{false};
  const auto stopped = [&] { return ExportCanceled(job) || outOfForm.load(); };
  const auto checkForm = [&] {
    const CsvSourceScan scan = ScanCsvSource(bytes, size, char(delimiter), stopped);
    const int64_t dataEnd = scan.lineCount - (finalBreak ? 1 : 0);
    if (!scan.plain || scan.fieldCount != fieldCount || scan.lineCount != job->sourceLineCount ||
        first + job->rowCount != dataEnd)
      outOfForm.store(true);
  };
  std::thread scanner;
  struct Join {
    std::thread& t;
    ~Join() {
      if (t.joinable()) t.join();
    }
  } joinScanner{scanner};

  // The names, found beside the copy of the rows.
  DuckDbInstance instance;
  std::vector<std::string> names;
  bool named = false;
  std::thread namer([&] {
    named = !outOfForm.load() && DuckDbOpenInstance(instance, nullptr, ParquetEngineMemoryMb()) &&
            IntermediateColumnNames(job, instance, names) && names.size() == columns.size();
  });
  std::string rowsPath;
  int copied = 1;
  std::vector<int64_t> lineStarts;
  if (!whole && !fromSnapshot && !fromTable) {
    lineStarts = CsvLineStarts(bytes, size, stopped);
    // The file's lines are the document's, and every row is a data line among them.
    if (int64_t(lineStarts.size()) != job->sourceLineCount + 1) outOfForm.store(true);
    for (int64_t i = 0; i < job->rowCount && !outOfForm.load(); ++i)
      if (job->rowList[i] + 1 >= int64_t(lineStarts.size())) outOfForm.store(true);
  }
  for (int64_t i = 0; !whole && i < job->rowCount && !outOfForm.load(); ++i)
    if (job->rowList[i] < first) outOfForm.store(true);  // the header line is no data row
  if (whole) scanner = std::thread(checkForm);
  if (!whole && !outOfForm.load()) {
    RowSpans spans;
    spans.fieldCount = fieldCount;
    spans.delimiter = char(delimiter);
    if (fromSnapshot) {
      spans.base = job->readSnapshot->bytes;
      spans.limit = job->readSnapshot->byteCount;
      spans.pairs = job->readSnapshot->rowBytes.data();
    } else if (fromTable) {
      const Document_Core::PieceTable& table = *job->readSnapshot->table;
      spans.base = table.map.viewAddress + table.textStart;
      spans.limit = table.length;
      spans.table = &table;
      spans.rowList = job->rowList;
    } else {
      spans.base = bytes;
      spans.limit = size;
      spans.lineStarts = &lineStarts;
      spans.rowList = job->rowList;
    }
    rowsPath = ParquetTempBeside(job->targetPath, ".csv");
    copied = CopyRowBytes(*job, spans, rowsPath, outOfForm);
  }
  namer.join();
  const std::string parquetTemp = ParquetTempBeside(job->targetPath, ".parquet");
  int ok = 0;
  if (named && copied == 1 && !outOfForm.load()) {
    std::string select = "SELECT ";
    for (size_t i = 0; i < columns.size(); ++i)
      select += (i ? ", c" : "c") + std::to_string(columns[i]) + " AS " + QuotedIdentifier(names[i]);
    const std::u16string sql =
        u"COPY (" + Utf8ToUtf16(select) + u" FROM " +
        PlainFileRead(whole ? job->unchangedSourcePath : rowsPath, whole && first, fieldCount, delimiter) + u") TO '" +
        DuckDbPathLiteral(Utf8ToUtf16(parquetTemp)) + u"' (FORMAT PARQUET, COMPRESSION ZSTD)";
    ok = RunParquetStatement(instance, sql, job, &outOfForm);
  }
  if (scanner.joinable()) scanner.join();
  const bool written = ok && !outOfForm.load();
  // Written: the engine's close and the rows' pages wait until the result is out. Else at once,
  // before the other road starts an engine of its own.
  if (written) CloseParquetInstanceAfterResult(job, instance);
  else DuckDbCloseInstance(instance);
  if (!rowsPath.empty()) {
    if (written) RemoveParquetTempAfterResult(job, rowsPath);
    else ::unlink(rowsPath.c_str());
  }
  if (!written) {
    ::unlink(parquetTemp.c_str());
    // Out of the form, or refused by the engine (invalid UTF-8, say): the other road.
    return ExportCanceled(job) || copied == 2 ? 2 : kNotTaken;
  }
  const int r = PublishParquetTemp(parquetTemp, job);
  if (r == 1) ReportExportProgress(job, job->rowCount);
  return r;
}
