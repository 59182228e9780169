// Highlight and alert rules: a burst of alerts, and painting with rules beside painting without.
//
//   bench_highlight_rules [--file=F] [benchmark flags]
//
// BM_AlertBurst: 10,000 FATAL lines through EvaluateLineListAlerts with the default set (each line
//   queued, one forced flush into one notification): ms, best of 3, beside grep -c -F FATAL over
//   the same lines in a file (grep_ms, best of 3; ratio = ms / grep_ms). Bar 200 ms, goal <= 5 ms.
// BM_PaintWithRules: F shown as the mapped large-file view on a 1000 x 700 canvas of the offscreen
//   window runtime, 200 Page Downs each a full repaint, three rounds of a run without rules and
//   one with them (the best run of each); with rules: the default set, ten regular-expression rules and "(a+)+b" asked per painted row,
//   through the program's own wiring: p99_frame_ms, max_frame_ms, the same without_*, ratio = p99
//   with / p99 without,
//   and match_ms_per_frame (the time inside the rules, of the 600 frames). Of each longest frame:
//   its place among the 200 (max_frame_index), the window thread's processor time in it (_cpu_ms),
//   its wait for a processor while it could run (_run_queue_ms), the times it was preempted and
//   its page faults that read the disk (_major_faults).
// BM_RunawayRuleFrame: the rules of one frame of 60 rows of forty "a" and "!b" (without a "b" the
//   engine rejects the line at once) against the same set, the frame where
//   "(a+)+b" spends its step budget on the first row and is turned off: max_frame_ms.
// Goals: p99 with rules <= 1.2 x without, max_frame_ms <= 16. Without --file a 1.1 GiB log is
// generated in a temporary folder and removed at the end.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "mapped_paint_harness.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <string>
#include <vector>

#include "app/logs/highlight_rules_wiring.h"
#include "core/text/text_utf.h"
#include "logs/rules/highlight_rules.h"
#include "logs/rules/highlight_alerts.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_slots.h"
#include "view/state/pane_state.h"

