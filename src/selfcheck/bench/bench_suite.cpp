// The benchmark suite mode; see bench_suite.h.
#include "selfcheck/bench/bench_suite.h"

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "cli/console/cli_log.h"
#include "core/buffer/buffer_find.h"
#include "core/buffer/buffer_io.h"
#include "core/buffer/lines/line_batch_reader.h"
#include "core/buffer/mapped/mapped_text.h"
#include "core/buffer/piece_table.h"
#include "core/document/io/document_open.h"
#include "core/text/text_utf.h"
#include "sql/engine/duckdb_memory.h"
#include "platform/os/folders.h"
#include "platform/os/process/process_memory.h"
#include "selfcheck/bench/bench_files.h"
#include "selfcheck/common/block_file_writer.h"
#include "selfcheck/bench/reference_tools.h"
#include "selfcheck/bench/scratch_document.h"
#include "selfcheck/bench/timing_probes.h"
#include "selfcheck/frame/mode_table.h"
#include "selfcheck/logs/log_bench_dataset.h"
#include "tabular/fields/csv_table_info.h"
#include "tabular/grid/csv_delimiter_score.h"
#include "tabular/join/csv_hash_join.h"
#include "tabular/join/csv_join_lines.h"
#include "tabular/join/csv_table_peek.h"
#include "tabular/sort/csv_sort_run.h"
#include "tabular/sort/csv_sort_source.h"

