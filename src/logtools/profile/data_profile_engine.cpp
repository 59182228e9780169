// DataProfile_Run: one SUMMARIZE scan, then one analysis query per column.
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <mutex>

#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "logtools/duckdb_api.h"
#include "logtools/duckdb_memory.h"
#include "logtools/profile/data_profile.h"

namespace {

// Profiles one data file with an in-memory DuckDB instance. Run::Go checks the file, opens the
// engine and picks the source to query, then SUMMARIZE yields one result row per column, and a
// second query per column adds a histogram or the most frequent values. Query results are held by
// Answer, which also publishes the connection so that another thread can interrupt a running
// statement. Cancellation is polled between steps as well, and each exit after the engine has
// opened closes the instance.
constexpr int64_t kDefaultMemoryMb = 1024;
// The table a small CSV file is loaded into, read by the scan and the column queries.
constexpr char kLoadedTable[] = "profile_source";

// Taken from the steady clock, so only differences between two readings mean anything; clock
// adjustments do not disturb the elapsed time.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One answer of the engine, destroyed with the object.
class Answer {
 public:
  Answer() = default;
  // Copying is barred because two objects would destroy the same engine result.
  Answer(const Answer&) = delete;
  Answer& operator=(const Answer&) = delete;
  // A failed query needs this too, since its result holds the error text.
  ~Answer() { G_DuckDbApi.duckdb_destroy_result(&result_); }

  // Runs sql, publishing the connection in place (when given) while it runs.
  bool Run(duckdb_connection connection, const std::string& sql, DuckDbConnectionPlace* place) {
    // The lock is held only to set the pointer, not during the query; otherwise a thread wanting
    // to interrupt would have to wait for the statement to end.
    if (place) {
      std::lock_guard<std::mutex> guard(place->lock);
      place->connection = connection;
    }
    ok_ = G_DuckDbApi.duckdb_query(connection, sql.c_str(), &result_) == DuckDBSuccess;
    if (place) {
      // Withdrawn as soon as the query returns, so that the connection is no longer published when
      // the instance is closed later.
      std::lock_guard<std::mutex> guard(place->lock);
      place->connection = nullptr;
    }
    return ok_;
  }
  // Returns a copy, because the engine's text belongs to the result and goes away with it.
  std::string Error() {
    const char* text = G_DuckDbApi.duckdb_result_error ? G_DuckDbApi.duckdb_result_error(&result_) : nullptr;
    return text ? text : "";
  }
  // Zero after a failed query, so row loops simply do nothing.
  int64_t Rows() { return ok_ ? static_cast<int64_t>(G_DuckDbApi.duckdb_row_count(&result_)) : 0; }
  // The cell as text; false for NULL.
  bool Cell(int64_t column, int64_t row, std::string& out) {
    // The engine allocates this text for the caller, hence the free below. For NULL, out keeps its
    // previous content, so callers must test the return value before using it.
    char* text = G_DuckDbApi.duckdb_value_varchar(&result_, static_cast<idx_t>(column), static_cast<idx_t>(row));
    if (!text) return false;
    out = text;
    G_DuckDbApi.duckdb_free(text);
    return true;
  }

 private:
  // Zeroed so that the destructor has a defined value to work on even if Run was not called. Use
  // one object per query: a second Run would overwrite the first result without destroying it.
  duckdb_result result_{};
  bool ok_ = false;
};

bool Canceled(const std::atomic<int64_t>* cancel) { return cancel && cancel->load() != 0; }

// The state of a single profiling call. It refers to the caller's options and result, so both must
// outlive it, and it is built by position, so the order of the fields must match the initializer
// in DataProfile_Run.
struct Run {
  const DataProfileOptions& options;
  DataProfileResult& result;
  DataProfileProgressFn progress;
  const std::atomic<int64_t>* cancel;
  void* data;
  DuckDbConnectionPlace* place;
  DuckDbInstance instance;

  void Report(int percent, const std::string& text) const {
    if (progress) progress(percent, text, data);
  }
  bool Query(Answer& answer, const std::string& sql) { return answer.Run(instance.connection, sql, place); }

