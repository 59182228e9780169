// The memory benchmark mode; see bench_memory.h.
#include "selfcheck/bench/bench_memory.h"

#include <algorithm>
#include <memory>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "cli/console/cli_log.h"
#include "core/buffer/buffer_io.h"
#include "core/buffer/mapped/mapped_line_index.h"
#include "core/buffer/scan_parts.h"
#include "core/document/io/document_open.h"
#include "core/document/large/large_file_buffer.h"
#include "datagrids/json/ndjson_grid.h"
#include "datagrids/parquet/parquet_grid.h"
#include "platform/os/folders.h"
#include "platform/os/process/process_memory.h"
#include "platform/os/process/process_run.h"
#include "selfcheck/bench/reference_tools.h"
#include "selfcheck/bench/scratch_document.h"
#include "selfcheck/frame/mode_table.h"

namespace {

// Takes memory readings around one file's life: before it is opened, while it is open with its
// first rows rendered, and after everything was freed. RunBenchMemory picks a road by the file's
// extension, and each road fills the one Readings it is handed, calling Open while its objects are
// alive and Freed once they are gone. A road answers with empty text on success, else with an
// error code that becomes the failure report. The verdict rests on file size, anonymous growth,
// line count and limit; the resident set and the `wc` figure are only reported.
constexpr int64_t kMiB = 1048576;
constexpr int64_t kTargetFromBytes = 943718400;  // 900 MiB
constexpr int64_t kRenderedRows = 4096;
constexpr int64_t kIndexBytesPerLine = 8;

// Strips spaces only, so tabs and line breaks stay. For "  a b " the first kept index is 2 and the
// last is 4, so 4 - 2 + 1 = 3 characters are copied: "a b".
std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  // Text made only of spaces becomes empty, which RunBenchMemory reports like a missing file.
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Gives the first line only. A file that cannot be opened gives empty text, which
// WcPeakResidentBytes then turns into -1.
std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

// Both readings go through the replaceable pointers at every call. A negative value counts as "no
// reading" in the checks below.
int64_t Resident() { return G_BenchResidentBytes(); }
int64_t Anonymous() { return G_BenchAnonymousBytes(); }

// The failure report: its lines with CR LF between them and none after the last.
int Failure(const std::string& error, const std::string& path, std::string* out) {
  // The answer is 0, the failing result of RunBenchMemory, so a caller can return this call
  // directly.
  std::string text = "mode=bench-memory\r\nstatus=FAIL\r\nerror=" + error;
  if (!path.empty()) text += "\r\nfile_path=" + CliReportValue(path);
  if (out) *out = text;
  return 0;
}

// The order matters: Collect and the two "before" readings first, then one road's Open and Freed.
struct Readings {
  int64_t before = 0, afterOpen = 0, afterFree = 0;
  int64_t anonBefore = 0, anonAfterOpen = 0, anonAfterFree = 0;
  // Stays 0 on the Parquet road, where the allowance is then the limit alone.
  int64_t lines = 0;  // what the road indexed
  // What is held, not what the allocator keeps for later, on this thread or the scan helpers.
  static void Collect() { Platform_Process::ReturnFreedMemory(LargeFile_Buffer::ReturnHelpersFreedMemory); }
  // Must run while the opened objects still exist. A negative resident reading is kept as it is,
  // so that MeasurePlain can tell that the query failed.
  void Open() {
    Collect();
    afterOpen = Resident();
    anonAfterOpen = Anonymous();
  }
  void Freed() {
    Collect();
    // Raised to 0 here, unlike afterOpen, so a failed query after freeing reads as 0 in the
    // report.
    afterFree = std::max<int64_t>(0, Resident());
    anonAfterFree = Anonymous();
  }
};

// The JSON Lines road: the grid over a mapped line index. An empty text when it went through,
// else the error code.
std::string MeasureNdjson(const std::string& path, Readings& r) {
  // Lives on the heap so that it can be dropped before Freed takes its readings; a local object
  // would still be there.
  auto index = std::make_unique<MappedLineIndex>();
  LargeFile_Buffer::Init(*index);
  if (!LargeFile_Buffer::Open(*index, path)) return "ndjson_open_failed";
  NdjsonGrid* model = BuildNdjsonGridOverIndex(*index, 2000, 2);
  if (!model) {
    LargeFile_Buffer::Close(*index);
    return "ndjson_schema_failed";
  }
  // A file of 100 rows renders 100, one of 10,000 rows stops at 4,096.
  const int64_t rows = std::min(kRenderedRows, NdjsonGrid_RowCount(model));
  std::u16string text;
  // Each text replaces the one before, so the readings include at most one row's text and not the
  // sum of all.
  for (int64_t row = 0; row < rows; ++row) text = NdjsonGrid_GetRowText(model, row);
  r.lines = LargeFile_Buffer::GetLineCount(*index);
  r.Open();
  // The grid was built over the index, so it goes first, then the mapping, then the index object.
  NdjsonGrid_Free(model);
  LargeFile_Buffer::Close(*index);
  index.reset();
  r.Freed();
  return {};
}

// The Parquet road: the grid over the analytical engine.
std::string MeasureParquet(const std::string& path, Readings& r) {
  ParquetGrid* grid = nullptr;
  // Both the result and the pointer are checked, as the grid is used without further tests below.
  if (!ParquetGrid_Open(path, &grid) || !grid) return "parquet_open_failed";
  const int64_t rows = std::min(kRenderedRows, ParquetGrid_RowCount(grid));
  std::u16string text;
  for (int64_t row = 0; row < rows; ++row) text = ParquetGrid_GetRowText(grid, row);
  r.Open();
  ParquetGrid_Free(grid);
  r.Freed();
  return {};
}

std::string MeasurePlain(const std::string& path, Readings& r) {
  auto doc = std::make_unique<ScratchDocument>();
  if (!Document_Core::InitFromMappedFile(*doc->pt, path)) return "init_from_mapped_file_failed";
  r.lines = std::max<int64_t>(1, Document_Core::GetLineCount(*doc->pt));
  std::u16string text;
  for (int64_t line = 0; line < std::min(kRenderedRows, r.lines); ++line) text = Document_Core::GetLineText(*doc->pt, line);
  r.Open();
  // RunBenchMemory compares this code by its text and leaves the path out of that report. The
  // early return still frees the document through its unique_ptr.
  if (r.afterOpen < 0) return "rss_query_failed_after_open";
  doc.reset();
  r.Freed();
  return {};
}

// `wc -l`'s peak resident set, as GNU time reports it (a child's own figure would count this
// process's pages, which it shares until it starts wc); -1 without GNU time.
int64_t WcPeakResidentBytes(const std::string& path) {
  const std::string temp = Platform_Folders::EnsurePrivateTempDir();
  if (temp.empty()) return -1;
  const std::string report = temp + "/qv_bench_wc_peak";
  // With -o the figure goes to its own file and does not mix with the count `wc` prints.
  const Platform_Process::RunResult run =
      Platform_Process::RunAndWait("time", {"-f", "%M", "-o", report, "wc", "-l", path});
  const std::string text = run.started && run.exited && run.exitCode == 0 ? ReadSmallFile(report) : "";
  ::unlink(report.c_str());
  // strtoll leaves `end` at the start when it finds no number, which tells empty text from a real
  // 0. GNU time's %M is in kilobytes: "2048" becomes 2,097,152 bytes.
  char* end = nullptr;
  const long long kb = std::strtoll(text.c_str(), &end, 10);
  return end != text.c_str() && kb >= 0 ? int64_t(kb) * 1024 : -1;
}

std::string Mb(int64_t bytes) { return TwoDecimals(double(bytes) / double(kMiB)); }

}  // namespace

