// The run itself (DataProfileRunHere): the columns' description, then the passes over all columns
// (column_passes.h) or, for a file they do not take, the SUMMARIZE scan and one analysis query per
// column side by side.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "sql/engine/duckdb_api.h"
#include "sql/engine/duckdb_memory.h"
#include "sql/profile/column_analysis.h"
#include "sql/profile/column_passes.h"
#include "sql/profile/data_profile.h"
#include "sql/profile/data_profile_run.h"
#include "sql/profile/profile_answer.h"
#include "sql/profile/statement_pool.h"

namespace {

// Profiles one data file in a DuckDB instance opened for the call, filling the caller's result in
// place. Go checks the file, opens the instance and describes the columns, then tries the passes
// over all columns; if those do not take the file, it starts the scan and the column queries
// through the statement pool. Both roads work on copies of the described columns and move them
// into the result only at the end, so a canceled run keeps the plain listing. Once the instance is
// open, every way out goes through Stop or Finish, which close it.
constexpr int64_t kDefaultMemoryMb = 1024;

// Milliseconds on the steady clock: only the difference of two calls means anything, and a change
// of the system time does not disturb it.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A null flag means that the run cannot be canceled.
bool Canceled(const std::atomic<int64_t>* cancel) { return cancel && cancel->load() != 0; }

// Connections a run uses side by side for the scan and the column queries.
constexpr int kPoolWidth = 4;

struct Run {
  const DataProfileOptions& options;
  DataProfileResult& result;
  DataProfileProgressFn progress;
  const std::atomic<int64_t>* cancel;
  void* data;
  DuckDbConnectionPlace* place;
  DataProfileListedFn listed;
  DataProfileRoad road;
  DuckDbInstance instance;

  void Report(int percent, const std::string& text) const {
    if (progress) progress(percent, text, data);
  }
  // For statements on the instance's own connection; place is where a caller can interrupt them.
  // The pool's statements get a connection and a place of their own instead.
  bool Query(ProfileAnswer& answer, const std::string& sql) { return answer.Run(instance.connection, sql, place); }

  // One row of a SUMMARIZE answer, into column (the row count is taken once every scan ended).
  static void ReadSummaryRow(ProfileAnswer& summary, int64_t row, ColumnProfile& column) {
    std::string cell;
    if (summary.Cell(0, row, cell)) column.name = cell;
    if (summary.Cell(1, row, cell)) column.type = cell;
    // Answer columns 2 to 9, in the order SUMMARIZE gives them. The null entry stands for column
    // 4, the approximate distinct count, which is read as an integer below.
    std::string* texts[] = {&column.min, &column.max, nullptr, &column.mean, &column.std,
                            &column.q25, &column.median, &column.q75};
    for (int i = 0; i < 8; ++i)
      if (texts[i] && summary.Cell(2 + i, row, cell)) *texts[i] = cell;
    if (summary.Cell(4, row, cell)) column.distinctHll = LeadingInt(cell);
    if (summary.Cell(10, row, cell)) column.totalRows = LeadingInt(cell);
    // SUMMARIZE gives a percentage and no count of nulls, so the count is worked back from it and
    // is only as exact as that percentage: 200 rows at 12.5 give 25. The row count must have been
    // read by then.
    if (summary.Cell(11, row, cell)) {
      column.nullPct = LeadingDouble(cell);
      column.nullCount = std::llround(static_cast<double>(column.totalRows) * column.nullPct / 100.0);
    }
    CapDistinctEstimate(column);
  }

  // The columns' names and types, as the engine reads the source (the scan names the same).
  bool Describe(const std::string& source) {
    ProfileAnswer described;
    if (!Query(described, "DESCRIBE SELECT * FROM " + source + ";")) {
      const std::string error = described.Error();
      result.errorMessage = error.empty() ? "DuckDB SUMMARIZE execution failed" : error;
      return false;
    }
    std::string cell;
    for (int64_t row = 0; row < described.Rows(); ++row) {
      ColumnProfile column;
      if (described.Cell(0, row, cell)) column.name = cell;
      if (described.Cell(1, row, cell)) column.type = cell;
      // Appends, so it relies on the columns being empty, as the reset in DataProfileRunHere
      // leaves them.
      result.columns.push_back(std::move(column));
    }
    if (listed) listed(result.columns, data);
    return true;
  }

  // One statement of the pool: the scan of one column (column -1: of all at once) or the analysis
  // of one column.
  struct Task {
    bool scan;
    int64_t column;
  };