  // A CSV file that fits in the memory limit is parsed once, into a table of this database.
  std::string LoadedOrDirectSource(const std::string& direct, int64_t memoryMb) {
    if (DataProfileSql::ReadsParquet(options)) return direct;  // columnar: each query reads only its column
    struct stat st {};
    // The file's size stands in for the memory the table will need. With a limit of 1024 MB, a
    // file of 1073741824 bytes or more is queried directly.
    if (::stat(options.path.c_str(), &st) != 0 || st.st_size >= memoryMb * 1024 * 1024) return direct;
    Answer load;
    // Row order means nothing to the statistics; without it the engine loads in parallel.
    std::string sql = "SET preserve_insertion_order = false; CREATE TABLE ";
    sql.append(kLoadedTable).append(" AS SELECT * FROM ").append(direct).append(";");
    // Both statements go in one call, and the table's name is returned only if the call succeeds.
    // A cancel during the load ends up on the direct path, which is why Go checks for it right
    // after this returns.
    if (Query(load, sql)) return std::string(kLoadedTable);
    return direct;  // out of memory, say: the statements as written report any real error of the file
  }

  void AddSummaryRow(Answer& summary, int64_t row) {
    ColumnProfile column;
    std::string cell;
    if (summary.Cell(0, row, cell)) column.name = cell;
    if (summary.Cell(1, row, cell)) column.type = cell;
    // Entry i belongs to summary column i + 2. The empty slot is column 4, the approximate
    // distinct count, which is read as a number further down.
    std::string* texts[] = {&column.min, &column.max, nullptr, &column.mean, &column.std,
                            &column.q25, &column.median, &column.q75};
    for (int i = 0; i < 8; ++i)
      if (texts[i] && summary.Cell(2 + i, row, cell)) *texts[i] = cell;
    if (summary.Cell(4, row, cell)) column.distinctHll = LeadingInt(cell);
    if (summary.Cell(10, row, cell)) {
      // Must be set before the null percentage is read, because the null count is computed from
      // it.
      column.totalRows = LeadingInt(cell);
      if (result.totalRows == 0) result.totalRows = column.totalRows;
    }
    if (summary.Cell(11, row, cell)) {
      column.nullPct = LeadingDouble(cell);
      // The summary gives only a percentage, so the count is worked back from it: 200 rows at 12.5
      // percent give 25. Its precision is that of the percentage.
      column.nullCount = std::llround(static_cast<double>(column.totalRows) * column.nullPct / 100.0);
    }
    result.columns.push_back(std::move(column));
  }

