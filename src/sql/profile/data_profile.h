// The data profiler: the quality and distribution of every column of one CSV, TSV or Parquet
// file, measured by the analytical engine.
//
// DataProfile_Run opens a private in-memory database, lets the engine read the file straight
// from disk, reads the columns' names and types, and then profiles every column in a few passes
// over the file (column_passes.h); a file whose column types those passes do not know, or that
// an engine error stops in one, gets one SUMMARIZE scan and one analysis query per column side by
// side on a few connections of that database instead, with the same answers. Either way it fills
// one DataProfileResult. Every statement reads the file where it lies (a CSV file with small read
// buffers), so a run holds no copy of the file, however large, and stays near the memory limit.
//
// Texts are UTF-8 (the engine's own encoding, and the path in the file system's bytes). Every
// statistic other than the counts stays text exactly as the engine prints it; "-" marks one
// that has no value.
//
// Threads: a run shares nothing with other runs and calls its progress callback on the thread
// that calls it. The statements run on a thread of the run's own, which the calling thread
// watches: once the cancel flag is set (by any thread, or by the progress callback) the call
// returns within a few milliseconds, as canceled, and calls the callback no more. The interrupted
// statement may take the engine a while longer to stop; it ends, and its database closes and its
// spill files go, on that inner thread in the background, which touches nothing of the caller's.
// The next run waits for it before it opens the engine (one engine load at a time), and so does
// UnloadDuckDbLibrary.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct DataProfileOptions {
  std::string path;
  std::string delimiter = ",";  // empty or "," lets the engine detect it
  int hasHeader = 1;
  int64_t maxMemoryMb = 1024;   // 0 or less means 1024
  int forceParquet = 0;         // read as Parquet whatever the extension
};

// The options every caller starts from: forceParquet set exactly for a ".parquet" path.
DataProfileOptions DataProfileDefaultOptions(const std::string& path);

struct ColumnProfile {
  std::string name;
  std::string type;
  int64_t totalRows = 0;
  int64_t nullCount = 0;
  double nullPct = 0.0;
  int64_t distinctHll = 0;
  std::string min = "-", max = "-", mean = "-", std = "-";
  std::string q25 = "-", median = "-", q75 = "-", q95 = "-";
  int64_t typeConflictCount = 0;
  double typeConflictPct = 0.0;
  std::string sparkline = "-";
  std::string topValues = "-";
};

struct DataProfileResult {
  std::string filePath;
  int64_t totalRows = 0;
  int64_t columnCount = 0;
  int64_t elapsedMs = 0;
  int success = 0;
  int canceled = 0;
  std::string errorMessage;
  std::vector<ColumnProfile> columns;
};

using DataProfileProgressFn = void (*)(int percent, const std::string& text, void* data);

// 1 on success, 0 otherwise (the reason in result->errorMessage, or result->canceled set; a
// canceled result keeps the columns the progress reports so far had listed, 50 and after).
// options or result null: 0, nothing touched.
int DataProfile_Run(const DataProfileOptions* options, DataProfileResult* result, DataProfileProgressFn progress,
                    const std::atomic<int64_t>* cancel, void* data);

// The compact JSON document of a result; "{}" for null.
std::string DataProfileToJson(const DataProfileResult* result);
// Reads a document DataProfileToJson wrote (the profile cache); false when it is not one.
// "canceled" and "errorMessage" are not restored.
bool DataProfileFromJson(const std::string& json, DataProfileResult& result);
// The Markdown report, CR LF line ends; "" for null.
std::string DataProfileToMarkdown(const DataProfileResult* result);
// Ten block characters (U+2581..U+2588) scaled to the fullest bin; ten blanks when all are 0.
std::string DataProfileSparkline(const int64_t bins[10]);

// The SQL pieces of a run, apart so they can be checked on their own.
namespace DataProfileSql {
bool ReadsParquet(const DataProfileOptions& options);
// read_parquet('...') or read_csv('...', ...), the path and delimiter quoted.
std::string Source(const DataProfileOptions& options);
// Numeric by type name: INT, DOUBLE, FLOAT, DECIMAL, DATE or TIMESTAMP in it.
bool IsNumericType(const std::string& type);
// SUMMARIZE of every column, or of one (its row is the one the whole scan gives that column).
std::string SummaryQuery(const std::string& source);
std::string ColumnSummaryQuery(const std::string& column, const std::string& source);
std::string NumericQuery(const std::string& column, const std::string& source);
std::string TextQuery(const std::string& column, const std::string& source);

// How the engine's detection reads a CSV file (its sniff_csv answer), so that later statements
// over the same file read it the same way without detecting it again.
struct CsvSettings {
  std::string delimiter, quote, escape, newLine, comment, dateFormat, timestampFormat;  // "" for none
  int64_t skip = 0;
  bool header = true;
};
// The detection's answer for Source(options): delimiter, quote, escape, line break, comment,
// rows skipped, header, date format, timestamp format ("(empty)" or NULL for none).
std::string SniffQuery(const DataProfileOptions& options);
// read_csv('...') with those settings and the columns' names and types given, nothing detected.
std::string CsvSourceWith(const DataProfileOptions& options, const CsvSettings& settings,
                          const std::vector<ColumnProfile>& columns);
}  // namespace DataProfileSql
