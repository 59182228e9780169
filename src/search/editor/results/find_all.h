// Find All over all tabs: every match of the find text in every open tab, collected into the
// search results panel as a background operation of kind 3 of the active tab, in slices of at
// most 128 matches or 10 ms on the GUI thread, stepped by the 16 ms timer.
//
// The tabs are visited from the starting tab in the search direction, wrapping round; the starting
// tab is searched from the caret (or the selection's edge) with wrap, so its matches before the
// caret come last; each other tab from its start (forwards) or end (backwards). A tab of a mapped
// large file has no piece table: its bytes are scanned on worker threads (search/editor/filter/mapped_line_scan.h)
// which the step starts and polls; the scan's thread also makes the tab's results (entries and
// panel matches, previews included, search/editor/results/mapped/mapped_tab_results.h), which the
// step then hands on to the list and the panel as whole blocks, for kFindAllHandOnMs a step at the
// most. An editable tab that is still the whole text of its mapped file (a big file's time-sliced
// open, unedited) is scanned the same way, in a view of its own, its hits counted in UTF-16 units,
// when the find text holds no line break; its scan stands only when the document is still the
// text it scanned, with the same lines (a lone CR ends a line of the document, not of the scan):
// else the tab is searched match by match as the others are. At most 1,000,000 results are kept (the
// panel's design size); the rest are counted and the finish says so. The whole run has one budget
// of matching steps (core/text/regex/regex_budget.h) over every tab and step; a match error (its
// limits, or the budget spent) ends the run with "Find All: search stopped: <reason>", the
// matches found before it listed.
//
// Esc (CancelBackgroundOperation) sets the task's cancel field; a stale token ends the task at
// its next step. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

inline constexpr int64_t kFindAllKeepLimit = 1000000;
inline constexpr int64_t kFindAllSliceMatches = 128;
// How long a step hands on a scanned tab's results at the most, their rows projected share by
// share within it (a fixed count per step either left the step idle or ran past its frame on a
// busy machine); less on a busy machine and after other work in the frame.
inline constexpr int64_t kFindAllHandOnMs = 6;
inline constexpr int64_t kBackgroundSliceMs = 10;

int FindAllMatches(EditorSession* session, int direction);
void FindAllStep(EditorSession* session);
void FinishFindAll(EditorSession* session);
// One match of a session into the results (an empty preview takes the line's text).
void AddSessionMatchResult(EditorSession* session, int64_t tabIndex, int64_t position, int64_t length,
                           const std::u16string& previewText, int refresh);
// The cancel command's hold on the task.
void CancelFindAll();
int IsFindAllActive();
// The matches found so far, kept or not (the finish compares it with what the list holds).
int64_t FindAllMatchesFound();

// The slices' clock in milliseconds (a steady clock; tests replace it).
int64_t SearchSteadyMs();
inline int64_t (*G_SearchStepClock)() = SearchSteadyMs;
inline int64_t SearchStepNow() { return G_SearchStepClock(); }
// Whether a step's slice is spent: `done` lines or matches of its `limit`, or kBackgroundSliceMs
// gone since `sliceStart`.
inline bool SearchSliceSpent(int64_t done, int64_t limit, int64_t sliceStart) {
  return done >= limit || SearchStepNow() - sliceStart >= kBackgroundSliceMs;
}
