// Filter-as-you-type; see line_filter.h.
#include "search/editor/filter/line_filter.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "core/buffer/buffer_find.h"
#include "core/document/session/editor_session.h"
#include "core/document/background/progress_records.h"
#include "core/document/background/progress_status.h"
#include "core/text/number_text.h"
#include "core/text/regex/regex.h"
#include "core/text/regex/regex_budget.h"
#include "core/work/background_op.h"
#include "search/editor/results/find_all.h"
#include "search/editor/filter/line_match.h"
#include "search/editor/filter/mapped_line_scan.h"
#include "search/editor/find/find_options.h"
#include "search/editor/results/search_session.h"
#include "search/editor/results/search_slots.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/rows/display_rows.h"
#include "view/rows/row_mappings.h"
#include "view/rows/split_panes.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_slots.h"
#include "view/paint/viewport_cache.h"
#include "tabular/state/table_state.h"
#include "logs/state/live_tail_state.h"
#include "search/state/line_filter_state.h"
#include "search/state/find_texts_state.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"

namespace {

// The state of the one filter run there can be at a time, shared by BeginAsyncLineFilter, the
// steps and FinishLineFilter. The revision pins the text the run was started on, and the token
// ties it to its background operation. The session is a plain pointer that may outlive its tab, so
// the steps and the finish check it with FindOpenSession before use.
struct LineFilterTask {
  int active = 0, cancel = 0;
  int64_t token = 0;
  EditorSession* session = nullptr;
  std::u16string pattern;
  int64_t flags = 0;
  int64_t totalLines = 1, currentLine = 0, visible = 0, revision = 0, percent = 0;
  std::unique_ptr<LineMatcher> matcher;
  std::unique_ptr<RegexBudget> budget;  // the run's matching steps, every step and the scan charged
  int failed = 0;
  std::u16string stopReason;  // the match error that ended the run, "" when none did
  std::vector<int32_t> bufferA, bufferB;  // line -> visible, visible -> line
  MappedScanWorker scan;                  // a mapped document's run
};

LineFilterTask g_task;

bool IsActive(const EditorSession* s) { return s && s == ActiveSearchSession(); }

void Status(const EditorSession* s, const std::u16string& text) {
  if (IsActive(s)) SearchStatus(text);
}

bool TaskOn(const EditorSession* s) { return g_task.active && g_task.session == s; }

void ResetCsvGrid(EditorSession* s) {
  if (G_ViewTabularSlots.resetCsvGridState) G_ViewTabularSlots.resetCsvGridState(s, 1);
}

void DropCsvSort(EditorSession* s) {
  if (G_SearchShellSlots.resetCsvSortState) G_SearchShellSlots.resetCsvSortState(s);
}

// Both maps or neither: a failed allocation releases the pair. The first map starts at -1, which
// means hidden. Entries are 32-bit, and with the limit at 2^31 lines the highest index, 2^31 - 1,
// still fits.
bool Allocate(std::vector<int32_t>& a, std::vector<int32_t>& b, int64_t n) {
  n = std::max<int64_t>(1, n);
  if (n > G_LineFilterMaxLines) return false;
  try {
    a.assign(size_t(n), -1);
    b.assign(size_t(n), 0);
    return true;
  } catch (const std::bad_alloc&) {
    std::vector<int32_t>().swap(a);
    std::vector<int32_t>().swap(b);
    return false;
  }
}

void ShowProgress() {
  LineFilterProgress& p = G_LineFilterProgress;
  p.active = g_task.active;
  p.filterText = g_task.pattern;
  p.totalLines = std::max<int64_t>(1, g_task.totalLines);
  p.linesDone = g_task.currentLine;
  p.visibleLines = g_task.visible;
  FormatProgressStatus();
  // Copied back only after FormatProgressStatus has run on the record filled above.
  g_task.percent = p.percent;
}

// The view after new maps or none: caches, caret on a visible line, scroll bars, repaint.
void RefreshViewAfterMaps(EditorSession* s) {
  ResetDisplayRowCaches(s);
  InvalidateViewportCache(s);
  ClampSessionCaret(s);
  // The caret may stand on a line the new maps hide. The column goes to 0 then, because the old
  // one belonged to another line.
  if (!IsLineVisibleInFilter(s, CaretOf(s).caretLine)) {
    CaretOf(s).caretLine = FindNearestVisibleLine(s, CaretOf(s).caretLine, 1);
    CaretOf(s).caretColumn = 0;
  }
  EnsureCaretVisible(s);
  UpdateScrollBars(s, 1);
  RefreshActiveEditor();
}

// A run ends either by its own flag or because its token has gone stale as a background operation.
bool Cancelled() { return g_task.cancel || IsBackgroundOpStale(g_task.token); }

// The inline run over every line of the session into its own maps.
void FilterInline(EditorSession* s, const std::u16string& text, int64_t flags, int64_t n) {
  // A background run of the same session is torn down first, or it could later install its maps
  // over the ones built here. Its operation is ended only if it is still the filter's own.
  if (g_task.active && g_task.session == s) {
    if (IsBackgroundOpKind(kOpLineFilter, g_task.token)) {
      EndBackgroundOp(g_task.token);
      ClearTempStatusText();
    }
    FreeLineFilterState(0);
  }
  SessionLineFilter& f = LineFilterOf(s);
  f.filterText = text;
  f.filterFlags = flags;
  f.visibleCount = 0;
  f.builtAtRevision = s->serials.textRevision;
  f.filterState[1] = 0;
  // Without maps all lines count as visible; EnsureLineFilterIndex has already set filterState[0]
  // to 0 on this path.
  if (!EnsureLineFilterIndex(s, n)) {
    f.visibleCount = n;
    Status(s, u"Filter: out of memory.");
    return;
  }
  LineMatcher matcher;
  if (!matcher.Prepare(text, flags)) {
    ClearLineFilter(s);
    Status(s, u"Filter: invalid regex.");
    return;
  }
  int64_t visible = 0;
  // Declared outside the loop, so all lines draw on one budget.
  const RegexBudgetScope budget;
  for (int64_t line = 0; line < n; ++line) {
    const int matched = matcher.Matches(GetSessionLine(s, line));
    if (matched < 0) {
      ClearLineFilter(s);
      Status(s, u"Filter: search stopped: " + RegexLastError());
      return;
    }
    if (!matched) continue;
    // With five lines of which 1 and 3 match, lineMap becomes -1, 0, -1, 1, -1, viewToDocument
    // begins 1, 3, and visibleCount ends as 2.
    f.lineMap[size_t(line)] = int32_t(visible);
    f.viewToDocument[size_t(visible)] = int32_t(line);
    ++visible;
  }
  f.visibleCount = visible;
  // Set last, once both maps and the count agree.
  f.filterState[0] = 1;
  ResetCsvGrid(s);
  if (IsActive(s)) {
    ResetDisplayRowCaches(s);
    InvalidateViewportCache(s);
  }
  ShellRequestStatusRefresh();
}

}  // namespace

