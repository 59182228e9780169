// The streaming replace self-check (see stream_replace_check.h).
#include "selfcheck/search/stream_replace_check.h"

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <random>
#include <vector>

#include "cli/console/cli_console.h"
#include "core/files/path_masks.h"
#include "selfcheck/common/case_flags_report.h"
#include "platform/os/folders.h"
#include "search/stream/stream_replace.h"
#include "selfcheck/common/check_text.h"

namespace {

using CheckText::kRule;

// Drives the streaming replace engine over files it writes itself and compares both the summary
// the engine fills and the lines read back from disk with fixed expectations. One Check carries
// the work folder, the tallies and the per-case flags through the cases. A case writes its input,
// calls Replace and records its outcome exactly once through Count, whose void result lets a
// failed step leave with return c.Count(...). RunStreamReplaceTests has to make the folder before
// the first case and deletes it after the last, then turns flags and tallies into the report and
// the 1 or 0 it returns.
int64_t Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Check {
  std::string dir;
  int passed = 0, failed = 0;
  // Indexed by case number, so cases 1 to 7 use slots 1 to 7 and slot 0 stays out of the report.
  int flags[8] = {};
  std::string F(const std::string& name) const { return dir + "/" + name; }
  // Every line, the last one too, ends in CRLF, so the file holds exactly lines.size() lines.
  // Binary mode keeps the breaks as written on every platform.
  bool WriteLines(const std::string& name, const std::vector<std::string>& lines) const {
    std::ofstream out(F(name), std::ios::binary | std::ios::trunc);
    for (const std::string& l : lines) out << l << "\r\n";
    // A failed open or write leaves the stream in a failed state, so this one test covers the
    // whole write.
    return bool(out.flush());
  }
  // The lines of a file with their breaks removed; false when it cannot be opened.
  bool ReadLines(const std::string& name, std::vector<std::string>& lines) const {
    std::ifstream in(F(name), std::ios::binary);
    if (!in) return false;
    // Cleared only once the file is open; on failure the caller's vector keeps what it held
    // before.
    lines.clear();
    for (std::string l; std::getline(in, l);) {
      // getline has already cut the LF; dropping one CR makes CRLF and bare LF lines compare
      // alike.
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
    return true;
  }
  // Whether a temp of the engine is left anywhere in the work folder.
  bool TempLeft() const {
    bool found = false;
    if (DIR* d = ::opendir(dir.c_str())) {
      while (const dirent* e = ::readdir(d)) found = found || std::string(e->d_name).find(".qv_stream_tmp") != std::string::npos;
      ::closedir(d);
    }
    return found;
  }
  // Books the outcome of case n. A failure with an empty text prints nothing but still clears the
  // flag and raises the failed count, so a silent setup failure cannot pass.
  void Count(int n, bool ok, const std::string& pass, const std::string& fail) {
    flags[n] = ok ? 1 : 0;
    ++(ok ? passed : failed);
    const std::string& line = ok ? pass : fail;
    if (!line.empty()) CliPrintLine(line);
  }
};

// An index past the end gives false, so callers may ask about a line without first checking how
// many were read.
bool Has(const std::vector<std::string>& lines, size_t i, const std::string& what) {
  return i < lines.size() && lines[i].find(what) != std::string::npos;
}

// An empty out is handed on as an empty path, which the cases use for replacing in place;
// otherwise both names are placed in the work folder. Zero means the engine failed or was
// canceled, with the reason in s.
int Replace(const Check& c, const std::string& in, const std::string& out, const std::string& pattern,
            const std::string& with, const int32_t* cancel, int dryRun, StreamReplaceSummary& s) {
  return ExecuteStreamReplace(c.F(in), out.empty() ? "" : c.F(out), pattern, with, 1, 0, cancel, nullptr, dryRun, &s);
}

void Case1(Check& c) {
  std::vector<std::string> lines;
  // Only even numbers carry the searched text, 1000 lines of 2000. The replacement has 51
  // characters against 21, so the file must grow by 30000 bytes while being rewritten in place.
  for (int i = 1; i <= 2000; ++i)
    lines.push_back(i % 2 == 0 ? "USER_ID=" + std::to_string(i) + " STATUS=PENDING_ACTION DATA=SAMPLE"
                               : "OTHER_LINE=" + std::to_string(i) + " STATUS=IGNORED");
  if (!c.WriteLines("case1.txt", lines)) return c.Count(1, false, "", "");
  StreamReplaceSummary s;
  if (!Replace(c, "case1.txt", "", "STATUS=PENDING_ACTION", "STATUS=PROCESSED_AND_VERIFIED_SUCCESSFULLY_EXTENDED",
               nullptr, 0, s))
    return c.Count(1, false, "", "  [FAIL] Case 1: ExecuteStreamReplace returned #False: " + s.error);
  if (s.linesChanged != 1000 || s.linesRead != 2000 || s.inPlace != 1)
    return c.Count(1, false, "",
                   "  [FAIL] Case 1: Expected 1000 replacements across 2000 lines, got " + std::to_string(s.linesChanged));
  if (!c.ReadLines("case1.txt", lines)) return c.Count(1, false, "", "");
  c.Count(1, Has(lines, 0, "STATUS=IGNORED") && Has(lines, 1, "STATUS=PROCESSED_AND_VERIFIED_SUCCESSFULLY_EXTENDED"),
          "  [PASS] Case 1: In-place length-altering streaming regex replace (1000/1000 replacements).",
          "  [FAIL] Case 1: File content verification mismatch after replace.");
}

void Case2(Check& c) {
  if (!c.WriteLines("case2_in.txt", {"LOG: WARN database connection timed out", "LOG: INFO normal activity",
                                     "LOG: WARN disk space below threshold"}))
    return c.Count(2, false, "", "");
  StreamReplaceSummary s;
  if (!Replace(c, "case2_in.txt", "case2_out.txt", "\\bWARN\\b", "WARNING_CRITICAL_ALERT", nullptr, 0, s))
    return c.Count(2, false, "", "  [FAIL] Case 2: Execute failed: " + s.error);
  // Opened at the end, so tellg gives the file size; an output that is missing or empty fails the
  // case.
  std::ifstream out(c.F("case2_out.txt"), std::ios::binary | std::ios::ate);
  if (s.linesChanged != 2 || s.inPlace != 0 || !out || out.tellg() <= 0)
    return c.Count(2, false, "", "  [FAIL] Case 2: Summary check failed.");
  std::vector<std::string> in, replaced;
  c.Count(2,
          c.ReadLines("case2_in.txt", in) && c.ReadLines("case2_out.txt", replaced) && Has(in, 0, "LOG: WARN") &&
              Has(replaced, 0, "WARNING_CRITICAL_ALERT"),
          "  [PASS] Case 2: Out-of-place streaming replace with pristine input preservation.",
          "  [FAIL] Case 2: Content check failed.");
}

void Case3(Check& c) {
  if (!c.WriteLines("case3.txt", {"ALPHA BETA GAMMA"})) return c.Count(3, false, "", "");
  StreamReplaceSummary s;
  // Finding nothing still has to count as success; the zero shows only in linesChanged.
  if (!Replace(c, "case3.txt", "", "NON_EXISTENT_PATTERN_123", "REPLACEMENT", nullptr, 0, s))
    return c.Count(3, false, "", "  [FAIL] Case 3: Execute failed.");
  c.Count(3, s.linesChanged == 0 && !c.TempLeft(),
          "  [PASS] Case 3: Zero matches invariance (0 replacements, temporary file cleaned up).",
          "  [FAIL] Case 3: Expected 0 replacements and no tmp file.");
}

void Case4(Check& c) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 10000; ++i) lines.push_back("REPEAT_LINE_DATA_STREAM_TEST_CHUNK_BLOCK_ENTRY_" + std::to_string(i));
  const bool written = c.WriteLines("case4_huge.txt", lines);
  // Already set before the call, so the engine should stop at its first look at the flag, with no
  // second thread needed to raise it.
  const int32_t cancel = 1;
  StreamReplaceSummary s;
  // The clock starts after the 10000 lines are written, so only the engine's own time is held to
  // the 50 ms limit.
  const int64_t start = Now();
  const int ok = Replace(c, "case4_huge.txt", "", "REPEAT", "CHANGED", &cancel, 0, s);
  const int64_t elapsed = Now() - start;
  if (ok) return c.Count(4, false, "", "  [FAIL] Case 4: Expected cancellation failure, got success.");
  // A zero return alone could also come from an unreadable input; written and canceled == 1
  // together tell a real cancel from such a failure.
  c.Count(4, written && elapsed <= 50 && s.canceled == 1 && !c.TempLeft(),
          "  [PASS] Case 4: Immediate cancellation responsiveness (" + std::to_string(elapsed) +
              " ms <= 50 ms) & zero-artifact cleanup.",
          "  [FAIL] Case 4: Cancel check failed (elapsed: " + std::to_string(elapsed) +
              " ms, canceled: " + std::to_string(s.canceled) + ")");
}

