// The Parquet export writer; see parquet_export.h.
#include "datagrids/parquetexport/parquet_export.h"

#include <unistd.h>

#include "core/text/sql_literal.h"
#include "core/text/text_utf.h"
#include "sql/engine/duckdb_api.h"
#include "sql/engine/duckdb_csv_read.h"
#include "sql/engine/duckdb_memory.h"
#include "datagrids/parquetexport/parquet_direct_export.h"
#include "datagrids/parquetexport/parquet_export_steps.h"
#include "tabular/export/export_job.h"
#include "tabular/writers/text_export.h"

// Produces the Parquet file by one of two roads and hands back a single result code.
// ConvertCsvToParquet tries the direct road first; only a negative answer sends it on to fill an
// intermediate job, write that job as CSV, and run the COPY statement built around
// ParquetIntermediateRead. The direct road also calls the job filler and the read builder to learn
// its column names, so a change to either reaches both roads.
void FillParquetIntermediateJob(const ExportJob& from, const std::string& csvPath, ExportJob& to) {
  to.parent = const_cast<ExportJob*>(&from);
  to.session = from.session;
  to.generation = from.generation;
  to.targetPath = csvPath;
  to.sourcePath = from.sourcePath;
  to.sourceText = from.sourceText;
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

std::u16string ParquetIntermediateRead(const std::u16string& csvPath, bool header, bool inferTypes) {
  std::u16string read = inferTypes ? u"read_csv_auto('" : u"read_csv('";
  read += DuckDbPathLiteral(csvPath);
  read += u"', header=";
  read += header ? u"true" : u"false";
  // Without inference every column stays text, so "007" keeps its zeros.
  if (!inferTypes) read += u", all_varchar=true";
  read += u", ";
  read += kDuckDbCsvPaddingOption16;
  read += u", ";
  // Always a comma, whatever delimiter was copied into the intermediate job, because the
  // intermediate is written with commas.
  read += PlainCsvReadOptions(u',');
  read += u")";
  return read;
}

std::u16string ParquetExportStatement(const std::u16string& csvPath, const std::u16string& parquetPath, bool header,
                                      bool inferTypes) {
  std::u16string sql = u"COPY (SELECT * FROM ";
  sql += ParquetIntermediateRead(csvPath, header, inferTypes);
  sql += u") TO '";
  sql += DuckDbPathLiteral(parquetPath);
  sql += u"' (FORMAT PARQUET, COMPRESSION ZSTD)";
  return sql;
}

int ConvertCsvToParquet(ExportJob* job) {
  if (!job || job->targetPath.empty()) return 0;
  if (!DuckDbAvailable()) return 0;
  const int direct = WriteParquetFromSourceFile(job);
  // Only -1 falls through: 0 (failed) and 2 (canceled) are final here, just as 1 is.
  if (direct >= 0) return direct;
  const std::string csvPath = ParquetTempBeside(job->targetPath, ".csv");
  int r = 0;
  bool header = false;
  {
    ExportJob mid;
    FillParquetIntermediateJob(*job, csvPath, mid);
    r = WriteTextExport(&mid);
    // Taken from the intermediate job after the write, so the engine's read follows the flag the
    // writer worked with.
    header = mid.headerFlag != 0;
    job->rowsWritten.store(mid.rowsWritten.load());
    if (!mid.errorText.empty()) job->errorText = mid.errorText;
  }
  // A cancel that lands after a successful write still ends the export here, before an engine is
  // opened.
  if (r != 1 || ExportCanceled(job)) {
    ::unlink(csvPath.c_str());
    return ExportCanceled(job) ? 2 : 0;
  }
  const std::string parquetTemp = ParquetTempBeside(job->targetPath, ".parquet");
  DuckDbInstance instance;
  int ok = DuckDbOpenInstance(instance, nullptr, ParquetEngineMemoryMb());
  if (ok)
    ok = RunParquetStatement(instance,
                             ParquetExportStatement(Utf8ToUtf16(csvPath), Utf8ToUtf16(parquetTemp), header,
                                                    job->typeInference == 1),
                             job);
  if (!ok) {
    // Closed before the unlinks, so the engine is done with both temps when their names go.
    DuckDbCloseInstance(instance);
    ::unlink(csvPath.c_str());
    ::unlink(parquetTemp.c_str());
    return ExportCanceled(job) ? 2 : 0;
  }
  CloseParquetInstanceAfterResult(job, instance);
  RemoveParquetTempAfterResult(job, csvPath);
  // The rename needs only the finished statement, so it doesn't wait for the engine's queued
  // close.
  return PublishParquetTemp(parquetTemp, job);
}