int IsLineFilterRunning(const EditorSession* s) { return g_task.active && (!s || g_task.session == s) ? 1 : 0; }

// Only raises the flag. The next step sees it through Cancelled() and lets FinishLineFilter do the
// teardown.
void CancelLineFilter() {
  if (g_task.active) g_task.cancel = 1;
}

// Reuses maps that are long enough, which may leave them longer than n. Only lineMap is reset,
// since a run overwrites viewToDocument from index 0 and just the first visibleCount entries
// count.
int EnsureLineFilterIndex(EditorSession* s, int64_t n) {
  if (!s) return 0;
  n = std::max<int64_t>(1, n);
  SessionLineFilter& f = LineFilterOf(s);
  if (int64_t(f.lineMap.size()) >= n && int64_t(f.viewToDocument.size()) >= n) {
    std::fill_n(f.lineMap.begin(), size_t(n), -1);
    return 1;
  }
  // The old pair goes before the new one is allocated, so the two never take memory together.
  FreeLineFilterIndex(s);
  return Allocate(f.lineMap, f.viewToDocument, n) ? 1 : 0;
}

void FreeLineFilterIndex(EditorSession* s) {
  if (!s) return;
  // Swapping with an empty vector gives the memory back, which clear() would not.
  std::vector<int32_t>().swap(LineFilterOf(s).lineMap);
  std::vector<int32_t>().swap(LineFilterOf(s).viewToDocument);
  LineFilterOf(s).filterState[0] = 0;
}

