// Filter-as-you-type: only the lines holding the find text are shown. The result of a run is the
// pair of 32-bit maps of the session's line filter (core/document/session/editor_session.h) that the
// view reads (view/rows/row_mappings.h).
//
// ApplyLineFilter is the driver every change of the find state, every edit and every tab switch
// calls. Below 12,000 lines, or for a session that is not the active tab's, it filters at once;
// from 12,000 lines on in the active tab it starts a background run of kind 6 that builds new
// maps in slices of 320 lines or 10 ms while the view keeps showing every line, and installs
// them in one step at the end, provided the document did not change meanwhile. A mapped large
// file is scanned on worker threads (search/editor/filter/mapped_line_scan.h); the step starts, polls and
// finishes them. Esc, switching the filter off, an edit or a new run cancels a run; a cancelled
// or failed run leaves the previous maps. One run (or inline filtering) has one budget of
// matching steps (core/text/regex/regex_budget.h); a match error ends it with "Filter: search stopped:
// <reason>" and no new maps. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

inline constexpr int64_t kLineFilterInlineLimit = 12000;
inline constexpr int64_t kLineFilterSliceLines = 320;

void SetFilterAsYouType(EditorSession* session, int on);
void ApplyLineFilter(EditorSession* session, int force);
int BeginAsyncLineFilter(EditorSession* session, const std::u16string& pattern, int64_t flags);
void AsyncLineFilterStep(EditorSession* session);
void FinishLineFilter(EditorSession* session);
void ClearLineFilter(EditorSession* session);
int EnsureLineFilterIndex(EditorSession* session, int64_t lineCount);
void FreeLineFilterIndex(EditorSession* session);
int AllocLineFilterTaskBuffers(int64_t lineCount);
void FreeLineFilterState(int keepTask);
// The cancel command's hold on the run; whether a run is set up (for a session, or any).
void CancelLineFilter();
int IsLineFilterRunning(const EditorSession* session);

// Tests shrink the allocation limit of the maps to reach the out-of-memory road.
inline int64_t G_LineFilterMaxLines = int64_t(1) << 31;
