// The highlight and alert rules self-check; see highlight_rules_check.h.
#include "selfcheck/logs/highlight_rules_check.h"

#include <chrono>
#include <fstream>
#include <unistd.h>

#include "cli/console/cli_console.h"
#include "core/document/recent_files.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "logs/rules/highlight_rules.h"
#include "logs/rules/highlight_alerts.h"
#include "logs/rules/highlight_rule_sets.h"
#include "platform/os/folders.h"
#include "selfcheck/common/case_flags_report.h"
#include "selfcheck/common/check_text.h"
#include "shell/settings/settings_file.h"

namespace {

using namespace HighlightAlertRules;
using CheckText::kRule;

struct Check {
  int passed = 0, failed = 0;
  int flags[7] = {1, 1, 1, 1, 1, 1, 1};
  double burstMs = 0, burstLinesPerSec = 0;
  HighlightRuleSet setC;

  // One verdict line; a failing check drops the case's flag.
  void Expect(int n, bool ok, const std::string& pass, const std::string& fail) {
    CliPrintLine(ok ? pass : fail);
    if (!ok) flags[n] = 0;
  }
  void EndCase(int n) { flags[n] ? ++passed : ++failed; }
};

std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

void ResetVisual(LineVisual* v) { *v = LineVisual{}; }

void Case1(Check& c) {
  CliPrintLine("--- [Case 1: Rule Pattern Compilation & Matching (Literal & PCRE2 Regex)] ---");
  HighlightRuleSet a;
  BuildDefaultRuleSet(&a);
  HighlightRule http;
  http.name = u"HTTP Error Regex";
  http.pattern = u"HTTP/\\d\\.\\d\\s+[45]\\d\\d";
  http.is_regex = 1;
  http.fg_color = 0x0000FF;
  http.gutter_icon = u"E";
  http.gutter_color = 0x0000CC;
  a.rules.push_back(http);
  CompileRuleSet(&a);
  LineVisual v;
  bool ok = MatchLineVisual(&a, u"2026-08-21 12:00:00 [INFO] Request GET /index.html HTTP/1.1 500 Internal Error", &v) &&
            v.textColor == 0x0000FF && v.gutterIcon == u"E";
  c.Expect(1, ok, "  [PASS] PCRE2 regex rule matched HTTP 500 status code correctly.",
           "  [FAIL] PCRE2 regex rule failed to match or extract visual attributes.");
  ResetVisual(&v);
  ok = MatchLineVisual(&a, u"2026-08-21 [FATAL] System out of memory", &v) && v.backColor == 0x00008B &&
       v.gutterIcon == u"!";
  c.Expect(1, ok, "  [PASS] Default FATAL rule matched with correct background and gutter badge.",
           "  [FAIL] Default FATAL rule match failed.");
  FreeCompiledRules(&a);
  c.EndCase(1);
}

// Points the settings file at a portable "settings.json" in a private folder for the round trip
// and puts the user's path back afterwards.
struct PrivateSettingsFile {
  std::string folder, savedPath, savedProgramFolder;
  int savedDirty = 0;
  explicit PrivateSettingsFile(const std::string& dir)
      : folder(dir), savedPath(G_SettingsPath), savedProgramFolder(G_ProgramFolder),
        savedDirty(Document_Core::G_ConfigDirty) {
    Platform_Folders::MakeDirectories(folder);
    std::ofstream(folder + "/settings.json", std::ios::binary | std::ios::trunc) << "{}\n";
    G_ProgramFolder = folder;
    G_SettingsPath = folder + "/settings.json";
  }
  ~PrivateSettingsFile() {
    ::unlink((folder + "/settings.json").c_str());
    G_ProgramFolder = savedProgramFolder;
    G_SettingsPath = savedPath;
    Document_Core::G_ConfigDirty = savedDirty;
  }
};

void Case2(Check& c, const std::string& dir) {
  CliPrintLine("--- [Case 2: Config Persistence Round-Trip (settings.json)] ---");
  PrivateSettingsFile file(dir);
  HighlightRuleSet b;
  b.name = u"TestDevOps";
  HighlightRule panic;
  panic.name = u"Panic Rule";
  panic.pattern = u"PANIC:*";
  panic.ignore_case = 1;
  panic.fg_color = 0xFFFF00;
  panic.bg_color = 0x440000;
  panic.gutter_icon = u"P";
  panic.gutter_color = 0xFF0000;
  panic.sound = 1;
  panic.notify = 1;
  b.rules.push_back(panic);
  SaveHighlightRuleSet(b);
  SaveConfigState();
  LoadConfigState();
  std::vector<HighlightRuleSet> list;
  CloneHighlightRuleSets(&list);
  const HighlightRuleSet* found = nullptr;
  for (const HighlightRuleSet& s : list)
    if (s.name == u"TestDevOps") {
      found = &s;
      break;
    }
  if (!found) {
    c.Expect(2, false, "", "  [FAIL] Saved rule set 'TestDevOps' not found in loaded config.");
  } else if (found->rules.size() != 1) {
    c.Expect(2, false, "", "  [FAIL] Saved rule count mismatch.");
  } else {
    const HighlightRule& r = found->rules[0];
    c.Expect(2, r.name == u"Panic Rule" && r.pattern == u"PANIC:*" && r.gutter_icon == u"P",
             "  [PASS] Saved rule set successfully reloaded and verified from settings.json.",
             "  [FAIL] Saved rule set properties mismatch.");
  }
  FreeHighlightRuleSetList(&list);
  DeleteHighlightRuleSet(u"TestDevOps");
  SaveConfigState();
  c.EndCase(2);
}

void Case3(Check& c) {
  CliPrintLine("--- [Case 3: Live Tail Delta Hook & Tray Notification (DoD: FATAL in live tail)] ---");
  ResetAlertState();
  BuildDefaultRuleSet(&c.setC);
  SetActiveRuleSet(&c.setC);
  EvaluateDeltaLineAlerts(&c.setC, u"2026-08-21 12:00:01 [INFO] Service worker initialized");
  EvaluateDeltaLineAlerts(&c.setC, u"2026-08-21 12:00:02 [DEBUG] Cache warmed up");
  FlushPendingAlerts(0);
  c.Expect(3, GetAlertCount() == 0, "  [PASS] Non-fatal lines generated 0 tray notifications.",
           "  [FAIL] Unexpected notification on non-fatal lines.");
  const std::u16string fatal = u"2026-08-21 12:00:03 [FATAL] Database connection pool exhausted - emergency shutdown";
  const int matched = EvaluateDeltaLineAlerts(&c.setC, fatal);
  FlushPendingAlerts(0);
  const bool ok = matched == 1 && GetAlertCount() == 1 && GetLastAlertTitle() == u"Quorvex Alert: FATAL Alert" &&
                  GetLastAlertMessage() == fatal;
  c.Expect(3, ok, "  [PASS] DoD verified: FATAL line in Live Tail triggered tray notification.",
           "  [FAIL] FATAL line failed to trigger tray notification.");
  if (ok) {
    CliPrintLine("         Title: " + U8(GetLastAlertTitle()));
    CliPrintLine("         Msg:   " + U8(GetLastAlertMessage()));
  }
  c.EndCase(3);
}

std::u16string Five(int i) {
  std::string s = std::to_string(i);
  return Utf8ToUtf16(std::string(s.size() < 5 ? 5 - s.size() : 0, '0') + s);
}

void Case4(Check& c) {
  CliPrintLine("--- [Case 4: Burst Load Throttling (10,000 FATAL lines in 1 second)] ---");
  ResetAlertState();
  std::vector<std::u16string> lines;
  lines.reserve(10000);
  for (int i = 1; i <= 10000; ++i)
    lines.push_back(u"2026-08-21 12:00:00." + Five(i) + u" [FATAL] Worker failure on thread " +
                    Utf8ToUtf16(std::to_string(i)));
  const auto t0 = std::chrono::steady_clock::now();
  EvaluateLineListAlerts(&c.setC, lines);
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  c.burstMs = us / 1000.0;
  if (us > 0) c.burstLinesPerSec = 10'000'000'000.0 / us;
  CliPrintLine("  [INFO] 10,000 FATAL lines evaluated in " + FormatDouble(c.burstMs, 3) + " ms (" +
               FormatDouble(us / 10000.0, 3) + " us/line, " + FormatDouble(c.burstLinesPerSec, 0) + " lines/s)");
  const std::string title = U8(GetLastAlertTitle());
  const bool folded = GetAlertCount() == 1 && title.find("10000 occurrences") != std::string::npos;
  c.Expect(4, folded, "  [PASS] Throttling aggregated 10,000 rapid alerts into exactly 1 notification:",
           "  [FAIL] Throttling failed: notification count = " + std::to_string(GetAlertCount()) + ", title = '" +
               title + "'");
  if (folded) CliPrintLine("         '" + title + "'");
  c.Expect(4, c.burstMs < 200.0,
           "  [PASS] Burst throughput verified: " + FormatDouble(c.burstMs, 3) + " ms for 10k lines (" +
               FormatDouble(c.burstLinesPerSec, 0) + " lines/s, budget < 200 ms).",
           "  [FAIL] Burst evaluation took too long: " + FormatDouble(c.burstMs, 3) + " ms");
  c.EndCase(4);
}

void Case5(Check& c) {
  CliPrintLine("--- [Case 5: Scope Split Verification (Static Viewport vs Live Tail Delta)] ---");
  ResetAlertState();
  const std::u16string line = u"2026-08-21 [FATAL] Historical crash in static document";
  LineVisual v;
  c.Expect(5, MatchLineVisual(&c.setC, line, &v) == 1 && v.backColor == 0x00008B && GetAlertCount() == 0,
           "  [PASS] Static viewport rendering applies colors with 0 sound/tray alerts.",
           "  [FAIL] Static viewport rendering erroneously fired alerts or failed colors.");
  const int matched = EvaluateDeltaLineAlerts(&c.setC, line);
  FlushPendingAlerts(0);
  c.Expect(5, matched == 1 && GetAlertCount() == 1, "  [PASS] Live Tail delta evaluation fired alert as required.",
           "  [FAIL] Live Tail delta evaluation failed to fire alert.");
  c.EndCase(5);
}

void Case6(Check& c) {
  CliPrintLine("--- [Case 6: Tray Icon Lifecycle Safety & Callback Handlers] ---");
  HandleTrayCallback(0, kTrayLeftButtonUp);
  HandleTrayCallback(0, kTrayBalloonClick);
  CliPrintLine("  [PASS] Tray click callback handlers executed cleanly without crash.");
  RemoveTrayIcon();
  c.Expect(6, IsTrayIconActive() == 0, "  [PASS] Tray icon removal succeeded, state clean.",
           "  [FAIL] Tray icon still marked initialized after removal.");
  BuildDefaultRuleSet(&c.setC);
  SetActiveRuleSet(&c.setC);
  c.EndCase(6);
}

}  // namespace

int RunHighlightRulesTests(std::string* details) {
  const std::string temp = Platform_Folders::EnsurePrivateTempDir();
  const std::string dir = (temp.empty() ? Platform_Folders::SystemTempDir() : temp) + "/Quorvex_P2_18_Tests";
  Check c;
  CliPrintLine(kRule);
  CliPrintLine(" Quorvex P2-18 Highlighting & Alert Rules Test Suite");
  CliPrintLine(kRule);
  Case1(c);
  Case2(c, dir);
  Case3(c);
  Case4(c);
  Case5(c);
  Case6(c);
  FreeCompiledRules(&c.setC);
  ::rmdir(dir.c_str());
  std::string report = FinishCaseFlagsSuite("test-highlight-rules", "Highlighting & Alert Rules", c.passed, c.failed,
                                            std::vector<int>(c.flags + 1, c.flags + 7));
  report += "burst_10k_ms=" + FormatDouble(c.burstMs, 3) + "\r\n";
  report += "burst_lines_per_sec=" + FormatDouble(c.burstLinesPerSec, 0) + "\r\n";
  if (details) *details = report;
  return c.failed == 0 && c.passed == 6 ? 1 : 0;
}
