// What follows a publication or a drop of a session's log index, and the index's small queries:
// the folded lines of the record folding, the menu and command states, and the refresh of the
// view when the level filter shows lines of the index.
//
// GUI thread; the folded lines are rebuilt under the session's index mutex.
#pragma once

#include <functional>

struct EditorSession;
struct LogLevelIndex;

// The view's part of a refresh after the index changed: the pending session results, the
// caret kept visible, the vertical scroll bars and a redraw. Filled at start-up.
struct LogIndexViewSlots {
  std::function<void(EditorSession*)> refreshActiveView;
};
inline LogIndexViewSlots G_LogIndexViewSlots;

// True when an index is published and holds a LevelMap or a non-empty level list.
bool HasLevelIndex(EditorSession* session);
// Frees what a record holds (its last reference is going away).
void FreeLevelIndex(LogLevelIndex* index);
// FoldedVisibleLines from the published record block and RecordExpandMap: every head line and
// every line of an expanded record, in line order (one entry and folding off without a block).
void RebuildFoldedLines(EditorSession* session);
// The steps after MergeLevelIndex published a record.
void AfterLevelIndexMerged(EditorSession* session);
// The same after the published record was dropped.
void AfterIndexDropped(EditorSession* session);
