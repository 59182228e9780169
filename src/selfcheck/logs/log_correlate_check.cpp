// The log time-correlation self-check (see log_correlate_check.h).
#include "selfcheck/logs/log_correlate_check.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "cli/console/cli_console.h"
#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "core/text/timestamps/log_timestamps.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "logs/rules/highlight_rules.h"
#include "logs/log_correlation.h"
#include "platform/os/folders.h"
#include "selfcheck/common/case_flags_report.h"
#include "selfcheck/common/check_text.h"

namespace {

using CheckText::kRule;

// Has the shape of G_TimestampToday, so the run can put it in place of the real date.
CivilDate FixtureDay() { return {2026, 8, 21}; }

std::string Two(int64_t v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); }
// Builds on Two: 7 becomes "0" + "07" = "007", 42 becomes "042", and 123 stays as it is.
std::string Three(int64_t v) { return (v < 100 ? "0" : "") + Two(v); }

// Holds the fixture folder, the tally and the benchmark figures. The flags have seven slots so
// that a case number is its own index; slot 0 belongs to no case and is left out of the report.
struct Check {
  std::string dir;
  int passed = 0, failed = 0;
  int flags[7] = {1, 1, 1, 1, 1, 1, 1};
  double benchMs = 0, benchLinesPerSec = 0, benchMbs = 0;

  // dir carries no slash at its end, so one is added here.
  std::string F(const std::string& name) const { return dir + "/" + name; }

  // Truncates, so a fixture left by an earlier run is replaced and not extended.
  void WriteLines(const std::string& name, const std::vector<std::string>& lines) const {
    std::ofstream out(F(name), std::ios::binary | std::ios::trunc);
    for (const std::string& l : lines) out << l << "\r\n";
  }

