// The stability suite's group table; see suite_entries.h.
#include "selfcheck/stability/runner/suite_entries.h"

#include "core/text/text_utf.h"
#include "selfcheck/stability/csv_table_mode_checks.h"
#include "selfcheck/stability/diff_view_checks.h"
#include "selfcheck/stability/files/find_cancel_checks.h"
#include "selfcheck/stability/files/find_in_files_checks.h"
#include "selfcheck/stability/files/save_encoding_checks.h"
#include "selfcheck/stability/highlight/syntax_preview_checks.h"
#include "selfcheck/stability/find/find_route_checks.h"
#include "selfcheck/stability/json_formatter_checks.h"
#include "selfcheck/stability/live_tail_checks.h"
#include "selfcheck/stability/ui/main_window_handler_checks.h"
#include "selfcheck/stability/ui/split_scroll_checks.h"
#include "selfcheck/stability/ui/toolbar_theme_checks.h"
#include "selfcheck/stability/log_level_filter_checks.h"
#include "selfcheck/stability/macros/macro_checks.h"
#include "selfcheck/stability/overview_menu_checks.h"
#include "selfcheck/stability/sessions/session_checks.h"
#include "selfcheck/stability/time_delta_checks.h"

namespace {

// The CSV block keeps its own failure list; its lines join the run's failure text.
void RunCsvTableModeGroup(StabilitySuiteRun& run) {
  // The block is given the tab, session and scratch folder but not the run record, so its UTF-16
  // lines are converted and handed to Fail one by one. The csv status line depends on "CSV "
  // appearing in that text.
  StabilityBlockResult result;
  RunCsvTableModeChecks(run.tab, run.session, run.scratchFolder, result);
  for (const std::u16string& line : result.failures) run.Fail(Utf16ToUtf8(line));
}

void RunToolbarThemeGroup(StabilitySuiteRun& run) {
  RunToolbarThemeChecks(run);
}

// Both checks share one table entry, so the suite's test of `ended` does not come between them:
// the menu checks run even if the overview checks ended the run.
void RunOverviewAndMenuGroup(StabilitySuiteRun& run) {
  RunScrollOverviewChecks(run);
  RunMenuDispatchChecks(run);
}

// The three calls match the three flags listed in this group's table row; a check added here with
// a flag of its own needs that flag in the row too.
void RunSplitScrollGroup(StabilitySuiteRun& run) {
  RunSplitLayoutChecks(run);
  RunVScrollBehaviorChecks(run);
  RunDpiLayoutChecks(run);
}

// The find bar's result shows in the status lines only through the words "Find/Replace layout" in
// the failure text, while the handler's has mainWindowHandlerFlag as well.
void RunFindBarAndHandlerGroup(StabilitySuiteRun& run) {
  RunFindBarLayoutChecks(run);
  RunMainWindowHandlerChecks(run);
}

using R = StabilitySuiteRun;

}  // namespace

void RunStabilityGroupEntry(const StabilityGroupEntry& entry, StabilitySuiteRun& run) {
  if (entry.run) {
    entry.run(run);
    return;
  }
  run.Fail(std::string(entry.name) + " checks: not built.");
  // Each entry is a pointer to a member, applied to this run's record. The value must be 0 and not
  // negative, because the status lines read a negative layout flag as a skip.
  for (int64_t StabilitySuiteRun::*flag : entry.flags) run.*flag = 0;
}

// Built on the first call and kept; the row order is the run order. For an entry without a
// function the name also decides the status lines, which search the failure text: "CSV table mode
// checks: not built." holds "CSV " and fails csv_status, and the "Find core route and
// Filter-as-you-type" row fails both find_replace_status and filter_status.
const std::vector<StabilityGroupEntry>& StabilityGroupEntries() {
  static const std::vector<StabilityGroupEntry> entries = {
      {"Save requester extension", RunSaveDialogExtensionChecks, {}},
      {"Encoding", RunEncodingChecks, {}},
      {"Find in files", RunFindInFilesChecks, {}},
      {"Find in files cancellation", RunFindCancelChecks, {}},
      {"Find core route and Filter-as-you-type", RunFindRouteChecks, {}},
      {"CSV table mode", RunCsvTableModeGroup, {}},
      {"Log level and log filter", RunLogLevelFilterChecks, {}},
      {"Live Tail", RunLiveTailChecks, {}},
      {"JSON formatter", RunJsonFormatterChecks, {}},
      {"Session lifecycle", RunSessionChecks, {}},
      {"Syntax highlighting", RunSyntaxPreviewChecks, {}},
      {"Split layout", RunSplitScrollGroup, {&R::splitScrollLayoutFlag, &R::vscrollBehaviorFlag, &R::dpiLayoutFlag}},
      {"Find/Replace layout and MainWindow handler", RunFindBarAndHandlerGroup, {&R::mainWindowHandlerFlag}},
      {"Time-delta parser", RunTimeDeltaParserChecks, {}},
      {"Async diff", RunAsyncDiffChecks, {}},
      {"Side-by-side diff", RunSideBySideDiffChecks, {}},
      {"Scroll bar overview and Menu dispatch", RunOverviewAndMenuGroup, {&R::scrollbarOverviewFlag}},
      {"Macro recording", RunMacroRecordingChecks, {}},
  };
  return entries;
}

// A static, so the reference stays valid for the whole run. The entry has no flags and its name
// matches no status token, so an unbuilt toolbar group would show only in the failure text.
const StabilityGroupEntry& StabilityToolbarEntry() {
  static const StabilityGroupEntry entry = {"Toolbar theme and icon", RunToolbarThemeGroup, {}};
  return entry;
}