  // The statements in the order they start: the one scan, then the analyses. The grouping of text
  // columns and the quantiles of numbers cost the most, so they go first.
  static std::vector<Task> TaskOrder(const std::vector<ColumnProfile>& columns) {
    std::vector<Task> tasks;
    tasks.push_back({true, -1});
    const int64_t count = static_cast<int64_t>(columns.size());
    // Pass 0 takes the columns that are not numeric, pass 1 the numeric ones, which include dates
    // and timestamps. For VARCHAR, BIGINT, VARCHAR the order is the scan, then columns 0, 2 and 1.
    for (int pass = 0; pass < 2; ++pass)
      for (int64_t k = 0; k < count; ++k)
        if (DataProfileSql::IsNumericType(columns[static_cast<size_t>(k)].type) == (pass == 1))
          tasks.push_back({false, k});
    return tasks;
  }

  // The scans and every column query side by side.
  bool ScanAndAnalyse(const std::string& source, std::string& scanError) {
    // The tasks read this copy, which stays unchanged while they run; its names are also what the
    // scan's names are checked against at the end.
    const std::vector<ColumnProfile> described = result.columns;
    const int64_t count = static_cast<int64_t>(described.size());
    const std::vector<Task> tasks = TaskOrder(described);
    std::vector<ColumnProfile> summarized = described;
    // Each analysis writes only the slot of its own column, and the scan alone writes summarized
    // and scanned, so these need no lock.
    std::vector<ColumnAnalysis> analyses(static_cast<size_t>(count));
    std::vector<char> scanned(static_cast<size_t>(count), 0);
    std::mutex errorLock;
    auto task = [&](duckdb_connection connection, DuckDbConnectionPlace& taskPlace, int64_t index) {
      if (Canceled(cancel)) return;
      const Task& todo = tasks[static_cast<size_t>(index)];
      ProfileAnswer answer;
      if (todo.scan) {
        const std::string sql = todo.column < 0 ? DataProfileSql::SummaryQuery(source)
                                                : DataProfileSql::ColumnSummaryQuery(
                                                      described[static_cast<size_t>(todo.column)].name, source);
        if (!answer.Run(connection, sql, &taskPlace)) {
          // The first error is the one kept. An empty engine message is replaced, because an empty
          // scanError means that no scan failed.
          std::lock_guard<std::mutex> guard(errorLock);
          if (scanError.empty()) scanError = answer.Error();
          if (scanError.empty()) scanError = "DuckDB SUMMARIZE execution failed";
          return;
        }
        // The scan of all columns has column -1 and so starts at slot 0. The row count is capped
        // to keep an answer with more rows than described columns from writing past the vectors.
        const int64_t first = std::max<int64_t>(todo.column, 0);
        const int64_t rows = std::min<int64_t>(answer.Rows(), count - first);
        for (int64_t row = 0; row < rows; ++row) {
          ReadSummaryRow(answer, row, summarized[static_cast<size_t>(first + row)]);
          scanned[static_cast<size_t>(first + row)] = 1;
        }
        return;
      }
      const ColumnProfile& column = described[static_cast<size_t>(todo.column)];
      ColumnAnalysis& analysis = analyses[static_cast<size_t>(todo.column)];
      const bool numeric = DataProfileSql::IsNumericType(column.type);
      const std::string sql = numeric ? DataProfileSql::NumericQuery(column.name, source)
                                      : DataProfileSql::TextQuery(column.name, source);
      // A failed analysis leaves scanError alone, so it does not fail the run by itself; ran is
      // set only once the query has succeeded.
      if (!answer.Run(connection, sql, &taskPlace)) return;
      analysis.ran = true;
      if (numeric)
        AnalyseNumeric(answer, analysis);
      else
        AnalyseText(answer, analysis);
    };
    int64_t analysesStarted = 0;
    // Progress counts the analyses started, not those finished, and moves from 50 to 95: with 4
    // columns the first reports 50 + 45 / 4 = 61 and the last 95. The count cannot be zero here,
    // as an analysis exists only for a column.
    auto started = [&](int64_t index) {
      const Task& todo = tasks[static_cast<size_t>(index)];
      if (todo.scan) return;
      const int64_t k = ++analysesStarted;
      Report(static_cast<int>(50 + k * 45 / count), "Analyzing column " + FormatInt(k) + "/" + FormatInt(count) + " (" +
                                                         described[static_cast<size_t>(todo.column)].name + ")...");
    };
    const bool finished =
        RunStatementPool(instance, static_cast<int64_t>(tasks.size()), kPoolWidth, task, started, cancel);
    // Every described column needs its row from the scan; a partly filled set is not moved into
    // the result.
    if (!scanError.empty() || std::count(scanned.begin(), scanned.end(), 1) != count)
      return false;  // canceled or failed: the described columns stay listed
    result.columnCount = count;
    // A loop of its own, because ApplyAnalysis below needs the total for every column, the first
    // included. The first count that is not zero is taken.
    for (int64_t k = 0; k < count; ++k) {
      ColumnProfile& column = summarized[static_cast<size_t>(k)];
      if (result.totalRows == 0) result.totalRows = column.totalRows;
    }
    for (int64_t k = 0; k < count; ++k) {
      ColumnProfile& column = summarized[static_cast<size_t>(k)];
      // Analyses and scan rows are matched by position, so the names must agree; otherwise the
      // column keeps the scan's figures alone.
      if (column.name != described[static_cast<size_t>(k)].name) continue;  // never another column's figures
      ApplyAnalysis(analyses[static_cast<size_t>(k)], DataProfileSql::IsNumericType(column.type), result.totalRows,
                    column);
    }
    result.columns = std::move(summarized);
    return finished;
  }

