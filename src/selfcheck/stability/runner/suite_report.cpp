// The closing lines of a stability run; see suite_report.h.
#include "selfcheck/stability/runner/suite_report.h"

#include <algorithm>

#include "core/work/background_op.h"
#include "search/editor/find/find_options.h"
#include "selfcheck/stability/stability_suite_run.h"
#include "shell/startup/ui_stall_stats.h"

namespace {

// Turns a finished run into its closing text. Ten of the status values come only from searching
// the failure text for the phrases below, so these lists and the groups' failure sentences must
// change together: a reworded sentence that matches no token reads as PASS. The layout, scroll and
// handler values come from flags in the run record, where a negative value can mean that a check
// did not apply. The telemetry figures come from process-wide counters, not from the run record.
constexpr std::string_view kEncodingTokens =
    "Encoding test alloc failed|ReadFileTextWithEncoding UTF-8 auto failed|UTF-8 auto detect mismatch|"
    "UTF-8 decoded text mismatch|UTF-8 line break detect mismatch|ReadFileTextWithEncoding UTF-16 auto failed|"
    "UTF-16 auto detect mismatch|UTF-16 decoded text mismatch|UTF-16 line break detect mismatch|"
    "ReadFileTextWithEncoding ANSI auto failed|ANSI auto detect mismatch|WriteDocumentToFileWithEncoding|roundtrip|"
    "Save requester extension|Save recent regression";
constexpr std::string_view kFindTokens =
    "CollectFindFilesRecursive|Find in files|Replace in files|Async find-files|Latest-wins test|Line-range|"
    "Find core route|Find/Replace layout";
constexpr std::string_view kDiffTokens =
    "BeginAsyncLargeDiff|Diff hunk|Diff next-hunk|Diff prev-hunk|Side-by-side diff|split alignment";

const char* PassOrFail(bool failed) { return failed ? "FAIL" : "PASS"; }

// Above 0 PASS, 0 FAIL, below 0 the skip word.
const char* ByFlag(int64_t flag, const char* skip) { return flag > 0 ? "PASS" : flag == 0 ? "FAIL" : skip; }

}  // namespace

int TextContainsAny(std::string_view text, std::string_view list) {
  size_t start = 0;
  // The bound includes the size so that an empty last token ends the loop normally. For "a|b",
  // size 3, the tokens start at 0 and 2, then start becomes 4 and the loop stops. An empty list
  // gives one empty token, which is skipped.
  while (start <= list.size()) {
    size_t end = list.find('|', start);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view token = list.substr(start, end - start);
    if (!token.empty() && text.find(token) != std::string_view::npos) return 1;
    start = end + 1;
  }
  return 0;
}

// The samples come by value, so sorting does not disturb the recorded latencies.
int64_t CancelSampleP95Of(std::vector<int64_t> samples) {
  if (samples.empty()) return -1;
  std::sort(samples.begin(), samples.end());
  // Integer division rounds down: 10 samples give 950 / 100 = 9, the largest one, and 40 samples
  // give 38, the second largest.
  const size_t index = std::min(samples.size() * 95 / 100, samples.size() - 1);
  return samples[index];
}

int64_t CancelSampleCount() { return int64_t(CancelLatencies().size()); }
int64_t CancelSampleP95() { return CancelSampleP95Of(CancelLatencies()); }

// Two lines differ from their neighbours. The scrollbar overview fails only on 0, so a negative
// flag reads as PASS and not as a skip. The main window handler is a skip on a negative flag
// unless the text holds "MainWindow handler", which makes it FAIL: a failure noted before the flag
// was set is not hidden that way.
std::string StabilityStatusLines(const StabilitySuiteRun& run) {
  const std::string& t = run.failureText;
  // Every text test is read off the failure text as it stands before the first line is added.
  const std::pair<const char*, const char*> lines[] = {
      {"encoding_io_status", PassOrFail(TextContainsAny(t, kEncodingTokens))},
      {"find_replace_status", PassOrFail(TextContainsAny(t, kFindTokens))},
      {"filter_status", PassOrFail(TextContainsAny(t, "Filter-as-you-type"))},
      {"csv_status", PassOrFail(TextContainsAny(t, "CSV "))},
      {"live_tail_status", PassOrFail(TextContainsAny(t, "Live Tail"))},
      {"json_status", PassOrFail(TextContainsAny(t, "JSON formatter"))},
      {"diff_status", PassOrFail(TextContainsAny(t, kDiffTokens))},
      {"macro_status", PassOrFail(TextContainsAny(t, "Macro "))},
      {"menu_dispatch_status", PassOrFail(TextContainsAny(t, "Menu dispatch"))},
      {"syntax_status", PassOrFail(TextContainsAny(t, "Syntax "))},
      {"scrollbar_overview_status", PassOrFail(run.scrollbarOverviewFlag == 0)},
      {"split_scroll_layout_status", ByFlag(run.splitScrollLayoutFlag, "SKIP_NO_UI")},
      {"vscroll_behavior_status", ByFlag(run.vscrollBehaviorFlag, "SKIP_NO_UI")},
      {"main_window_handler_status", run.mainWindowHandlerFlag < 0 && TextContainsAny(t, "MainWindow handler")
                                         ? "FAIL"
                                         : ByFlag(run.mainWindowHandlerFlag, "SKIP_NO_UI")},
      {"dpi_layout_status", ByFlag(run.dpiLayoutFlag, "SKIP_SCALE_1X")},
  };
  // Each pair becomes "name=value" with CR LF, in the order of the array.
  std::string out;
  for (const auto& [name, value] : lines) out += std::string(name) + "=" + value + "\r\n";
  return out;
}

std::string StabilityBuildLine() {
  return "Build: compiler_unicode=1, regex_supported=" + std::to_string(G_RegexAvailable ? 1 : 0) + "\r\n";
}

// With cancel_samples=0 the percentile reads -1, which keeps "nothing measured" apart from a
// latency of 0 ms.
std::string StabilityTelemetryLine() {
  return "Telemetry: cancel_samples=" + std::to_string(CancelSampleCount()) +
         ", cancel_p95_ms=" + std::to_string(CancelSampleP95()) + ", ui_stall_count=" + std::to_string(G_UiStallCount) +
         ", ui_stall_max_ms=" + std::to_string(G_UiStallMax) + "\r\n";
}