// Negative line counts count as 0 and limits below 1 as 1. With 10,000,000 lines and a limit of 50
// it is 80,000,000 + 52,428,800 = 132,428,800 bytes.
int64_t MemoryAllowanceBytes(int64_t lines, int64_t limitMb) {
  return std::max<int64_t>(0, lines) * kIndexBytesPerLine + std::max<int64_t>(1, limitMb) * kMiB;
}

bool MemoryGatePasses(int64_t fileSize, int64_t anonBefore, int64_t anonAfterOpen, int64_t lines, int64_t limitMb) {
  if (fileSize < kTargetFromBytes) return true;
  // A missing reading fails a large file instead of passing it by default. Growth equal to the
  // allowance passes, and so does a shrinking figure.
  return anonBefore >= 0 && anonAfterOpen >= 0 && anonAfterOpen - anonBefore <= MemoryAllowanceBytes(lines, limitMb);
}

int RunBenchMemory(const std::string& rawPath, int64_t limitMb, std::string* out) {
  const std::string path = Trim(rawPath);
  const int64_t size = path.empty() ? -1 : Document_Core::FileSizeOrMissing(path);
  if (size < 0) return Failure("file_missing_or_invalid", "", out);
  // Clamped here too, so the report prints the limit that was really applied.
  limitMb = std::max<int64_t>(1, limitMb);
  // The readings show what the open holds, not what the allocator keeps of the scan's freed
  // buffers until its decommit delay runs out (that made the verdict change from run to run).
  const Platform_Process::ImmediateDecommit measuring;
  Readings::Collect();  // start from what is really held
  Readings r;
  r.before = Resident();
  r.anonBefore = Anonymous();
  if (r.before < 0) return Failure("rss_query_failed_before_open", "", out);
  const std::string ext = Document_Core::LowerExtension(path);
  const bool plain = ext != "parquet" && ext != "jsonl" && ext != "ndjson";
  std::string error;
  if (ext == "parquet") error = MeasureParquet(path, r);
  else if (!plain) error = MeasureNdjson(path, r);
  else error = MeasurePlain(path, r);
  if (error == "rss_query_failed_after_open") return Failure(error, "", out);
  if (!error.empty()) return Failure(error, path, out);

  // Resident memory can shrink between the readings; the report then shows 0.
  const int64_t delta = std::max<int64_t>(0, r.afterOpen - r.before);
  const int64_t allowed = MemoryAllowanceBytes(r.lines, limitMb);
  const bool applied = size >= kTargetFromBytes;
  const int passed = MemoryGatePasses(size, r.anonBefore, r.anonAfterOpen, r.lines, limitMb) ? 1 : 0;

  std::string text;
  const auto line = [&text](const std::string& key, const std::string& value) { text += key + "=" + value + "\r\n"; };
  line("mode", "bench-memory");
  line("file_path", CliReportValue(path));
  line("file_size_bytes", std::to_string(size));
  line("rss_before_bytes", std::to_string(r.before));
  line("rss_after_open_bytes", std::to_string(r.afterOpen));
  line("rss_after_free_bytes", std::to_string(r.afterFree));
  line("rss_delta_bytes", std::to_string(delta));
  if (plain) {
    line("rss_before_mb", Mb(r.before));
    line("rss_after_open_mb", Mb(r.afterOpen));
    line("rss_delta_mb", Mb(delta));
  }
  line("rss_anon_before_bytes", std::to_string(r.anonBefore));
  line("rss_anon_after_open_bytes", std::to_string(r.anonAfterOpen));
  line("rss_anon_after_free_bytes", std::to_string(r.anonAfterFree));
  // The growth the verdict judges, beside the resident growth above.
  line("rss_anon_delta_bytes",
       std::to_string(r.anonBefore >= 0 && r.anonAfterOpen >= 0 ? std::max<int64_t>(0, r.anonAfterOpen - r.anonBefore) : -1));
  line("rss_anon_allowed_bytes", std::to_string(allowed));
  line("rss_limit_mb", std::to_string(limitMb));
  line("target_applied", applied ? "1" : "0");
  // `wc` runs after all readings are taken and cannot disturb them. Its -1 leaves the verdict
  // alone.
  line("ref_wc_max_rss_bytes", std::to_string(WcPeakResidentBytes(path)));
  text += passed ? "status=PASS\r\n" : "status=FAIL\r\n";
  if (out) *out = text;
  return passed;
}

int64_t RunBenchMemoryMode(const ModeRunArgs& args, std::string* detail) {
  return RunBenchMemory(args.benchFile, args.rssLimitMb, detail);
}