  // Ends a run without success once the instance is open; it returns 0, which Go passes on.
  int Stop(int canceled) {
    result.canceled = canceled;
    DuckDbCloseInstance(instance);
    return 0;
  }

  // Returns 1 only by way of Finish; the other ways out return 0 and leave success as the reset
  // set it.
  int Go(int64_t start) {
    struct stat st {};
    // Checked before the engine is opened, so that a wrong path costs nothing and gets a plain
    // message. A directory is turned down as well.
    if (options.path.empty() || ::stat(options.path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
      result.errorMessage = "Target file not found: " + options.path;
      return 0;
    }
    if (!DuckDbAvailable()) {
      result.errorMessage = "DuckDB analytics engine is not available";
      return 0;
    }
    Report(5, "Connecting to DuckDB engine...");
    // Zero or a negative limit selects the default.
    const int64_t memoryMb = options.maxMemoryMb > 0 ? options.maxMemoryMb : kDefaultMemoryMb;
    std::u16string openError;
    if (!DuckDbOpenInstance(instance, &openError, memoryMb)) {
      result.errorMessage = openError == u"Failed to connect to DuckDB instance"
                                ? "Failed to connect to DuckDB instance"
                                : "Failed to initialize in-memory DuckDB instance";
      return 0;
    }
    // The file is read where it lies by every statement: no copy of it is held in memory.
    const std::string source = DataProfileSql::Source(options);
    if (Canceled(cancel)) return Stop(1);

    Report(20, "Executing SUMMARIZE statistical scan...");
    if (!Describe(source)) {
      // An interrupted statement fails like any other, so the flag decides whether this was a
      // cancel, and the message Describe stored is dropped.
      if (Canceled(cancel)) {  // the statement was interrupted
        result.errorMessage.clear();
        return Stop(1);
      }
      return Stop(0);
    }

    Report(50, "Computing quantiles & distribution histograms...");
    if (road == DataProfileRoad::Fastest && PassesKnowColumnTypes(result.columns)) {
      const int64_t count = static_cast<int64_t>(result.columns.size());
      auto columnReport = [this](int64_t k, int64_t of, const std::string& name) {
        Report(static_cast<int>(50 + k * 45 / of), "Analyzing column " + FormatInt(k) + "/" + FormatInt(of) + " (" + name + ")...");
      };
      const ColumnPassesRun passes{instance, options, source, cancel, columnReport};
      // A copy, so that whatever the passes wrote before giving up is dropped and the road below
      // starts from the described columns.
      std::vector<ColumnProfile> columns = result.columns;
      int64_t totalRows = 0;
      const PassesOutcome outcome = ProfileByPasses(passes, columns, totalRows);
      if (outcome == PassesOutcome::Canceled || Canceled(cancel)) return Stop(1);
      if (outcome == PassesOutcome::Done) {
        result.columns = std::move(columns);
        result.columnCount = count;
        result.totalRows = totalRows;
        return Finish(start);
      }
      // Not for the passes after all (an engine error in one): the statement-per-column road.
    }
    std::string scanError;
    const bool complete = ScanAndAnalyse(source, scanError);
    // Must come before the test of complete: a canceled scan is incomplete too, and would
    // otherwise be reported as an error with the listed columns cleared.
    if (Canceled(cancel)) return Stop(1);  // the last query may have been interrupted
    if (!complete) {
      result.columns.clear();
      result.errorMessage = scanError.empty() ? "DuckDB SUMMARIZE execution failed" : scanError;
      return Stop(0);
    }

    return Finish(start);
  }

  // The instance is closed before the clock is read, so the elapsed time includes closing it.
  int Finish(int64_t start) {
    DuckDbCloseInstance(instance);
    result.elapsedMs = NowMs() - start;
    result.success = 1;
    return 1;
  }
};

}  // namespace

int DataProfileRunHere(const DataProfileOptions& options, DataProfileResult& result, DataProfileProgressFn progress,
                       const std::atomic<int64_t>* cancel, void* data, DuckDbConnectionPlace* connectionPlace,
                       DataProfileListedFn listed, DataProfileRoad road) {
  const int64_t start = NowMs();
  result = DataProfileResult{};
  result.filePath = options.path;
  // Positional, so the values must follow the order of the members in Run; the last braces give an
  // empty instance for Go to open.
  Run run{options, result, progress, cancel, data, connectionPlace, listed, road, {}};
  return run.Go(start);
}
