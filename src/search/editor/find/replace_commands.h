// Replace, Replace All and Apply Replace: changing one occurrence of the find text, every
// occurrence in the find scope, or the occurrence a search result points at, through the
// document's own edits (so Undo works as for typing; a Replace All is one undo group per
// document). They refuse where an edit would not reach the document as shown (the edit guard,
// core/document/session/command_available.h, and the log-level filter).
//
// Replace replaces the first occurrence at or after the selection start (wrapping). When the
// selection is exactly what the last Replace wrote and nothing changed since, it starts at the
// selection end instead, so a replacement that holds the find text is not replaced again.
//
// Messages (status bar): "Replace: no matches.", "Replace: invalid regex.", "Replace: regex not
// available.", "Replace All: no matches.", "Replace All: search stopped: <reason>", "Replaced: N",
// "Apply: replaced one occurrence." and the refusals. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>

struct EditorSession;

int ExecuteReplace();
int ReplaceAllInDocument();
// The result selected in the search results list: its document is opened, the match checked
// ("Apply: the result no longer matches the document." when the text there is no longer a match)
// and replaced; the result leaves the list and later results of that document move with the
// text. A null session means the active one.
int ApplyReplaceToSelectedResult(EditorSession* session);

// The search results list's selection, which the results panel fills at start-up. An empty slot:
// there is no list (Apply Replace does nothing).
struct ResultListSlots {
  // The selected row of the list; -1 when none is selected.
  std::function<int64_t()> selectedRow;
};
inline ResultListSlots G_ResultListSlots;