  // Removes a CR before the line break, so lines compare the same with either line ending. Empty
  // lines are kept and count towards the sizes the cases test.
  std::vector<std::string> ReadLines(const std::string& name) const {
    std::ifstream in(F(name), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
    return lines;
  }

  // A source read from disk: only path and tag are set, and the other members keep their defaults.
  // Case 3 builds the other kind, with a document.
  static LogCorrelationSource File(const std::string& path, const std::string& tag) {
    LogCorrelationSource s;
    s.path = path;
    s.tag = tag;
    return s;
  }

  // Prints and counts in one step, so a case must reach it exactly once, also when the merge
  // itself failed; otherwise the total would not come to 6.
  void Verdict(int n, bool ok, const std::string& pass, const std::string& fail) {
    CliPrintLine(ok ? pass : fail);
    if (ok) {
      ++passed;
    } else {
      ++failed;
      flags[n] = 0;
    }
  }
};

// A line number past the end is a plain failure and not a read out of range, so cases may ask for
// lines a short output lacks. The parts may stand anywhere in the line, in any order.
bool Holds(const std::vector<std::string>& lines, size_t i, std::initializer_list<const char*> parts) {
  if (i >= lines.size()) return false;
  for (const char* p : parts)
    if (lines[i].find(p) == std::string::npos) return false;
  return true;
}

void Case1(Check& c) {
  CliPrintLine("--- [Case 1: Heterogeneous 3-Service Time Interleaving] ---");
  // The seconds are 0 and 3 here, 1.5 and 4.2 in the second file, 2.1 and 5.8 in the third.
  // Merged, the sources must alternate auth, order, pay, twice over. The expected order also needs
  // the times ending in Z to be read on the same clock as those without a zone.
  c.WriteLines("auth_syslog.log", {"Aug 21 10:00:00 auth-svc User login initiated",
                                   "Aug 21 10:00:03 auth-svc Session token created"});
  c.WriteLines("order_iso.log", {"2026-08-21T10:00:01.500Z order-svc Checkout initiated",
                                 "2026-08-21T10:00:04.200Z order-svc Order completed"});
  c.WriteLines("pay_db.log", {"2026-08-21 10:00:02.100 pay-svc Payment processed",
                              "2026-08-21 10:00:05.800 pay-svc Receipt dispatched"});
  std::vector<LogCorrelationSource> sources = {Check::File(c.F("auth_syslog.log"), "auth"),
                                               Check::File(c.F("order_iso.log"), "order"),
                                               Check::File(c.F("pay_db.log"), "pay")};
  LogCorrelationResult r;
  // Null options leave the engine to its own defaults; a nonzero result is taken as success, and
  // only then is the output read.
  bool ok = CorrelateLogsByTime(sources, c.F("case1_out.log"), nullptr, &r) != 0;
  if (ok) {
    const auto lines = c.ReadLines("case1_out.log");
    // Exactly 6 lines, so a lost, doubled or added line fails the case even when the order is
    // right.
    ok = lines.size() == 6 && Holds(lines, 0, {"[auth]", "login initiated"}) &&
         Holds(lines, 1, {"[order]", "Checkout initiated"}) && Holds(lines, 2, {"[pay]", "Payment processed"}) &&
         Holds(lines, 3, {"[auth]", "Session token created"}) && Holds(lines, 4, {"[order]", "Order completed"}) &&
         Holds(lines, 5, {"[pay]", "Receipt dispatched"});
  }
  c.Verdict(1, ok, "  [PASS] 3 heterogeneous formats merged in strict chronological order with source tags.",
            "  [FAIL] Heterogeneous 3-service interleaving failed.");
}

void Case2(Check& c) {
  CliPrintLine("--- [Case 2: Multiline Stack Trace Attachment Integrity] ---");
  c.WriteLines("case2_web.log", {"2026-08-21 12:00:00.000 [INFO] Request incoming",
                                 "2026-08-21 12:00:00.500 [INFO] Request finished"});
  // The three lines after the exception have no time stamp of their own. They must stay behind the
  // entry at .100 and ahead of the other file's line at .500, which a line-by-line sort could not
  // ensure.
  c.WriteLines("case2_backend.log", {"2026-08-21 12:00:00.100 [ERROR] NullPointerException: user not found",
                                     "    at com.acme.UserService.get(UserService.java:45)",
                                     "    at com.acme.Controller.handle(Controller.java:82)", "    ... 12 more",
                                     "2026-08-21 12:00:00.800 [INFO] Recovery initiated"});
  std::vector<LogCorrelationSource> sources = {Check::File(c.F("case2_web.log"), "web"),
                                               Check::File(c.F("case2_backend.log"), "backend")};
  LogCorrelationResult r;
  bool ok = CorrelateLogsByTime(sources, c.F("case2_out.log"), nullptr, &r) != 0;
  if (ok) {
    const auto lines = c.ReadLines("case2_out.log");
    // Seven lines: the exception at 1, its trace at 2 to 4, the web line of .500 at 5. The trace
    // lines must carry the backend tag too, though they hold no time.
    ok = lines.size() == 7 && Holds(lines, 1, {"NullPointerException"}) &&
         Holds(lines, 2, {"[backend]", "UserService.java"}) && Holds(lines, 3, {"[backend]", "Controller.java"}) &&
         Holds(lines, 4, {"[backend]", "12 more"}) && Holds(lines, 5, {"[web]", "Request finished"});
  }
  c.Verdict(2, ok, "  [PASS] Multiline stack trace continuation lines atomically attached to source stream.",
            "  [FAIL] Multiline stack trace attachment failed.");
}

void Case3(Check& c) {
  CliPrintLine("--- [Case 3: Mixed In-Memory Tab vs Disk File Source Resolution] ---");
  c.WriteLines("case3_disk.log", {"2026-08-21 15:00:01.000 Disk file log line", "2026-08-21 15:00:03.000 Disk file log line 2"});
  // The document lives in this function and belongs to no tab. The source keeps a pointer to it,
  // so it has to outlast the correlation call.
  EditorSession tab;
  ResetEditorSession(&tab);
  Document_Core::Reset(tab.text);
  Document_Core::InsertText(tab.text, 0,
                            u"2026-08-21 15:00:00.000 Tab in-memory line 1\r\n2026-08-21 15:00:02.000 Tab in-memory line 2\r\n");
  std::vector<LogCorrelationSource> sources(1);
  // This source names a document and leaves path unset; its text comes from memory.
  sources[0].document = &tab;
  sources[0].tag = "tab1";
  sources.push_back(Check::File(c.F("case3_disk.log"), "disk1"));
  LogCorrelationResult r;
  bool ok = CorrelateLogsByTime(sources, c.F("case3_out.log"), nullptr, &r) != 0;
  if (ok) {
    const auto lines = c.ReadLines("case3_out.log");
    // The times run 0, 1, 2, 3 seconds, taken in turn from the document and the file, so the tags
    // must alternate. "At least 4" allows for a further line, such as an empty one after the
    // document's last line break.
    ok = lines.size() >= 4 && Holds(lines, 0, {"[tab1]"}) && Holds(lines, 1, {"[disk1]"}) && Holds(lines, 2, {"[tab1]"}) &&
         Holds(lines, 3, {"[disk1]"});
  }
  c.Verdict(3, ok, "  [PASS] Mixed in-memory EditorSession tab and disk file sources correlated seamlessly.",
            "  [FAIL] Mixed source correlation failed.");
}

void Case4(Check& c) {
  CliPrintLine("--- [Case 4: Severe Clock Skew Robustness & Degradation Invariant] ---");
  c.WriteLines("case4_normal.log", {"2026-08-21 12:00:00.000 Normal line 1", "2026-08-21 12:00:05.000 Normal line 2"});
  c.WriteLines("case4_skewed.log", {"2026-08-21 12:00:45.000 Skewed line 1", "2026-08-21 12:00:50.000 Skewed line 2"});
  std::vector<LogCorrelationSource> sources = {Check::File(c.F("case4_normal.log"), "norm"),
                                               Check::File(c.F("case4_skewed.log"), "skew")};
  LogCorrelationContext options;
  // The two files lie 45 seconds apart, far outside this 2-second window, so the case shows that
  // lines beyond the window are still written.
  options.windowMs = 2000;
  LogCorrelationResult r;
  // The engine's own count is checked here and the written file below, so a right total with
  // missing output would still fail.
  bool ok = CorrelateLogsByTime(sources, c.F("case4_out.log"), &options, &r) != 0 && r.totalLines == 4;
  if (ok) {
    int nonEmpty = 0;
    // The comparison adds 1 for a line holding anything but spaces, so blank lines in the output
    // are not counted as kept data.
    for (const std::string& l : c.ReadLines("case4_out.log")) nonEmpty += l.find_first_not_of(' ') != std::string::npos;
    ok = nonEmpty == 4;
  }
  c.Verdict(4, ok, "  [PASS] Severe 45s clock skew degraded gracefully with 0 data loss (4/4 lines preserved).",
            "  [FAIL] Clock skew test failed.");
}

// The default rules (or the set the settings made active) on a source-tagged output line.
void Case5(Check& c) {
  CliPrintLine("--- [Case 5: Verification of P2-18 Highlighting on Correlated Output] ---");
  HighlightAlertRules::EnsureDefaultRules();
  HighlightAlertRules::LineVisual v;
  // The text is given directly, so this case does not depend on the output of the earlier ones.
  // The level word stands behind the source tag and the time stamp, so a rule has to find it
  // inside the line. Both colours and the gutter mark must come back as expected.
  const bool ok = HighlightAlertRules::MatchLineVisual(
                      nullptr, u"[pay-svc] 2026-08-21 12:00:03.120 [FATAL] Critical database panic - emergency recovery",
                      &v) == 1 &&
                  v.backColor == 0x00008B && v.textColor == 0xFFFFFF && v.gutterIcon == u"!";
  c.Verdict(5, ok, "  [PASS] P2-18 Highlighting Rules correctly apply to source-tagged correlated log lines.",
            "  [FAIL] P2-18 Highlighting integration verification failed.");
}

void Case6(Check& c) {
  CliPrintLine("--- [Case 6: High-Resolution Scale & Throughput Benchmark (QPC)] ---");
  const char* names[] = {"A", "B", "C"};
  for (int f = 0; f < 3; ++f) {
    std::vector<std::string> lines;
    lines.reserve(10000);
    for (int i = 1; i <= 10000; ++i)
      lines.push_back("2026-08-21 10:00:" + Two(i % 60) + "." + Three(i % 1000) + " [INFO] Service " + names[f] +
                      " transaction " + std::to_string(i));
    c.WriteLines("bench_src" + std::to_string(f + 1) + ".log", lines);
  }
  std::vector<LogCorrelationSource> sources = {Check::File(c.F("bench_src1.log"), "svc-a"),
                                               Check::File(c.F("bench_src2.log"), "svc-b"),
                                               Check::File(c.F("bench_src3.log"), "svc-c")};
  LogCorrelationResult r;
  // The fixtures are already on disk, so the time covers the whole correlation call but not the
  // making of its input.
  const auto t0 = std::chrono::steady_clock::now();
  const bool ran = CorrelateLogsByTime(sources, c.F("bench_out.log"), nullptr, &r) != 0;
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  // After a failed run the figures stay 0, and the report prints them as such.
  if (ran) {
    c.benchMs = ms;
    // Keeps the divisions below away from a time of zero or nearly zero.
    if (ms > 0.0001) {
      c.benchLinesPerSec = double(r.totalLines) * 1000.0 / ms;
      // Counts characters written as units of 1,048,576 per second: 3,000,000 characters in 500 ms
      // give about 5.72.
      c.benchMbs = double(r.charactersWritten) / 1048576.0 * 1000.0 / ms;
    }
  }
  // Speed alone is not enough: all 3 x 10,000 lines must be accounted for, in under 2,000 ms.
  const bool ok = ran && r.totalLines == 30000 && ms < 2000.0;
  if (ok)
    CliPrintLine("  [INFO] 30,000 lines correlated in " + FormatDouble(c.benchMs, 2) + " ms (" +
                 FormatDouble(c.benchLinesPerSec, 0) + " lines/s, " + FormatDouble(c.benchMbs, 2) + " MB/s)");
  c.Verdict(6, ok, "  [PASS] Scale and throughput benchmark verified within budget (< 2000 ms).",
            "  [FAIL] Scale benchmark failed.");
}

}  // namespace