void Case5(Check& c) {
  const bool written = c.WriteLines("case5.txt", {"TARGET_ITEM_1", "TARGET_ITEM_2"});
  StreamReplaceSummary s;
  if (!Replace(c, "case5.txt", "", "TARGET_ITEM", "REPLACED_ITEM", nullptr, 1, s)) return c.Count(5, false, "", "");
  std::vector<std::string> lines;
  // A dry run still counts the lines it would change, 2 here, while the file read back must hold
  // the old text.
  c.Count(5, written && s.linesChanged == 2 && s.dryRun == 1 && c.ReadLines("case5.txt", lines) &&
                 Has(lines, 0, "TARGET_ITEM_1"),
          "  [PASS] Case 5: Dry-Run mode previewed 2 replacements with zero disk mutations.",
          "  [FAIL] Case 5: Dry-Run verification mismatch.");
}

void Case6(Check& c) {
  const bool written = c.WriteLines("case6.txt", {"date=2026-08-20 time=14:30:00 level=INFO",
                                                  "date=2025-12-31 time=23:59:59 level=WARN"});
  StreamReplaceSummary s;
  // Three groups are put back in a new frame: date=2026-08-20 becomes
  // iso_year=2026/month=08/day=20, and the rest of the line stays.
  if (!Replace(c, "case6.txt", "", "date=(\\d{4})-(\\d{2})-(\\d{2})", "iso_year=$1/month=$2/day=$3", nullptr, 0, s))
    return c.Count(6, false, "", "");
  std::vector<std::string> lines;
  // The result needs no test: if the file cannot be opened, lines stays empty, Has gives false and
  // the failure text falls back to an empty string.
  c.ReadLines("case6.txt", lines);
  c.Count(6, written && s.linesChanged == 2 && Has(lines, 0, "iso_year=2026/month=08/day=20"),
          "  [PASS] Case 6: PCRE2 Capturing group reordering regex substitution ($1, $2, $3).",
          "  [FAIL] Case 6: Capturing group substitution mismatch: " + (lines.empty() ? std::string() : lines[0]));
}

