// The scroll overview; see scroll_overview.h.
#include "view/chrome/scroll_overview.h"

#include <algorithm>

#include "core/document/session/editor_session.h"
#include "core/document/background/progress_records.h"
#include "core/document/background/progress_status.h"
#include "core/work/background_op.h"
#include "view/rows/display_rows.h"
#include "view/rows/row_mappings.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "search/state/line_filter_state.h"
#include "search/state/find_marks_state.h"
#include "search/state/find_texts_state.h"

namespace {

// An unset slot counts as a hidden find bar, so no highlight is assumed.
bool HighlightOn() {
  return G_ViewShellSlots.findBarVisible && G_ViewShellSlots.findBarVisible() && !G_FindHighlightsDismissed;
}

// Calling an empty std::function throws, so an unset slot yields an empty list instead.
std::vector<int64_t> Lines(const std::function<std::vector<int64_t>(EditorSession*)>& slot, EditorSession* s) {
  return slot ? slot(s) : std::vector<int64_t>{};
}

// Takes the snapshot that decides whether the marks are still current: UpdateScrollOverview
// compares a fresh one with the one Build stored. The line lists enter by their size alone; the
// dirty flag and force cause a rebuild even when the snapshots are equal. Anything new that Build
// draws from needs a field here.
ScrollOverviewInputs InputsOf(EditorSession* s, int64_t height, size_t fileResults, size_t hunks) {
  ScrollOverviewInputs in;
  in.session = s;
  in.height = height;
  if (!s) return in;
  in.total = std::max<int64_t>(1, GetDisplayLineCount(s, 0));
  in.revision = s->serials.textRevision;
  in.findStamp = FindTextsOf(s).findRevision;
  in.fileResults = int64_t(fileResults);
  in.matches = int64_t(FindMarksOf(s).matchesByLine.size());
  in.hunks = int64_t(hunks);
  in.currentHunk = G_ViewSearchSlots.currentDiffHunk ? G_ViewSearchSlots.currentDiffHunk() : -1;
  in.filterActive = LineFilterOf(s).filterAsYouType;
  in.filterApplied = LineFilterOf(s).filterState[0];
  in.wrapMode = G_WordWrapMode;
  in.highlight = HighlightOn() ? 1 : 0;
  return in;
}

// Lines without a display row, or with a row outside the total, leave no mark. Several lines may
// share a pixel, which simply stays set.
void Mark(EditorSession* s, std::vector<uint8_t>& marks, int64_t line, int64_t total, int64_t height) {
  const int64_t row = DocLineToDisplayRow(s, line);
  if (row < 0 || row >= total) return;
  marks[size_t(OverviewPixelOfRow(row, total, height))] = 1;
}

void Build(EditorSession* s, int64_t height, const std::vector<int64_t>& fileLines, const std::vector<int64_t>& hunks) {
  ScrollOverview& o = G_ScrollOverview;
  height = std::max<int64_t>(1, height);
  // Assigning both resizes the strips and wipes the marks of the previous build.
  for (std::vector<uint8_t>* marks : {&o.search, &o.diff, &o.activeDiff}) marks->assign(size_t(height), 0);
  o.height = height;
  o.dirty = 0;
  // Stored before the early return below, so a wrapped view also counts as built and is not
  // rebuilt on each update.
  o.built = InputsOf(s, height, fileLines.size(), hunks.size());
  // Under word wrap the three strips stay all zero.
  if (!s || IsWordWrapActive(s)) return;
  const int64_t total = o.built.total;
  // In-file matches depend on the highlight being on; the file result lines below are marked
  // regardless of it.
  if (o.built.highlight)
    for (const auto& [line, columns] : FindMarksOf(s).matchesByLine)
      if (!columns.empty()) Mark(s, o.search, line, total, height);
  for (const int64_t line : fileLines) Mark(s, o.search, line, total, height);
  const int64_t current = o.built.currentHunk;
  for (size_t i = 0; i < hunks.size(); ++i) {
    Mark(s, o.diff, hunks[i], total, height);
    // The current hunk is marked in both strips, so diff stays complete without activeDiff.
    if (int64_t(i) == current) Mark(s, o.activeDiff, hunks[i], total, height);
  }
}

// Kind and percent both stay 0 unless the running job reports progress, which also clears what a
// finished job had published.
void PublishProgress() {
  int64_t percent = 0, kind = 0;
  const int running = G_RunningBackgroundKind.load();
  switch (running) {
    case kOpLineFilter:
      if (G_LineFilterProgress.active) percent = G_LineFilterProgress.percent, kind = kOpLineFilter;
      break;
    default:
      if (BackgroundJobPercent(running, percent)) kind = running;  // a job that reports its own (the sort, the diff)
      break;
  }
  // Percent is stored before kind, so a reader that loads a new kind and then the percent does not
  // get a percent older than that kind.
  G_ScrollProgressPercent.store(std::clamp<int64_t>(percent, 0, 100));
  G_ScrollProgressKind.store(kind);
}

}  // namespace

// Using height - 1 and total - 1 puts the first row on pixel 0 and the last on the bottom pixel:
// with 1001 rows and a height of 101, row 500 lands on 50 and row 1000 on 100.
int64_t OverviewPixelOfRow(int64_t row, int64_t total, int64_t height) {
  height = std::max<int64_t>(1, height);
  const int64_t y = total > 1 ? int64_t(double(row) * double(height - 1) / double(total - 1)) : 0;
  return std::clamp<int64_t>(y, 0, height - 1);
}

void BuildScrollOverviewMarkers(EditorSession* s, int64_t height) {
  s = GetSessionOrActive(s);
  Build(s, height, Lines(G_ViewSearchSlots.findInFilesLines, s), Lines(G_ViewSearchSlots.diffHunkLines, s));
}

void UpdateScrollOverview(EditorSession* s, int force, int64_t height) {
  // The active session takes precedence; the argument counts only when there is none.
  if (EditorSession* active = GetSessionOrActive(nullptr)) s = active;
  if (!s) return;
  // Build raises the height in the same way before storing it. Without this, a height of 0 would
  // differ from the stored 1 on every call and force a rebuild each time.
  height = std::max<int64_t>(1, height);
  const std::vector<int64_t> fileLines = Lines(G_ViewSearchSlots.findInFilesLines, s);
  const std::vector<int64_t> hunks = Lines(G_ViewSearchSlots.diffHunkLines, s);
  // Published on each call, before the comparison, since progress moves while the marks stay the
  // same.
  PublishProgress();
  if (force || G_ScrollOverview.dirty || !(InputsOf(s, height, fileLines.size(), hunks.size()) == G_ScrollOverview.built))
    Build(s, height, fileLines, hunks);
}