int AllocLineFilterTaskBuffers(int64_t n) { return Allocate(g_task.bufferA, g_task.bufferB, n) ? 1 : 0; }

void FreeLineFilterState(int keepTask) {
  // The scan must go first: its worker charges the budget through a raw pointer into this task,
  // and Drop cancels it and waits until it has ended. Resetting the budget before that would leave
  // the worker with a dangling pointer.
  g_task.scan.Drop();
  g_task.matcher.reset();
  g_task.budget.reset();
  g_task.stopReason.clear();
  std::vector<int32_t>().swap(g_task.bufferA);
  std::vector<int32_t>().swap(g_task.bufferB);
  g_task.currentLine = g_task.visible = g_task.percent = 0;
  g_task.failed = 0;
  // With keepTask the buffers and counters go, but the run keeps its token, session, pattern and
  // revision.
  if (!keepTask) {
    g_task.active = g_task.cancel = 0;
    g_task.token = 0;
    g_task.session = nullptr;
    g_task.pattern.clear();
    g_task.flags = 0;
    g_task.totalLines = 1;
    g_task.revision = 0;
    G_LineFilterProgress = LineFilterProgress{};
  }
}

// Back to showing every line: the maps are released, and the CSV column filter and sort are reset
// with them. The filterAsYouType switch and the stored text stay as they are.
void ClearLineFilter(EditorSession* s) {
  if (!s) return;
  FreeLineFilterIndex(s);
  if (!TableModeOf(s).CsvFilterPatterns.empty() && G_SearchShellSlots.resetCsvColumnFilter)
    G_SearchShellSlots.resetCsvColumnFilter(s);
  DropCsvSort(s);
  SessionLineFilter& f = LineFilterOf(s);
  f.visibleCount = GetSessionLineCount(s);
  f.builtAtRevision = s->serials.textRevision;
  f.filterState[1] = 0;
  ResetCsvGrid(s);
  ShellRequestStatusRefresh();
}

// Chooses between clearing, doing nothing, showing every line, a background run and an inline
// pass. Without force, a request that matches the stored text, flags and revision returns early.
void ApplyLineFilter(EditorSession* s, int force) {
  if (!s) return;
  SessionLineFilter& f = LineFilterOf(s);
  if (!IsLineFilterActive(s)) {
    if (TaskOn(s)) g_task.cancel = 1;
    ClearLineFilter(s);
    return;
  }
  const std::u16string text = FindTextsOf(s).SearchText;
  const int64_t flags = GetFindFlags(s);
  // filterState[1] is 1 while a background run builds. The shortcut is off then, because the
  // stored text and flags already name a run whose maps are not installed yet.
  if (!force && !f.filterState[1] && f.builtAtRevision == s->serials.textRevision && f.filterText == text &&
      f.filterFlags == flags)
    return;
  DropCsvSort(s);
  const int64_t n = std::max<int64_t>(1, GetSessionLineCount(s));
  // Empty text has to be handled before any matcher is used: LineMatcher finds nothing for an
  // empty plain pattern, so a pass would hide every line.
  if (text.empty()) {
    if (TaskOn(s) && IsBackgroundOpKind(kOpLineFilter, g_task.token)) g_task.cancel = 1;
    f.filterText.clear();
    f.filterFlags = 0;
    f.visibleCount = n;
    f.builtAtRevision = s->serials.textRevision;
    f.filterState[1] = 0;
    FreeLineFilterIndex(s);
    ResetCsvGrid(s);
    return;
  }
  // A mapped file is scanned on workers, which count its lines themselves: an inline pass would
  // stop at the lines its index has reached so far.
  if (IsActive(s) && (n >= kLineFilterInlineLimit || IsMappedLargeFile(s))) {
    if (BeginAsyncLineFilter(s, text, flags)) return;
    IsBackgroundOpRunning();
    // When another kind of operation holds the background, the filter is left alone. Any other
    // refusal falls through to the inline pass.
    if (G_RunningBackgroundKind.load() != kOpNone && G_RunningBackgroundKind.load() != kOpLineFilter) return;
  }
  FilterInline(s, text, flags, n);
}

