// Where the core puts a tab's caret and pane 0's view when it opens, restores or jumps in a text,
// and what it reads of them when it remembers a position. The caret and the panes' first lines
// and columns are the view's records (view/state), whose library fills this when it loads; an
// empty slot changes nothing and reads the start of the text. GUI thread only.
#pragma once

#include <cstdint>

struct EditorSession;

// A caret position and pane 0's view of it. In a placement, -1 leaves a field as it is (the caret's
// line and column go together).
struct CaretPlacement {
  int64_t caretLine = 0;
  int64_t caretColumn = 0;
  int64_t topLine = 0;      // pane 0's first displayed line
  int64_t firstColumn = 0;  // pane 0's first displayed column; placing it puts pane 1's at 0
};

// What a placement does to the selection and the caret's blink.
enum CaretPlaceFlag : int {
  kCaretPlaceOnly = 0,
  kCaretPlaceShown = 1,            // the caret is drawn now (its blink starts over)
  kCaretPlaceDropsSelection = 2,   // the stream selection is no longer shown (its ends stay)
  kCaretPlaceCollapsesSelection = 4,  // both ends of the stream selection at the caret, not shown
  // Pane 0's first line a third of the editor's visible rows above the caret's line (never before
  // the first line), from the view's own row count; the placement's topLine is not used.
  kCaretPlaceTopLineAThirdAbove = 8,
};

struct CaretSlots {
  CaretPlacement (*placement)(const EditorSession*) = nullptr;
  void (*place)(EditorSession*, const CaretPlacement&, int flags) = nullptr;
  // A mapped file's line index ended, whole or failed: a Document End the tab asked for meanwhile
  // is made (on the active tab, when whole) or dropped.
  void (*indexingEnded)(EditorSession*, bool whole) = nullptr;
  // The caret at the start of `line`; a line far past a mapped file's index is gone to when the
  // indexing thread gets there (view/carets/indexed_jump.h).
  void (*putCaretAtLineStart)(EditorSession*, int64_t line) = nullptr;
};
inline CaretSlots G_CaretSlots;

// Where the tab's caret and pane 0's view stand (the start of the text while the slot is empty).
inline CaretPlacement CaretPlacementOf(const EditorSession* session) {
  return G_CaretSlots.placement ? G_CaretSlots.placement(session) : CaretPlacement{};
}
// Places the tab's caret and pane 0's view (see CaretPlacement and CaretPlaceFlag).
inline void PlaceCaret(EditorSession* session, const CaretPlacement& placement, int flags) {
  if (G_CaretSlots.place) G_CaretSlots.place(session, placement, flags);
}