int RunLogCorrelateTests(std::string* details) {
  // The date source is shared by the whole program, so the old one is kept and put back below; an
  // early return between the two would leave the fixture day in force.
  const TodayFn previousDay = G_TimestampToday;
  G_TimestampToday = &FixtureDay;
  Check c;
  const std::string temp = Platform_Folders::EnsurePrivateTempDir();
  // When no private folder is available the system's temporary folder serves instead.
  c.dir = (temp.empty() ? Platform_Folders::SystemTempDir() : temp) + "/Quorvex_P2_20_Tests";
  Platform_Folders::MakeDirectories(c.dir);

  CliPrintLine(kRule);
  CliPrintLine(" Quorvex P2-20 Multi-Log Time Correlation Test Suite");
  CliPrintLine(kRule);
  Case1(c);
  Case2(c);
  Case3(c);
  Case4(c);
  Case5(c);
  Case6(c);
  // Files are removed by name and the folder stays, so a new fixture or output file has to be
  // added to this list.
  for (const char* name : {"auth_syslog.log", "order_iso.log", "pay_db.log", "case1_out.log", "case2_web.log",
                           "case2_backend.log", "case2_out.log", "case3_disk.log", "case3_out.log", "case4_normal.log",
                           "case4_skewed.log", "case4_out.log", "bench_src1.log", "bench_src2.log", "bench_src3.log",
                           "bench_out.log"})
    ::unlink(c.F(name).c_str());
  G_TimestampToday = previousDay;

  // The range from slot 1 up to, but not including, slot 7 hands on the six cases' flags without
  // the spare first one.
  std::string report = FinishCaseFlagsSuite("test-log-correlate", "Multi-Log Time Correlation", c.passed, c.failed,
                                            std::vector<int>(c.flags + 1, c.flags + 7));
  const bool all = c.failed == 0 && c.passed == 6;
  report += "bench_30k_ms=" + FormatDouble(c.benchMs, 2) + "\r\n";
  report += "bench_lines_per_sec=" + FormatDouble(c.benchLinesPerSec, 0) + "\r\n";
  report += "bench_throughput_mbs=" + FormatDouble(c.benchMbs, 2) + "\r\n";
  if (details) *details = report;
  return all ? 1 : 0;
}