int BeginAsyncLineFilter(EditorSession* s, const std::u16string& pattern, int64_t flags) {
  if (!s) return 0;
  IsBackgroundOpRunning();
  const int running = G_RunningBackgroundKind.load();
  if (running != kOpNone && running != kOpLineFilter) return 0;
  // A run still going (an edit re-applies while one builds) ends as cancelled first.
  if (g_task.active) {
    g_task.cancel = 1;
    FinishLineFilter(g_task.session);
  }
  const int64_t total = std::max<int64_t>(1, GetSessionLineCount(s));
  DropCsvSort(s);
  FreeLineFilterState(0);
  // Allocated before BeginBackgroundOp, so running out of memory here leaves no operation to end.
  if (!AllocLineFilterTaskBuffers(total)) {
    Status(s, u"Filter: out of memory.");
    return 0;
  }
  g_task.token = BeginBackgroundOp(kOpLineFilter);
  g_task.active = 1;
  g_task.cancel = 0;
  g_task.session = s;
  g_task.pattern = pattern;
  g_task.flags = flags;
  g_task.totalLines = total;
  g_task.revision = s->serials.textRevision;
  SessionLineFilter& f = LineFilterOf(s);
  f.filterText = pattern;
  f.filterFlags = flags;
  // Marks the session as building until FinishLineFilter clears it.
  f.filterState[1] = 1;
  if (pattern.empty()) f.visibleCount = GetSessionLineCount(s);
  ShellRequestStatusRefresh();
  g_task.matcher = std::make_unique<LineMatcher>();
  g_task.budget = std::make_unique<RegexBudget>();
  if (!g_task.matcher->Prepare(pattern, flags)) {
    g_task.failed = 1;
    FinishLineFilter(s);
    // Written after FinishLineFilter, which calls ClearTempStatusText and has no stop reason to
    // report here.
    Status(s, u"Filter: invalid regex.");
    return 0;
  }
  if (IsMappedLargeFile(s)) {
    // The bytes are scanned on worker threads, which build the maps; the steps poll them.
    std::vector<int32_t>().swap(g_task.bufferA);
    std::vector<int32_t>().swap(g_task.bufferB);
    auto scan = std::make_unique<MappedLineScan>();
    scan->path = s->largeIndex.path;
    scan->from = s->largeIndex.textStart;
    scan->pattern = pattern;
    scan->flags = flags;
    scan->linesOnly = true;
    scan->buildMaps = true;
    // A lower bound only: BuildMaps makes the map longer when the workers count more lines than
    // the session's total.
    scan->mapLines = total;
    scan->budget = g_task.budget.get();
    // If no helper takes the work, Start runs the whole scan before returning, and the first step
    // finds it finished.
    g_task.scan.Start(std::move(scan));
  }
  ShowProgress();
  UpdateCommandStates();
  return 1;
}