namespace {

constexpr int64_t kMiB = 1048576;
// Bounds the search, so a pattern found on nearly every line of a large log does not decide how
// long the suite runs.
constexpr int64_t kMaxMatches = 10000;
// Used both as the number of rows loaded from each file and as the cap on joined rows.
constexpr int64_t kSuiteJoinRows = 10000;
constexpr int64_t kFallbackLogMb = 8;  // 103,468 lines, 2,586 of them ERROR lines with "token=NEEDLE"

// Writes a file made of `lines` lines only when none is there (created O_EXCL, so a planted link
// or a file someone else made is never written through). 1 when the file is there afterwards.
template <class LineOf>
int WriteOnce(const std::string& path, const std::string& header, int64_t lines, LineOf lineOf) {
  // Any existing file is accepted, even an empty one, and its content is not checked. That keeps
  // repeated runs from writing the same data again.
  if (Document_Core::FileSizeOrMissing(path) >= 0) return 1;
  BlockFileWriter file(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  // Also reached when the file appeared between the size check and this open, because O_EXCL
  // refuses an existing name.
  if (!file.IsOpen()) return 0;
  file.Add(header);
  // Counting starts at 1, so the row numbers handed to `lineOf` serve as ids. The loop stops at
  // the first failed write, and Close gives the final result.
  for (int64_t i = 1; i <= lines && file.Ok(); ++i) {
    file.Add(lineOf(i));
    file.Add("\r\n");
  }
  return file.Close() ? 1 : 0;
}

std::string CorpusFolder() {
  const char* root = std::getenv("QUORVEX_DEVROOT");
  // An unset and an empty variable are treated alike: both lead to "./bench/corpus/".
  return std::string(root && root[0] ? root : ".") + "/bench/corpus/";
}

// Never less than 1, so a step that ends within one tick of the millisecond clock does not read as
// free.
int64_t Ms(int64_t from) { return std::max<int64_t>(1, G_ProbeClockMs() - from); }

// Opens the file once and drops it again, so that the timed steps find its pages in the system's
// cache as far as memory allows. The result is ignored, as the measured steps meet the same
// failure themselves.
void WarmUp(const std::string& path) {
  if (path.empty() || Document_Core::FileSizeOrMissing(path) <= 0) return;
  ScratchDocument doc;
  Document_Core::InitFromMappedFile(*doc.pt, path);
}


// The first column of a CSV file as a quoted SQL name ("" when the file has no header).
std::u16string FirstColumnSql(const std::string& path) {
  CsvTableInfo info;
  // One statement covers two cases, a file that cannot be read and one without columns.
  if (!CsvPeekFile(path, &info, 1) || info.columns.empty()) return u"";
  std::u16string out = u"\"";
  // The outer quotes are added here, and a quote inside the name is doubled as SQL asks: a"b
  // becomes "a""b".
  for (char16_t c : info.columns[0]) {
    out += c;
    if (c == u'"') out += u'"';
  }
  return out + u"\"";
}

// Doubles single quotes only, so it's.csv becomes it''s.csv. The surrounding quotes are left to
// the caller, unlike in FirstColumnSql.
std::u16string SqlPath(const std::string& path) {
  std::u16string out;
  for (char16_t c : Utf8ToUtf16(path)) {
    out += c;
    if (c == u'\'') out += u'\'';
  }
  return out;
}

// The grid's sort of the whole file by a column, header kept, as sorting the tab does: its keys
// from the mapped bytes, on several cores. The open is not timed. -1 when it cannot sort.
double TimeGridSort(const std::string& path, int64_t column) {
  ScratchDocument doc;
  // The sort works on raw mapped bytes, so a document that opened without a mapping is turned down
  // as well.
  if (!Document_Core::InitFromMappedFile(*doc.pt, path) || !doc.pt->mapped) return -1;
  CsvSortSource source;
  source.mapping = ShareMappedFile(doc.pt->map);
  if (!source.mapping) return -1;
  // The text start is added to the address and taken off the size, so the range still ends where
  // the mapping ends. These bytes belong to the mapping, which has to stay alive until the sort is
  // done.
  source.bytes = source.mapping->viewAddress + doc.pt->textStart;
  source.byteCount = source.mapping->size - doc.pt->textStart;
  source.loneCrBreaks = true;
  source.rowCount = source.lineCount = Document_Core::GetLineCount(*doc.pt);
  CsvDelimiterScore score;
  // The delimiter is judged from up to 400 lines, fewer in a shorter file, and not assumed to be a
  // comma.
  for (int64_t line = 0; line < std::min<int64_t>(400, source.lineCount); ++line)
    AddCsvDelimiterSample(score, Document_Core::GetLineText(*doc.pt, line));
  source.delimiter = std::u16string(1, kCsvDelimiterCandidates[CsvDelimiterWinner(score)]);
  CsvSortRequest request;
  // Columns count from 0 here; the suite passes 1 for the second column.
  request.column = column;
  // Sorting begins at row 1, which leaves row 0, the header, in its place.
  request.firstRow = 1;
  CsvSortOutcome outcome;
  // Only RunCsvSort is timed; the delimiter sampling above is left out like the open.
  const int64_t start = G_ProbeClockMs();
  if (!RunCsvSort(source, request, CsvSortControl{}, outcome)) return -1;
  return double(std::max<int64_t>(1, G_ProbeClockMs() - start));
}

// Every line's text in order, as a scan of the whole document reads it (runs of lines, each line
// looked at): the best of three passes. *ok false when a pass lost lines or bytes (the file was
// cut short under us): no figure then.
double TimeFullScan(const Document_Core::PieceTable& pt, bool* ok) {
  // What a complete pass is checked against: the exact line count, and the length as an upper
  // bound for the text read.
  const int64_t lines = Document_Core::GetLineCount(pt), length = Document_Core::GetLength(pt);
  int64_t best = -1;
  *ok = true;
  for (int pass = 0; pass < 3 && *ok; ++pass) {
    const int64_t start = G_ProbeClockMs();
    // A new reader for each pass, so every pass starts at the first line again.
    Document_Core::LineBatchReader reader(pt);
    Document_Core::LineBatch batch;
    int64_t linesRead = 0, units = 0;
    while (reader.Next(batch)) {
      linesRead += batch.count;
      // Taking the size of every line makes the pass fetch each one, and the sum is needed for the
      // check below.
      for (int64_t k = 0; k < batch.count; ++k) units += int64_t(batch.Line(k).size());
      *ok = *ok && batch.ok;
    }
    const int64_t ms = Ms(start);
    *ok = *ok && linesRead == lines && units <= length;
    best = best < 0 ? ms : std::min(best, ms);
  }
  // The figure may come from a pass that failed its check, so the caller has to look at *ok first.
  return double(best);
}

// The inner hash join of the first 10,000 data rows of both files on their first columns (the
// join core's row cap 10,000). The time, and in *error why there is none ("failed",
// "row_cap_exceeded").
double TimeHeadJoin(const std::string& left, const std::string& right, std::string* error) {
  // Unlike the sort, this time includes reading: looking at both headers and loading the rows are
  // part of the work.
  const int64_t start = G_ProbeClockMs();
  CsvTableInfo leftInfo, rightInfo;
  if (!CsvPeekFile(left, &leftInfo, 5) || !CsvPeekFile(right, &rightInfo, 5)) {
    *error = "failed";
    return -1;
  }
  // The estimates are cut to the rows that will be loaded, so the join is not told of millions of
  // rows when it gets 10,000. A file of 500 estimated rows keeps 500.
  leftInfo.estimatedRowCount = std::min<int64_t>(leftInfo.estimatedRowCount, kSuiteJoinRows);
  rightInfo.estimatedRowCount = std::min<int64_t>(rightInfo.estimatedRowCount, kSuiteJoinRows);
  CsvJoinLines leftLines, rightLines;
  // A negative answer means the rows could not be loaded. When the left file fails, the right one
  // is not tried.
  if (CsvJoin_LoadRows(left, leftLines, kSuiteJoinRows) < 0 || CsvJoin_LoadRows(right, rightLines, kSuiteJoinRows) < 0) {
    *error = "failed";
    return -1;
  }
  CsvJoinResult result;
  // The zeros after the table infos are the key columns, the first of each file, and the last
  // argument is the cap on result rows.
  CsvBuildHashJoinFromLines(&leftInfo, 0, leftLines, &rightInfo, 0, rightLines, 1, &result, 0, nullptr, kSuiteJoinRows);
  // Read before the result is checked, so the error handling is not part of the time.
  const double ms = double(std::max<int64_t>(1, G_ProbeClockMs() - start));
  if (!result.ok) {
    *error = result.errorCode == 1 ? "row_cap_exceeded" : "failed";
    // Each return of -1 has set *error before it, so the caller can use the text as the sign of
    // failure.
    return -1;
  }
  return ms;
}

}  // namespace

// Writes 50,000 rows with the ids 1 to 50,000. Row 7 starts with "7," and ends with
// "payload_NEEDLE_7".
int WriteSuiteFallbackCsv(const std::string& path) {
  return WriteOnce(path, "id,timestamp,customer_id,score,region,status,amount,payload\r\n", 50000, [](int64_t i) {
    const std::string n = std::to_string(i);
    return n + ",2026-08-13T00:00:00.000Z,CUST-0001,88.5,us-east-1,COMPLETED,150.00,payload_NEEDLE_" + n;
  });
}

int WriteSuiteFallbackJoinCsv(const std::string& path) {
  return WriteOnce(path, "id,details,category\r\n", 50000,
                   [](int64_t i) { return std::to_string(i) + ",details_info,cat_a"; });
}

int WriteSuiteFallbackLog(const std::string& path) {
  if (IsLogBenchDataset(path, kFallbackLogMb)) return 1;
  return GenerateLogBenchDataset(path, kFallbackLogMb);
}

int RunBenchSuite(const BenchSuiteInputs& in, std::string* out) {
  std::string profile;
  // Drops spaces and lowers ASCII capitals by adding 32, so " Full " becomes "full". Any other
  // name takes the smaller defaults, and the report shows it in this cleaned form.
  for (char c : in.profile)
    if (c != ' ') profile += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  const bool full = profile == "full";
  const std::string corpus = CorpusFolder();
  std::string mainFile = in.mainFile.empty() ? corpus + (full ? "csv_1gb.csv" : "csv_100mb.csv") : in.mainFile;
  std::string secondFile =
      in.secondFile.empty() ? corpus + (full ? "csv_1gb_join.csv" : "csv_100mb_join.csv") : in.secondFile;
  std::string logFile = in.logFile.empty() ? corpus + (full ? "log_2gb.log" : "log_100mb.log") : in.logFile;
  const std::string jsonPath = in.jsonPath.empty() ? "build/ci/bench_suite.json" : in.jsonPath;

  // Missing files: an error under "full", else the generated stand-ins.
  bool fallback = false;
  const std::string temp = Platform_Folders::EnsurePrivateTempDir();
  struct Input {
    std::string* path;
    const char* name;
    int (*write)(const std::string&);
  } inputs[] = {{&mainFile, "/qv_bench_temp.csv", WriteSuiteFallbackCsv},
                {&secondFile, "/qv_bench_temp_join.csv", WriteSuiteFallbackJoinCsv},
                {&logFile, "/qv_bench_temp.log", WriteSuiteFallbackLog}};
  // The paths are changed through pointers, so after this loop the three variables name the files
  // that are really used. A missing file the user named is handled like a missing default.
  for (const Input& input : inputs) {
    // An empty file has size 0 and counts as present.
    if (Document_Core::FileSizeOrMissing(*input.path) >= 0) continue;
    if (full) {
      if (out) *out = "mode=bench-suite\r\nstatus=FAIL\r\nerror=corpus_missing\r\nfile=" + CliReportValue(*input.path);
      return 0;
    }
    fallback = true;
    *input.path = temp + input.name;
    // The result is not looked at here. If the file could not be written, the open, the search or
    // the join below reports it.
    if (!temp.empty()) input.write(*input.path);
  }

  // Without a pattern the search looks for what its log holds: "NEEDLE" in the generated log,
  // the level word "ERROR" in any other.
  const std::string pattern = !in.pattern.empty()                          ? in.pattern
                              : IsLogBenchDataset(logFile, kFallbackLogMb) ? "NEEDLE"
                                                                           : "ERROR";

  // All three files are opened before the first timer starts, so the order of the steps matters
  // less for their times.
  WarmUp(mainFile);
  WarmUp(secondFile);
  WarmUp(logFile);

  // Open, read every line, the peak resident set.
  const int64_t rssBefore = Platform_Process::GetProcessMemoryUsage();
  // On the heap, so it can be released after the second memory reading and before the log is
  // opened.
  auto doc = std::make_unique<ScratchDocument>();
  int64_t t = G_ProbeClockMs();
  // The only measurement that ends the run at once, since the scan needs the open document.
  if (!Document_Core::InitFromMappedFile(*doc->pt, mainFile)) {
    if (out) *out = "mode=bench-suite\r\nstatus=FAIL\r\nerror=failed_to_open_file\r\nfile=" + CliReportValue(mainFile);
    return 0;
  }
  const int64_t openMs = Ms(t);
  bool scanOk = true;
  const double scanMs = TimeFullScan(*doc->pt, &scanOk);
  // Read while the document is still open, so its mapped pages count.
  const int64_t rssAfter = Platform_Process::GetProcessMemoryUsage();
  doc.reset();
  // The larger of two samples, one before the open and one after the scan, not a peak recorded by
  // the system.
  const double peakMb = double(std::max(rssBefore, rssAfter)) / double(kMiB);

  // A plain search of the log (not case-sensitive), at most 10,000 matches, timed in microseconds:
  // a search that ends within a millisecond still shows what it took.
  double searchMs = 0;
  int64_t matches = 0;
  {
    ScratchDocument log;
    // When the log cannot be opened, the match count stays 0 and the report gives "no_matches".
    if (Document_Core::InitFromMappedFile(*log.pt, logFile)) {
      const std::u16string needle = Utf8ToUtf16(pattern);
      const int64_t length = Document_Core::GetLength(*log.pt);
      const auto searchStart = std::chrono::steady_clock::now();
      int64_t from = 0, at = 0, len = 0;
      // Ends at the cap, at the end of the text or at the first search without a hit, whichever
      // comes first.
      while (matches < kMaxMatches && from <= length &&
             Document_Core::FindNextEx(log.pt.get(), needle, 0, from, 1, 0, &at, &len)) {
        ++matches;
        // Goes on behind the match: a hit at 40 with length 6 continues at 46. The step is at
        // least 1, as an empty match would otherwise be found at the same place again.
        from = at + std::max<int64_t>(1, len);
      }
      const double us = double(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now() - searchStart)
                                   .count());
      // The floor is the smallest value that two decimals can show, so a very fast search does not
      // read as 0.00.
      searchMs = std::max(0.01, us / 1000.0);
    }
  }