namespace {

using namespace HighlightAlertRules;

std::string g_file;

struct Harness : MappedPaintHarness {
  Harness() { ready = ready && Open(g_file); }
};

Harness& H() {
  static Harness harness;
  return harness;
}

HighlightRule Regex(const std::u16string& pattern) {
  HighlightRule r;
  r.name = pattern;
  r.pattern = pattern;
  r.is_regex = 1;
  r.fg_color = 0x00AA00;
  return r;
}

// The default set, ten regular-expression rules that the log's lines rarely match, and the
// nested quantifier that backtracks without end over a run of "a".
void ActivateBenchRules() {
  HighlightRuleSet set;
  BuildDefaultRuleSet(&set);
  for (const char16_t* p : {u"HTTP/\\d\\.\\d\\s+[45]\\d\\d", u"user=\\d{7,}", u"\\bpanic\\b", u"timeout after \\d+s",
                            u"id=[0-9a-f]{32}", u"(?i)segfault", u"retry #\\d{3}", u"\\d+\\.\\d+\\.\\d+\\.\\d+:\\d{5}",
                            u"OOM killer", u"disk (full|quota)"})
    set.rules.push_back(Regex(p));
  set.rules.push_back(Regex(u"(a+)+b"));
  SetActiveRuleSet(&set);
  FreeCompiledRules(&set);
}

// The program's own wiring asks the rules per painted row; off, the slot is empty.
// The time spent inside the slot is summed, so the frame's cost splits into matching and the rest.
double g_matchMs = 0;
void WireRules(bool on) {
  if (!on) {
    G_ViewDataToolsSlots.matchLineVisual = {};
    return;
  }
  WireHighlightRules();
  auto wired = G_ViewDataToolsSlots.matchLineVisual;
  G_ViewDataToolsSlots.matchLineVisual = [wired](EditorSession* s, const std::u16string& text) {
    const double t0 = NowMs();
    HighlightRuleVisual v = wired(s, text);
    g_matchMs += NowMs() - t0;
    return v;
  };
}

struct Frames {
  double p99 = 0, max = 0;
  LongestStep longest;  // the frame of `max`, and what the window's thread did in it
};

// 200 Page Downs from the top, each a full repaint.
Frames PageDowns(EditorSession* s) {
  std::vector<double> ms;
  LongestStep longest;
  for (int i = 0; i < 200; ++i) {
    const ThreadUsage u0 = ThreadUsageNow();
    const double t0 = NowMs();
    PaneStateOf(s).TopLineValue = int64_t(i) * G_VisibleRows;
    PaintFrame(s);
    ms.push_back(NowMs() - t0);
    longest.Note(i, ms.back(), u0, ThreadUsageNow());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[size_t(double(ms.size() - 1) * 0.99)], ms.back(), longest};
}

// The same lines as a file for grep -c, the tool a user would count them with; removed after.
double GrepBurstMs(const std::vector<std::u16string>& lines) {
  const std::string folder = MakeTempFolder("quorvex-burst");
  if (folder.empty()) return -1;
  const std::string path = folder + "/burst.log";
  std::string bytes;
  for (const std::u16string& l : lines) bytes += Utf16ToUtf8(l) + "\n";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  const BenchMain::ToolRuns grep = BenchMain::BestOfThree("grep -c -F FATAL " + BenchMain::ShellQuoted(path));
  std::remove(path.c_str());
  rmdir(folder.c_str());
  return grep.count == int64_t(lines.size()) ? grep.bestMs : -1;
}

void BM_AlertBurst(benchmark::State& state) {
  HighlightRuleSet set;
  BuildDefaultRuleSet(&set);
  std::vector<std::u16string> lines;
  for (int i = 1; i <= 10000; ++i)
    lines.push_back(u"2026-08-21 12:00:00." + Utf8ToUtf16(std::to_string(100000 + i).substr(1)) +
                    u" [FATAL] Worker failure on thread " + Utf8ToUtf16(std::to_string(i)));
  double best = 1e18;
  for (auto _ : state) {
    ResetAlertState();
    const double t0 = NowMs();
    EvaluateLineListAlerts(&set, lines);
    best = std::min(best, NowMs() - t0);
    if (GetAlertCount() != 1) state.SkipWithError("the burst did not fold into one notification");
  }
  FreeCompiledRules(&set);
  state.counters["ms"] = best;
  const double grepMs = GrepBurstMs(lines);
  if (grepMs > 0) {
    state.counters["grep_ms"] = grepMs;
    state.counters["ratio"] = best / grepMs;
  }
}

// Three rounds, each a run without rules and a run with them, so both meet the same load; the
// best run of each by p99.
void BM_PaintWithRules(benchmark::State& state) {
  Harness& h = H();
  if (!h.ready) {
    state.SkipWithError("the file does not open as a mapped view");
    return;
  }
  ActivateBenchRules();
  Frames without{1e18, 1e18, {}}, with{1e18, 1e18, {}};
  g_matchMs = 0;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      WireRules(false);
      const Frames off = PageDowns(h.session);
      if (off.p99 < without.p99) without = off;
      WireRules(true);
      const Frames on = PageDowns(h.session);
      if (on.p99 < with.p99) with = on;
    }
  }
  WireRules(false);
  state.counters["without_p99_frame_ms"] = without.p99;
  state.counters["without_max_frame_ms"] = without.max;
  state.counters["p99_frame_ms"] = with.p99;
  state.counters["max_frame_ms"] = with.max;
  without.longest.Report(state, "without_max_frame");
  with.longest.Report(state, "max_frame");
  state.counters["match_ms_per_frame"] = g_matchMs / 600.0;
  if (without.p99 > 0) state.counters["ratio"] = with.p99 / without.p99;
}

void BM_RunawayRuleFrame(benchmark::State& state) {
  const std::u16string line = std::u16string(40, u'a') + u"!b";  // a "b" to look for, so it backtracks
  double worst = 0;
  for (auto _ : state) {
    ActivateBenchRules();  // compiled again: the nested rule is on
    const double t0 = NowMs();
    for (int row = 0; row < 60; ++row) MatchLineVisualForPaint(line, nullptr);
    worst = std::max(worst, NowMs() - t0);
    while (!TakeTurnedOffRuleName().empty()) {
    }
  }
  state.counters["max_frame_ms"] = worst;
}

}  // namespace

BENCHMARK(BM_AlertBurst)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PaintWithRules)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RunawayRuleFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  return BenchMain::RunBenchmarksOverLargeFile(argc, argv, &g_file, "quorvex-rules", [] {
    H().Close();
    ClearRuleSets();
  });
}
