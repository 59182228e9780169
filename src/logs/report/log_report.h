// Log analysis: one pass over a log file that counts its severities, finds its time range, its
// largest silences (gaps), its busiest seconds (spikes) and its most frequent message shapes
// (templates), and renders the finished report as plain text, JSON, Markdown and HTML (the
// writers are in log_report_writers.h). The dialog, the log-report command and the scripts'
// log.generateReport all run it.
//
// Reading. The file is read up to the size it has when it is opened, so a log that grows meanwhile
// gives consistent counts; a log that is cut short during the run ends it with an error. Each
// thread reads through a small window of its own, so memory stays bounded however big the log.
// Only LF ends a line and a CR before it is dropped; a last line without LF counts when it holds
// a byte. A line is one line whatever its length: past 4 MiB it is classified, timestamped and
// templated on its first 4 MiB.
//
// Speed. The file is cut into chunks at line starts and the chunks are scanned by several
// threads; their results are merged in file order so that the report is exactly the one a single
// ordered pass gives (the lists trimmed to their limits, the template table closed at its 5000th
// template, the first timestamped line deciding the format). ASCII lines are read byte by byte;
// a line whose other characters could matter is decoded. LogReportTuning forces the chunk size,
// the number of threads and the reading window (tests, benchmarks).
//
// Times are milliseconds since 1970-01-01 00:00:00 without time-zone conversion, printed as
// "YYYY-MM-DD hh:mm:ss.mmm". Line numbers count from 1. Lines without a level count as UNKNOWN.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct EditorSession;

struct LogReportRequest {
  std::string inPath;        // UTF-8 path of the log
  int64_t timeCol = 0;       // 1-based comma-separated field holding the timestamp; <= 0: the whole line
  int64_t topGaps = 0;       // < 1: 10
  int64_t topSpikes = 0;     // < 1: 10
  int64_t topTemplates = 0;  // < 1: 10
  int64_t minGapMs = 0;      // < 1: 1000
  std::string format;        // the rendering the caller wants; all four are made regardless
};

struct LogReportGapItem {
  int64_t StartLine = 0;  // the line before the one that ends the gap
  int64_t EndLine = 0;    // the line whose timestamp ends the gap
  int64_t DeltaMs = 0;
  std::u16string StartTimeStr;
  std::u16string EndTimeStr;
};

struct LogReportSpikeItem {
  int64_t StartLine = 0;  // first and last line of that second
  int64_t EndLine = 0;
  int64_t EpochSec = 0;
  int64_t MsgCount = 0;    // timestamped lines in that second (at least 2)
  int64_t ErrorCount = 0;  // FATAL and ERROR lines among them
  double RatePerSec = 0;   // MsgCount
  std::u16string WindowStartStr;  // "YYYY-MM-DD hh:mm:ss.000"
  std::u16string WindowEndStr;    // "YYYY-MM-DD hh:mm:ss.999"
  std::u16string DominantLevel;   // "FATAL", "ERROR", "WARN" or "INFO"
  std::u16string SampleMessage;   // the first 120 characters of a representative line
};

struct LogReportTemplateItem {
  int64_t Count = 0;
  std::u16string TemplateText;
};

// Level counts, in this order.
enum LogReportLevel { kReportFatal = 0, kReportError, kReportWarn, kReportInfo, kReportDebug, kReportTrace,
                      kReportUnknown, kReportLevels };
inline constexpr const char* kReportLevelNames[kReportLevels] = {"FATAL", "ERROR", "WARN", "INFO",
                                                                 "DEBUG", "TRACE", "UNKNOWN"};

struct LogReportResult {
  std::u16string format;      // detected log format; "Plain Text / Generic" without timestamps
  int64_t totalLines = 0;
  int64_t totalBytes = 0;     // every line's byte length plus 2
  double fileSizeMb = 0;      // totalBytes / 1048576
  int64_t levelCounts[kReportLevels] = {};
  int64_t startMs = 0;        // first timestamp in file order; 0 when none
  int64_t endMs = 0;          // last timestamp in file order; 0 when none
  int64_t durationMs = 0;
  std::u16string start;
  std::u16string end;
  std::vector<LogReportGapItem> gaps;           // largest first
  std::vector<LogReportSpikeItem> spikes;       // busiest first
  std::vector<LogReportTemplateItem> templates; // most frequent first
  std::u16string text;
  std::u16string json;
  std::u16string markdown;
  std::u16string html;
  int64_t elapsedMs = 0;
  int64_t success = 0;
  int64_t canceled = 0;
  int64_t exitCode = 0;       // 0 success, 1 missing or unreadable file, 130 canceled
  std::u16string errorMessage;
};

// (percentage 0..100, lines so far, totalBytes so far, user value) -> ignored.
using LogReportProgressFn = int (*)(int64_t percent, int64_t lines, int64_t bytes, void* user);

// Chunking of a run. chunkBytes 0 and threads 0 mean: the program's choice (a thread for each core
// the process may run on, up to eight; chunks of a few MiB; one thread for a small file); threads
// 1 is one ordered pass on the calling thread.
struct LogReportTuning {
  int64_t chunkBytes = 0;
  int64_t threads = 0;
  int64_t windowBytes = 0;  // what a chunk is read through at a time; 0: 256 KiB
};
inline LogReportTuning G_LogReportTuning;

// Runs the analysis; 1 when it ran to the end. A null request or result answers 0 and touches
// nothing. The cancel flag (another thread sets it non-zero) is looked at every 4096 lines; the
// progress callback runs on the calling thread.
int RunLogReport(const LogReportRequest* request, LogReportProgressFn progress, const std::atomic<int>* cancel,
                 LogReportResult* result, void* user);

// The template of one line: the message without its timestamp prefix and level word, every run
// of digits written "<N>", cut to 100 characters plus "...".
std::u16string LogReport_MessageBody(std::u16string_view line);

// The timestamp text of a millisecond value: "YYYY-MM-DD hh:mm:ss.mmm".
std::u16string LogReportTimeText(int64_t ms);

// The scripts' log.generateReport: options as UTF-8 JSON (or null), the session whose file is
// analysed when the options name none (or null); answers the report as compact UTF-8 JSON.
std::string AnalyzeLogFromOptions(EditorSession* session, const char* optionsJson);