// Moves the run on by one step, either polling the mapped scan or matching a slice of lines. It
// works on the run's own session, whichever one is passed.
void AsyncLineFilterStep(EditorSession* s) {
  if (!g_task.active) return;
  if (!s) s = g_task.session;
  if (!s || !FindOpenSession(s)) {
    g_task.cancel = 1;
    // With null, FinishLineFilter falls back to the task's session, drops it if it is closed, and
    // still ends the operation.
    FinishLineFilter(nullptr);
    return;
  }
  if (s != g_task.session) s = g_task.session;
  // After an edit the line numbers gathered so far may no longer fit the text.
  if (!LineFilterOf(s).filterAsYouType || s->serials.textRevision != g_task.revision) g_task.cancel = 1;
  if (g_task.scan.Running()) {
    if (Cancelled()) {
      FinishLineFilter(s);
      return;
    }
    const MappedLineScan* scan = g_task.scan.Peek();
    if (!g_task.scan.Finished()) {
      // Workers report bytes, so the line is an estimate: 20,000 lines with 3 MB of 12 MB done
      // gives 5,000. The max avoids dividing by zero for an empty range.
      g_task.currentLine = g_task.totalLines * scan->bytesDone.load() / std::max<int64_t>(1, scan->totalBytes);
      g_task.visible = scan->hitsFound.load();
      ShowProgress();
      return;
    }
    // Take empties the worker. FinishLineFilter would refuse to install the maps while the scan
    // still counts as running.
    std::unique_ptr<MappedLineScan> done = g_task.scan.Take();
    if (done->status == kMappedScanDone) {
      g_task.bufferA = std::move(done->lineToVisible);
      g_task.bufferB = std::move(done->visibleToLine);
      g_task.visible = done->hitsFound.load();
      g_task.currentLine = g_task.totalLines;
    } else if (done->status == kMappedScanMatchError) {
      g_task.failed = 1;
      g_task.stopReason = done->matchError;
    } else {
      // Neither done nor a match error, for instance unreadable pages or no memory for the maps:
      // ended like a cancel.
      g_task.cancel = 1;
    }
    ShowProgress();
    FinishLineFilter(s);
    return;
  }
  const int64_t sliceStart = SearchStepNow();
  int64_t sliceLines = 0;
  // The budget lives in the task between steps, so the slices together spend one budget, not one
  // each.
  const RegexBudgetScope charged(g_task.budget.get());
  while (g_task.active) {
    if (Cancelled() || g_task.currentLine >= g_task.totalLines) {
      FinishLineFilter(s);
      return;
    }
    const int64_t line = g_task.currentLine;
    const int matched = g_task.matcher ? g_task.matcher->Matches(GetSessionLine(s, line)) : 0;
    if (matched < 0) {
      g_task.failed = 1;
      g_task.stopReason = RegexLastError();
      FinishLineFilter(s);
      return;
    }
    if (matched) {
      // The buffers were sized for the line total at the start. A hit beyond them cancels the run
      // instead of writing past the end.
      if (line >= int64_t(g_task.bufferA.size()) || g_task.visible >= int64_t(g_task.bufferB.size())) {
        g_task.cancel = 1;
        break;
      }
      g_task.bufferA[size_t(line)] = int32_t(g_task.visible);
      g_task.bufferB[size_t(g_task.visible)] = int32_t(line);
      ++g_task.visible;
    }
    ++g_task.currentLine;
    // currentLine is where the next step resumes. At 320 lines a slice, 12,000 lines take at least
    // 38 steps.
    if (SearchSliceSpent(++sliceLines, kLineFilterSliceLines, sliceStart)) break;
  }
  ShowProgress();
  if (g_task.currentLine >= g_task.totalLines) FinishLineFilter(s);
}