  // Sorting by the second column.
  const double sortMs = TimeGridSort(mainFile, 1);
  // Empty means the join gave a time; any other text is reported as csv_join_error and fails the
  // run.
  std::string joinError;
  const double joinMs = TimeHeadJoin(mainFile, secondFile, &joinError);

  bool passed = true;
  std::string r = "mode=bench-suite\r\n";
  // Kept apart from the report's head because the status line comes before the figures but is
  // known only after them.
  std::string figures;
  const auto line = [&figures](const std::string& key, const std::string& value) { figures += key + "=" + value + "\r\n"; };
  line("profile", profile);
  line("file", CliReportValue(mainFile));
  line("log_file", CliReportValue(logFile));
  if (fallback) line("fallback", "1");
  line("open_time_ms", TwoDecimals(double(openMs)));
  line("full_scan_ms", scanOk ? TwoDecimals(scanMs) : "-1.00");
  if (!scanOk) {
    line("full_scan_error", "failed");
    passed = false;
  }
  line("peak_rss_mb", TwoDecimals(peakMb));
  line("regex_filter_pattern", CliReportValue(pattern));
  line("regex_filter_ms", TwoDecimals(searchMs));
  line("regex_filter_matches", std::to_string(matches));
  if (matches == 0) {  // a search that found nothing timed no work worth a figure
    line("regex_filter_error", "no_matches");
    passed = false;
  }
  line("csv_sort_ms", sortMs < 0 ? "-1.00" : TwoDecimals(sortMs));
  if (sortMs < 0) {
    line("csv_sort_error", "failed");
    passed = false;
  }
  line("csv_join_first_10k_ms", joinMs < 0 ? "-1.00" : TwoDecimals(joinMs));
  if (!joinError.empty()) {
    line("csv_join_error", joinError);
    passed = false;
  }
  // A failed scan passes -1 instead of the unusable time it may have left behind.
  AppendReferenceLines(figures, "full_scan", scanOk ? scanMs : -1, {{"wc", "wc", {"-l", mainFile}}});
  // The "--" ends the options, so a pattern that starts with a dash is still taken as text to look
  // for.
  AppendReferenceLines(figures, "regex_filter", searchMs, {{"grep", "grep", {"-c", "-F", "--", pattern, logFile}}});
  // Started through `env` to set LC_ALL=C, which makes `sort` compare bytes instead of following
  // the user's locale. The key -k2,2 is the second field alone, the column TimeGridSort calls 1.
  AppendReferenceLines(figures, "csv_sort", sortMs,
                       {{"sort", "env", {"LC_ALL=C", "sort", "-t,", "-k2,2", "-S", "1G", "--parallel=8", mainFile}}});
  // Both sides are cut to 10,000 rows before the join, as in TimeHeadJoin. Writing the result out
  // makes the engine produce every row. All three paths go through SqlPath because they stand
  // inside quoted SQL text.
  AppendEngineLines(figures, "csv_join_first_10k", joinMs,
                    u"COPY (SELECT * FROM (SELECT * FROM read_csv('" + SqlPath(mainFile) + u"') LIMIT 10000) l JOIN "
                    u"(SELECT * FROM read_csv('" + SqlPath(secondFile) + u"') LIMIT 10000) r ON l." + FirstColumnSql(mainFile) +
                        u" = r." + FirstColumnSql(secondFile) + u") TO '" + SqlPath(Utf16ToUtf8(EngineSinkPath())) + u"' (FORMAT csv)");
  // ORDER BY counts output columns from 1, so 2 is the column sorted above.
  AppendEngineLines(figures, "csv_sort", sortMs,
                    u"COPY (SELECT * FROM read_csv('" + SqlPath(mainFile) + u"') ORDER BY 2) TO '" + SqlPath(Utf16ToUtf8(EngineSinkPath())) + u"' (FORMAT csv)");
  r += passed ? "status=PASS\r\n" : "status=FAIL\r\n";
  r += figures;

