// The editor panes' state of one tab: whether the view is split and which pane has the caret, the
// panes' first lines and first columns, the first line the last paint showed (a repaint that
// finds it changed paints every row), and the rows a page had at the tab's reset. The core opens,
// restores and remembers files at pane 0's first line and column through CaretSlots
// (core/document/session/caret_slots.h).
//
// The record belongs to the view; the session holds it among its features' records and everything
// reaches it through PaneStateOf. It sits low in the view, on the core alone, so that the engines
// that ask whether a tab is split (the record grids, scripting) reach it without the view's
// painters. GUI thread only, as the session.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/document/session/editor_session.h"
#include "core/document/session/session_feature_state.h"
#include "view/state/view_metrics.h"

struct SessionPaneState final : SessionFeatureState {
  int64_t splitMode = 0;                // 0 off, 1 vertical, 2 horizontal
  int64_t activePane = 0;               // 0 or 1
  int64_t TopLineValue = 0;             // first displayed line of pane 0
  int64_t topLinePane1 = 0;             // first displayed line of pane 1
  int64_t firstColumnPane0 = 0;         // first displayed column of each pane
  int64_t firstColumnPane1 = 0;
  int64_t topLineAtLastPaint = -1;
  int64_t rowsPerPage = std::max<int64_t>(1, G_VisibleRows);  // at the tab's reset
  // A jump to a line the mapped file's index has not reached, made once it has (see
  // view/carets/indexed_jump.h): the line (-1: none), the pane whose top it sets, whether the
  // caret goes there, and the top and caret line shown meanwhile (either moved since drops it).
  int64_t jumpLine = -1;
  int64_t jumpPane = 0;
  int64_t jumpMovesCaret = 0;
  int64_t jumpShownTop = -1;
  int64_t jumpShownCaret = -1;
  // Or a selection at text offsets past the index's reach (a search hit): [jumpFrom, jumpTo)
  // (jumpFrom -1: none), the caret at jumpTo or jumpFrom, made by jumpSelect once reached.
  int64_t jumpFrom = -1;
  int64_t jumpTo = -1;
  int jumpCaretAtEnd = 0;
  void (*jumpSelect)(EditorSession* session, int64_t from, int64_t to, int caretAtEnd) = nullptr;
};

// The name of the record's kind among the session's features' records.
inline constexpr char kPaneStateName[] = "view.panes";

// The tab's pane state, made with its default values with the session.
inline constexpr SessionFeatureAccessor<SessionPaneState, kPaneStateName> PaneStateOf{};

// 1 when the session's view is split in two panes.
int IsSplitViewActive(EditorSession* session);
// The characters one row of the active pane's text area holds (at least 1).
int64_t GetSessionTextColumns(EditorSession* session);