  void AnalyseNumeric(ColumnProfile& column, const std::string& source) {
    Answer answer;
    // A failed column query is not fatal; the column keeps its summary values and the run goes on.
    if (!Query(answer, DataProfileSql::NumericQuery(column.name, source))) return;
    int64_t bins[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::string cell, count;
    const int64_t rows = answer.Rows();
    if (rows > 0 && answer.Cell(0, 0, cell)) column.q95 = cell;
    for (int64_t row = 0; row < rows; ++row) {
      if (!answer.Cell(1, row, cell) || !answer.Cell(2, row, count)) continue;
      const int64_t bin = LeadingInt(cell);
      // Bins without a row stay at zero, and the range check keeps an unexpected number from
      // writing outside the array.
      if (bin >= 0 && bin <= 9) bins[bin] = LeadingInt(count);
    }
    column.sparkline = DataProfileSparkline(bins);
  }

  void AnalyseText(ColumnProfile& column, const std::string& source) {
    Answer answer;
    if (!Query(answer, DataProfileSql::TextQuery(column.name, source))) return;
    const int64_t rows = answer.Rows();
    std::string a, b, c;
    if (rows > 0 && answer.Cell(0, 0, a) && answer.Cell(1, 0, b) && answer.Cell(2, 0, c)) {
      const double valid = static_cast<double>(LeadingInt(a));
      const int64_t conflicts = LeadingInt(b);
      const double total = static_cast<double>(LeadingInt(c));
      // Conflicts are reported only when at least half of the total is valid. With 90 valid, 10
      // conflicting and 100 in total the column shows 10 percent; with 40 valid of 100 it shows
      // none.
      if (total > 0 && valid > 0 && conflicts > 0 && valid * 100.0 / total >= 50.0) {
        column.typeConflictCount = conflicts;
        column.typeConflictPct = static_cast<double>(conflicts) * 100.0 / total;
      }
    }
    std::string items, value, count;
    for (int64_t row = 0; row < rows; ++row) {
      if (!answer.Cell(3, row, value) || !answer.Cell(4, row, count)) continue;
      std::u16string text = Utf8ToUtf16(value);
      // Up to 20 units are shown whole. Longer text is cut to 18 plus two dots, or to 17 plus two
      // dots when the cut would fall inside a surrogate pair.
      if (text.size() > 20) {
        size_t cut = 18;
        if (IsLowSurrogate(text[cut])) --cut;  // never split a character
        text.resize(cut);
        text.append(2, u'.');
      }
      const double share =
          result.totalRows ? static_cast<double>(LeadingInt(count)) * 100.0 / static_cast<double>(result.totalRows) : 0.0;
      if (!items.empty()) items += ", ";
      items += Utf16ToUtf8(text) + " (" + FormatDouble(share, 1) + "%)";
    }
    if (!items.empty()) column.topValues = items;
  }

  // Ends a run early, for a cancel (1) or an engine error (0). Columns gathered so far remain in
  // the result, but success is not set.
  int Stop(int canceled) {
    result.canceled = canceled;
    DuckDbCloseInstance(instance);
    return 0;
  }

  int Go(int64_t start) {
    struct stat st {};
    if (options.path.empty() || ::stat(options.path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
      result.errorMessage = "Target file not found: " + options.path;
      return 0;
    }
    if (!DuckDbAvailable()) {
      result.errorMessage = "DuckDB analytics engine is not available";
      return 0;
    }
    Report(5, "Connecting to DuckDB engine...");
    const int64_t memoryMb = options.maxMemoryMb > 0 ? options.maxMemoryMb : kDefaultMemoryMb;
    std::u16string openError;
    if (!DuckDbOpenInstance(instance, &openError, memoryMb)) {
      // Only this exact message is passed on; any other open error is reported as a failed
      // initialization.
      result.errorMessage = openError == u"Failed to connect to DuckDB instance"
                                ? "Failed to connect to DuckDB instance"
                                : "Failed to initialize in-memory DuckDB instance";
      return 0;
    }
    const std::string direct = DataProfileSql::Source(options);
    if (Canceled(cancel)) return Stop(1);

    Report(20, "Executing SUMMARIZE statistical scan...");
    const std::string source = LoadedOrDirectSource(direct, memoryMb);
    if (Canceled(cancel)) return Stop(1);
    {
      // The inner block destroys the summary before the column queries start.
      Answer summary;
      if (!Query(summary, "SUMMARIZE SELECT * FROM " + source + ";")) {
        if (Canceled(cancel)) return Stop(1);  // the statement was interrupted
        const std::string error = summary.Error();
        result.errorMessage = error.empty() ? "DuckDB SUMMARIZE execution failed" : error;
        return Stop(0);
      }
      result.columnCount = summary.Rows();
      for (int64_t row = 0; row < result.columnCount; ++row) AddSummaryRow(summary, row);
    }

    Report(50, "Computing quantiles & distribution histograms...");
    const int64_t count = static_cast<int64_t>(result.columns.size());
    for (int64_t k = 1; k <= count; ++k) {
      if (Canceled(cancel)) return Stop(1);
      // The reference stays valid because no columns are added after the summary loop.
      ColumnProfile& column = result.columns[static_cast<size_t>(k - 1)];
      // Progress moves from 50 to 95: four columns report 61, 72, 83 and 95. An empty list skips
      // the loop, so there is no division by zero.
      Report(static_cast<int>(50 + k * 45 / count),
             "Analyzing column " + FormatInt(k) + "/" + FormatInt(count) + " (" + column.name + ")...");
      if (DataProfileSql::IsNumericType(column.type))
        AnalyseNumeric(column, source);
      else
        AnalyseText(column, source);
    }
    if (Canceled(cancel)) return Stop(1);  // the last query may have been interrupted

    DuckDbCloseInstance(instance);
    result.elapsedMs = NowMs() - start;
    result.success = 1;
    return 1;
  }
};

}  // namespace

int DataProfile_Run(const DataProfileOptions* options, DataProfileResult* result, DataProfileProgressFn progress,
                    const std::atomic<int64_t>* cancel, void* data, DuckDbConnectionPlace* connectionPlace) {
  // With either pointer missing nothing is touched, so a given result keeps its old content;
  // otherwise it is reset before the run.
  if (!options || !result) return 0;
  const int64_t start = NowMs();
  *result = DataProfileResult{};
  result->filePath = options->path;
  Run run{*options, *result, progress, cancel, data, connectionPlace, {}};
  return run.Go(start);
}