// Every background run ends here, whether complete, cancelled or failed. Token and stop reason are
// copied first because FreeLineFilterState wipes the task before they are needed.
void FinishLineFilter(EditorSession* s) {
  if (!g_task.active) return;
  if (!s) s = g_task.session;
  if (s && !FindOpenSession(s)) s = nullptr;
  // False once another operation has taken over; its status text and token must then be left
  // alone.
  const bool current = IsBackgroundOpKind(kOpLineFilter, g_task.token) != 0;
  const bool cancelled = Cancelled();
  const int64_t token = g_task.token;
  const std::u16string stopReason = g_task.stopReason;
  // A single failed condition discards the new maps, including an edit since the start or a scan
  // still at work.
  const bool install = !cancelled && current && !g_task.failed && s && LineFilterOf(s).filterAsYouType &&
                       s->serials.textRevision == g_task.revision && !g_task.scan.Running();
  if (install) {
    SessionLineFilter& f = LineFilterOf(s);
    // Both maps, the count and the revision change in one go on the GUI thread, so the view never
    // pairs a new map with an old one.
    f.lineMap = std::move(g_task.bufferA);
    f.viewToDocument = std::move(g_task.bufferB);
    f.filterText = g_task.pattern;
    f.filterFlags = g_task.flags;
    f.visibleCount = g_task.visible;
    f.builtAtRevision = g_task.revision;
    f.filterState[0] = 1;
    ResetCsvGrid(s);
    MarkSessionChanged(s, kDirtyAll);
  }
  if (current && s) LineFilterOf(s).filterState[1] = 0;
  if (install) {
    ShellRequestStatusRefresh();
    if (IsActive(s)) RefreshViewAfterMaps(s);
  }
  FreeLineFilterState(0);
  if (current) {
    EndBackgroundOp(token);
    ClearTempStatusText();
    UpdateCommandStates();
    if (s) UpdateScrollBars(s, 0);
  }
  if (install && IsActive(s))
    SearchStatus(u"Filter: matched " + FormatIntU16(LineFilterOf(s).visibleCount) + u"/" +
                 FormatIntU16(GetSessionLineCount(s)) + u" lines.");
  else if (!install && cancelled && IsActive(s))
    SearchStatus(u"Filter: canceled.");
  else if (!stopReason.empty() && IsActive(s))
    SearchStatus(u"Filter: search stopped: " + stopReason);
}

void SetFilterAsYouType(EditorSession* s, int on) {
  if (!s) return;
  on = on ? 1 : 0;
  SessionLineFilter& f = LineFilterOf(s);
  if (f.filterAsYouType == on) {
    if (on) ApplyLineFilter(s, 0);
    return;
  }
  if (on && IsSplitViewActive(s)) ToggleSplitView(s, 0, 0);
  // Returns before filterAsYouType is written, so a refused request leaves the filter off.
  if (on && LiveTailOf(s).LiveTailEnabledState) {
    SearchStatus(u"Filter: unavailable while Live Tail is active.");
    return;
  }
  f.filterAsYouType = on;
  // Remembered before the maps change, and put back below once the caches are reset.
  int64_t line = CaretOf(s).caretLine, column = CaretOf(s).caretColumn;
  if (on) {
    ApplyLineFilter(s, 1);
    if (!IsLineVisibleInFilter(s, line)) {
      line = FindNearestVisibleLine(s, line, 1);
      column = 0;
    }
  } else {
    if (TaskOn(s)) g_task.cancel = 1;
    ClearLineFilter(s);
  }
  ResetDisplayRowCaches(s);
  InvalidateViewportCache(s);
  CaretOf(s).caretLine = line;
  CaretOf(s).caretColumn = column;
  const int64_t rows = GetDisplayLineCount(s, 0);
  const int64_t fit = GetActivePaneVisibleRows(s);
  // The caret's row becomes the top row unless that would leave blank space below: with 100 rows
  // and 30 fitting, row 95 gives 70, while row 12 stays 12.
  const int64_t top = std::min(LogicalToVisualRow(s, line, column), std::max<int64_t>(0, rows - fit));
  SetPaneTopLine(0, std::max<int64_t>(0, top), s);
  ClampSessionCaret(s);
  EnsureCaretVisible(s);
  if (G_ViewShellSlots.updateModeMenuChecks) G_ViewShellSlots.updateModeMenuChecks();
  UpdateCommandStates();
  ShellUpdateMainWindowTitle(s);
  ShellUpdateStatusBar();
  UpdateScrollBars(s, 1);
  RefreshActiveEditor();
}
