// What the report-writing benchmarks (P1, core) share: the benchmark folder, the time stamps of
// their report names, the JSON report beside the CSV one, and the free-space check before they
// write their datasets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// "<private temp>/QuorvexBench" (0700), created when missing; empty when it cannot be had.
std::string BenchmarkFolder();

// Local time as "YYYYMMDD_HHMMSS" (report names) and "YYYY-MM-DDTHH:MM:SS" (generated_at).
std::string BenchFileStamp();
std::string BenchIsoTime();

// The CSV report's path with its last four characters replaced by ".json" when they are ".csv"
// (any case), else with ".json" appended.
std::string JsonReportPathFor(const std::string& csvPath);

// The text as a JSON string literal with its quotes (RFC 8259: quote, backslash and every control
// character escaped; everything else as it stands).
std::string JsonQuoted(std::string_view text);

// One JSON object, a member a line ("  \"key\": value", commas between), lines ending in CR LF.
// Values are given as they are written: JsonQuoted text or a bare number. `indent` spaces go
// before each member, indent - 2 before the closing brace; the opening brace is not indented.
struct JsonMember {
  std::string key, value;
};
std::string JsonObjectLines(const std::vector<JsonMember>& members, int indent = 2);

// Writes a JSON report to path, first creating its folder when that is missing but its parent
// exists (one level). 1 when written.
int WriteJsonReportFile(const std::string& path, const std::string& text);

// The six-line JSON report ({ generated_at, smoke_mode, smoke_gate_passed, samples: [...] }),
// each line ending in CR LF. 1 when written.
int WriteBenchJsonReport(const std::string& path, bool smoke, bool gatePassed, const std::string& samples);

// A report written line by line (each line ends in CR LF), so that what was written before a
// failure stays in the file.
class BenchReportFile {
 public:
  BenchReportFile() = default;
  BenchReportFile(const BenchReportFile&) = delete;
  BenchReportFile& operator=(const BenchReportFile&) = delete;
  ~BenchReportFile() { Close(); }
  bool Create(const std::string& path);  // replaces any file there
  void Line(const std::string& text);
  void Close();

 private:
  int fd_ = -1;
};

// The report of a run that ended early: "mode=<mode>", "status=FAIL", "error=<error>" and the
// further lines, CR LF between them and none after the last.
std::string BenchEarlyFailure(const std::string& mode, const std::string& error,
                              const std::vector<std::string>& more = {});

// The report of a completed P1 or core run, each line ending in CR LF: mode, csv_path, json_path,
// json_write, smoke_gate_passed (smoke runs), the outside tools' lines, status, and "details:"
// with the detail lines when there are any.
struct BenchRunOutcome {
  std::string mode, csvPath, jsonPath;
  bool jsonWritten = false;
  bool smoke = false;
  bool gateFailed = false;
  bool measurementFailed = false;  // a probe answered -1 (its file could not be opened)
  std::string references;  // lines of AppendReferenceLines
  std::string details;     // lines ending in CR LF
  // Notes a probe's answer: a negative one fails the run with "Measurement failed: <scenario>.".
  void CheckMeasured(const std::string& scenario, int64_t value);
  bool Passed() const { return jsonWritten && !gateFailed && !measurementFailed; }
  std::string ReportText() const;
};

// The start of a P1 or core run: the benchmark folder (into `folder`), the mode, and the CSV
// report's path (the output path, else <folder>/<prefix>_<stamp>.csv) with the JSON one beside
// it. False, with the early-failure report in *failure, when the folder cannot be had.
bool BeginBenchRun(const std::string& mode, bool smoke, const std::string& outputPath, const std::string& prefix,
                   BenchRunOutcome& run, std::string& folder, std::string* failure);

// The datasets a run writes into the benchmark folder, removed when the run ends (whatever way it
// ends) unless the user asked to keep them (--bench-keep-data): a run leaves its reports, not
// hundreds of megabytes of generated input in the temporary folder.
class GeneratedDatasets {
 public:
  explicit GeneratedDatasets(bool keep) : keep_(keep) {}
  GeneratedDatasets(const GeneratedDatasets&) = delete;
  GeneratedDatasets& operator=(const GeneratedDatasets&) = delete;
  ~GeneratedDatasets();
  // A file this run is about to write.
  void Add(const std::string& path) { paths_.push_back(path); }

 private:
  bool keep_;
  std::vector<std::string> paths_;
};

// The free-space query the benchmarks use (tests replace it).
bool BenchFreeBytes(const std::string& path, int64_t& freeBytes);
inline bool (*G_BenchFreeBytes)(const std::string& path, int64_t& freeBytes) = BenchFreeBytes;

inline constexpr int64_t kBenchFreeSpaceMargin = int64_t(64) << 20;

// Whether `bytes` plus a 64 MiB margin fit in the folder's volume; a failed query lets the run
// go on (the writes then tell).
bool EnoughFreeSpaceFor(const std::string& folder, int64_t bytes);
