// The Parquet export writer; see parquet_export.h.
#include "logtools/parquetexport/parquet_export.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "core/text/sql_literal.h"
#include "core/text/text_utf.h"
#include "logtools/duckdb_api.h"
#include "logtools/duckdb_memory.h"
#include "tabular/export_job.h"
#include "tabular/text_export.h"

namespace {

// Writes a Parquet file by way of a temporary CSV. The text export first writes the caller's rows
// to the CSV, then a DuckDB COPY statement turns that into a temporary Parquet file, which is
// finally renamed over the target. The target path is untouched until that rename, so a failed or
// canceled run leaves an existing file as it was. The result is 1 for success, 2 for canceled and
// 0 for failure.
constexpr int64_t kEngineMemoryMb = 1024;

// "<target>.qv_tmp_<ms>_<HEX><suffix>": beside the target, so the rename stays on its file system.
std::string TempBeside(const std::string& target, const char* suffix) {
  const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
  uint32_t r = 0;
  // When no random bytes arrive, the number is scrambled from the clock, so a name can still be
  // made.
  if (::getrandom(&r, sizeof r, 0) != ssize_t(sizeof r)) r = uint32_t(ms * 2654435761u);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", unsigned(r & 0x7fffffffu));
  return target + ".qv_tmp_" + std::to_string(ms) + "_" + hex + suffix;
}

bool NonEmptyFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// The intermediate CSV job: the caller's rows, columns, header and sanitizing.
void FillIntermediate(const ExportJob& from, const std::string& csvPath, ExportJob& to) {
  to.parent = const_cast<ExportJob*>(&from);
  to.session = from.session;
  to.generation = from.generation;
  to.targetPath = csvPath;
  to.sourcePath = from.sourcePath;
  to.sourceText = from.sourceText;
  // The row list is shared by pointer, so the source job must outlive the intermediate one.
  to.rowList = from.rowList;
  to.rowCount = from.rowCount;
  to.delimiter = from.delimiter;
  to.encoding = 1;
  to.format = kExportCsv;
  to.tableName = from.tableName;
  to.columnMap = from.columnMap;
  to.columnCount = from.columnCount;
  to.headerLine = from.headerLine;
  to.headerFlag = from.headerFlag;
  to.ruleCodes = from.ruleCodes;
  to.ruleCodeCount = from.ruleCodeCount;
  to.salt = from.salt;
  to.sanitizeRules = from.sanitizeRules;
  to.readSnapshot = from.readSnapshot;
  to.intermediateCsv = 1;
  to.totalRows.store(from.totalRows.load());
}

// Runs the statement, interrupting the engine as soon as the job is canceled.
int RunInterruptible(const std::u16string& sql, ExportJob* job) {
  // Declared before the watcher thread because that thread uses it until it is joined.
  DuckDbConnectionPlace place;
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    while (!done.load()) {
      // The interrupt is repeated on each pass while the job stays canceled, so a cancel that
      // comes before the statement is running is not lost after one try.
      if (ExportCanceled(job)) DuckDbInterrupt(place);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  const int ok = DuckDbExecuteInMemory(sql, nullptr, &place, kEngineMemoryMb);
  // Must come before the join: the watcher's loop ends only on this flag.
  done.store(true);
  watcher.join();
  return ok;
}

}  // namespace

std::u16string ParquetExportStatement(const std::u16string& csvPath, const std::u16string& parquetPath, bool header,
                                      bool inferTypes) {
  std::u16string sql = u"COPY (SELECT * FROM ";
  sql += inferTypes ? u"read_csv_auto('" : u"read_csv('";
  sql += DuckDbPathLiteral(csvPath);
  sql += u"', header=";
  sql += header ? u"true" : u"false";
  // Without inference each value stays text, so 007 keeps its zeros instead of becoming the number
  // 7.
  if (!inferTypes) sql += u", all_varchar=true";
  // Null padding accepts rows shorter than the widest one, and a quoted empty field stays an empty
  // text rather than becoming NULL.
  sql += u", null_padding=true, delim=',', quote='\"', escape='\"', allow_quoted_nulls=false)) TO '";
  sql += DuckDbPathLiteral(parquetPath);
  sql += u"' (FORMAT PARQUET, COMPRESSION ZSTD)";
  return sql;
}

int ConvertCsvToParquet(ExportJob* job) {
  if (!job || job->targetPath.empty()) return 0;
  if (!DuckDbAvailable()) return 0;
  const std::string csvPath = TempBeside(job->targetPath, ".csv");
  int r = 0;
  bool header = false;
  {
    ExportJob mid;
    FillIntermediate(*job, csvPath, mid);
    r = WriteTextExport(&mid);
    header = mid.headerFlag != 0;
    // The row count comes from the CSV step; the engine's step does not change it.
    job->rowsWritten.store(mid.rowsWritten.load());
    if (!mid.errorText.empty()) job->errorText = mid.errorText;
  }
  if (r != 1 || ExportCanceled(job)) {
    ::unlink(csvPath.c_str());
    return ExportCanceled(job) ? 2 : 0;
  }
  const std::string parquetTemp = TempBeside(job->targetPath, ".parquet");
  const int ok = RunInterruptible(
      ParquetExportStatement(Utf8ToUtf16(csvPath), Utf8ToUtf16(parquetTemp), header, job->typeInference == 1), job);
  ::unlink(csvPath.c_str());
  // Success from the engine is not enough: an absent or empty output also counts as failure.
  if (!ok || ExportCanceled(job) || !NonEmptyFile(parquetTemp)) {
    ::unlink(parquetTemp.c_str());
    return ExportCanceled(job) ? 2 : 0;
  }
  if (std::rename(parquetTemp.c_str(), job->targetPath.c_str()) != 0) {
    ::unlink(parquetTemp.c_str());
    return 0;
  }
  return 1;
}
