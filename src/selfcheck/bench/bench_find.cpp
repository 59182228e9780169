// The find benchmark mode; see bench_find.h.
#include "selfcheck/bench/bench_find.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "cli/console/cli_log.h"
#include "core/archive/archive_decompress.h"
#include "core/archive/archive_kinds.h"
#include "core/document/io/document_open.h"
#include "core/files/search/file_search_timing.h"
#include "core/text/text_utf.h"
#include "selfcheck/bench/reference_tools.h"
#include "selfcheck/frame/mode_table.h"

namespace {

// Times the search of one file, judges it and sets outside tools beside it. RunBenchFind cleans
// its arguments, turns away a missing file, measures, and settles the verdict from the document's
// length before it writes the report lines. The outside tools run after that, so their times never
// change the result. Compressed files are compared by decompression, other files by search.
constexpr int64_t kTargetFromLength = 943718400;  // 900 MiB

// Strips spaces only, not tabs. "  ab " has its first letter at 2 and its last at 3, which gives 2
// characters; a text of spaces alone gives an empty one.
std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Returns the failing result 0 itself, so that a caller can report and leave in one statement.
int EarlyFailure(const std::string& error, const std::string& file, std::string* out) {
  std::string text = "mode=bench-find\r\nstatus=FAIL\r\nerror=" + error;
  if (!file.empty()) text += "\r\nfile_path=" + CliReportValue(file);
  if (out) *out = text;
  return 0;
}

// Best of 3 of our decompression of the file into a temp copy (deleted after each), in ms; -1
// when it fails.
double TimeOurDecompression(const std::string& path, int64_t kind) {
  double best = -1;
  for (int i = 0; i < 3; ++i) {
    std::string temp;
    const auto start = std::chrono::steady_clock::now();
    const int status = Platform_Archive::DecompressToTempFile(path, kind, &temp, nullptr, nullptr, nullptr);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Removed before the status is checked, so that a failed attempt leaves no temp copy either,
    // and after the clock is read, so that the removal is not timed.
    if (!temp.empty()) ::unlink(temp.c_str());
    // One failure discards the times of earlier attempts.
    if (status != Platform_Archive::DecompressStatus_Ok) return -1;
    best = best < 0 ? ms : std::min(best, ms);
  }
  return best;
}

// Works in whole numbers to stay exact. The padding keeps the places right: 12045 becomes
// "12.045", where the bare remainder 45 would read "12.45".
std::string ThreeDecimals(int64_t microseconds) {
  const int64_t thousandths = microseconds;  // microseconds / 1000 ms, three decimals
  std::string fraction = std::to_string(thousandths % 1000);
  while (fraction.size() < 3) fraction = "0" + fraction;
  return std::to_string(thousandths / 1000) + "." + fraction;
}

}  // namespace

// The tests must run from the largest length down, or the 900 MiB limit would catch every longer
// document. 5 GiB gets 30000, and one character below 900 MiB gets -1.
int64_t FindFirstHitTargetMs(int64_t length) {
  if (length >= int64_t(10737418240)) return 35000;
  if (length >= int64_t(4294967296)) return 30000;
  if (length >= kTargetFromLength) return 10000;
  return -1;
}

int RunBenchFind(const std::string& rawFile, const std::string& rawPattern, int64_t repeats, std::string* out) {
  const std::string file = Trim(rawFile);
  std::string pattern = Trim(rawPattern);
  if (pattern.empty()) pattern = "NEEDLE";
  const int64_t size = file.empty() ? -1 : Document_Core::FileSizeOrMissing(file);
  if (size < 0) return EarlyFailure("file_missing_or_invalid", "", out);
  // Zero or a negative count still measures once.
  repeats = std::max<int64_t>(1, repeats);
  int64_t matches = 0, p50 = 0, p95 = 0, firstHit = 0, perHitUs = 0, length = 0;
  const int64_t average = FindInFileScratch(file, Utf8ToUtf16(pattern), repeats, &matches, &p50, &p95, &firstHit,
                                            &perHitUs, &length);
  if (average < 0) return EarlyFailure("measure_find_failed", file, out);
  // Taken from the length of the document searched, not from the file's size, which can be far
  // smaller for a compressed file.
  const int64_t target = FindFirstHitTargetMs(length);
  int passed = 1;
  // Without a target the run passes whatever its times. The time per further hit counts only from
  // two matches on; 1000 us still passes and 1001 us fails.
  if (target >= 0) {
    if (firstHit > target) passed = 0;
    if (matches > 1 && double(perHitUs) / 1000.0 > 1.0) passed = 0;
  }
  std::string r;
  const auto line = [&r](const std::string& key, const std::string& value) { r += key + "=" + value + "\r\n"; };
  line("mode", "bench-find");
  line("file_path", CliReportValue(file));
  line("file_size_bytes", std::to_string(size));
  line("doc_size_bytes", std::to_string(length));
  line("pattern", CliReportValue(pattern));
  line("repeats", std::to_string(repeats));
  line("find_avg_ms", std::to_string(average));
  line("find_p50_ms", std::to_string(p50));
  line("find_p95_ms", std::to_string(p95));
  // This key carries the first-hit time, and target_build_cache_ms below carries its limit.
  line("build_cache_ms", std::to_string(firstHit));
  line("find_next_avg_us", std::to_string(perHitUs));
  line("find_next_avg_ms", ThreeDecimals(perHitUs));
  line("matches", std::to_string(matches));
  line("target_applied", target >= 0 ? "1" : "0");
  if (target >= 0) {
    line("target_build_cache_ms", std::to_string(target));
    line("target_find_next_ms", "1.0");
    line("target_ms", std::to_string(target));
  }
  const int64_t kind = Platform_Archive::CompressionKind(file);
  if (Platform_Archive::IsCompressedFile(file)) {
    const ReferenceTool tool = DecompressorFor(kind, file);
    if (!tool.program.empty()) AppendReferenceLines(r, "decompression", TimeOurDecompression(file, kind), {tool});
  } else {
    // The "--" ends the options, so that a pattern starting with a dash is still taken as text.
    AppendReferenceLines(r, "search", double(p50),
                         {{"grep", "grep", {"-c", "-i", "-F", "--", pattern, file}},
                          {"rg", "rg", {"-c", "-i", "-F", "--", pattern, file}}});
    // With -m1 grep stops at the first matching line, so it is set against the first-hit time and
    // not the whole search.
    AppendReferenceLines(r, "first_hit", double(firstHit), {{"grep", "grep", {"-m1", "-i", "-F", "--", pattern, file}}});
  }
  r += passed ? "status=PASS\r\n" : "status=FAIL\r\n";
  if (out) *out = r;
  return passed;
}

int64_t RunBenchFindMode(const ModeRunArgs& args, std::string* detail) {
  return RunBenchFind(args.benchFile, args.benchPattern, args.repeatCount, detail);
}