void Case7(Check& c) {
  std::string longLine(131072, 'A');
  // The 15-byte marker replaces 15 letters, so the line keeps its 131072 bytes. It covers bytes
  // 65530 to 65544, with 6 bytes before offset 65536 and 9 from there on, so a reader working in
  // 64 KiB pieces would meet it split in two.
  longLine.replace(65530, 15, "BOUNDARY_MARKER");
  {
    // Written by hand because the long line ends in a bare LF, which WriteLines cannot produce.
    // The block closes the stream before the engine opens the file.
    std::ofstream out(c.F("case7_longline.txt"), std::ios::binary | std::ios::trunc);
    out << longLine << "\n" << "NORMAL_LINE_AFTER_LONG\r\n";
    if (!out.flush()) return c.Count(7, false, "", "");
  }
  StreamReplaceSummary s;
  if (!Replace(c, "case7_longline.txt", "", "BOUNDARY_MARKER", "BOUNDARY_REPLACED", nullptr, 0, s))
    return c.Count(7, false, "", "  [FAIL] Case 7: ExecuteStreamReplace failed: " + s.error);
  if (s.linesChanged != 1 || s.linesRead != 2 || s.inPlace != 1)
    return c.Count(7, false, "",
                   "  [FAIL] Case 7: Summary mismatch (replacements=" + std::to_string(s.linesChanged) +
                       ", lines=" + std::to_string(s.linesRead) + ").");
  std::vector<std::string> lines;
  if (!c.ReadLines("case7_longline.txt", lines))
    return c.Count(7, false, "", "  [FAIL] Case 7: Could not re-open file for verification.");
  const size_t length = lines.empty() ? 0 : lines[0].size();
  const bool replaced = Has(lines, 0, "BOUNDARY_REPLACED");
  // 131072 - 15 + 17 = 131074: the exact length shows bytes lost or doubled around the match, and
  // the second line shows that reading went on correctly after it.
  c.Count(7, length == 131074 && replaced && !Has(lines, 0, "BOUNDARY_MARKER") && Has(lines, 1, "NORMAL_LINE_AFTER_LONG"),
          "  [PASS] Case 7: Chunk-boundary-straddling match (131072-byte line, match at byte 65530) found and replaced "
          "correctly.",
          "  [FAIL] Case 7: Long-line content mismatch after replace (L1_len=" + std::to_string(length) +
              ", has_replaced=" + (replaced ? "1" : "0") + ").");
}

}  // namespace

int RunStreamReplaceTests(std::string* details) {
  Check c;
  const std::string temp = Platform_Folders::EnsurePrivateTempDir();
  std::random_device random;
  // Time and a random number below 1000000 together keep runs started at the same moment in
  // separate folders. The system temp folder serves when no private one is available.
  c.dir = (temp.empty() ? Platform_Folders::SystemTempDir() : temp) + "/qv_stream_rep_test_" + std::to_string(Now()) +
          "_" + std::to_string(random() % 1000000);
  Platform_Folders::MakeDirectories(c.dir);
  CliPrintLine(kRule);
  CliPrintLine(" Quorvex Streaming Regex Replace Test Suite (P2-15)");
  CliPrintLine(kRule);
  Case1(c);
  Case2(c);
  Case3(c);
  Case4(c);
  Case5(c);
  Case6(c);
  Case7(c);
  DeleteDirectoryTree(c.dir);
  // The end pointer is exclusive, so this copies slots 1 to 7.
  const std::string report = FinishCaseFlagsSuite("test-stream-replace", "Streaming Regex Replace", c.passed, c.failed,
                                                  std::vector<int>(c.flags + 1, c.flags + 8));
  // Asking for 7 passes as well as no failures means a case that never reports also fails the run.
  const bool all = c.failed == 0 && c.passed == 7;
  if (details) *details = report;
  return all ? 1 : 0;
}