  // The same figures as in the text report, with "-1.00" where a step failed. The JSON file leaves
  // out the error texts and the match count; there only the status tells that the search found
  // nothing.
  const std::vector<JsonMember> metrics = {{"open_time_ms", TwoDecimals(double(openMs))},
                                           {"full_scan_ms", scanOk ? TwoDecimals(scanMs) : "-1.00"},
                                           {"peak_rss_mb", TwoDecimals(peakMb)},
                                           {"regex_filter_ms", TwoDecimals(searchMs)},
                                           {"csv_sort_ms", sortMs < 0 ? "-1.00" : TwoDecimals(sortMs)},
                                           {"csv_join_first_10k_ms", joinMs < 0 ? "-1.00" : TwoDecimals(joinMs)}};
  const std::vector<JsonMember> members = {{"mode", JsonQuoted("bench-suite")},
                                           {"status", JsonQuoted(passed ? "PASS" : "FAIL")},
                                           {"profile", JsonQuoted(profile)},
                                           {"file", JsonQuoted(mainFile)},
                                           {"log_file", JsonQuoted(logFile)},
                                           {"timestamp", JsonQuoted(BenchIsoTime())},
                                           {"metrics", JsonObjectLines(metrics, 4)}};
  WriteJsonReportFile(jsonPath, JsonObjectLines(members) + "\r\n");  // a failed write keeps the verdict
  if (out) *out = r;
  return passed ? 1 : 0;
}

int64_t RunBenchSuiteMode(const ModeRunArgs& args, std::string* detail) {
  BenchSuiteInputs in;
  in.mainFile = args.benchFile;
  in.secondFile = args.secondFile;
  in.logFile = args.suiteLogFile;
  // The options may be absent. The pattern then stays empty, and RunBenchSuite chooses one to suit
  // the log.
  if (args.options) in.pattern = args.options->FilterPattern;
  in.jsonPath = args.benchOutPath;
  in.profile = args.profile;
  return RunBenchSuite(in, detail);
}
