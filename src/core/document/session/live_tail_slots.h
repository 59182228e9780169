// What the core asks and tells Live Tail about a tab. The live tail's state is the log tools'
// (logs/state), whose library fills these when it loads; an empty slot answers as a tab that is
// not followed (off, the whole file, nothing to stop). GUI thread only.
#pragma once

struct EditorSession;

struct LiveTailSlots {
  int (*following)(EditorSession*) = nullptr;         // Live Tail follows the tab's file
  // The rolling cap deleted the document's first lines: the tab holds only the end of its file.
  int (*holdsOnlyFileEnd)(EditorSession*) = nullptr;
  void (*heldWholeFile)(EditorSession*) = nullptr;    // ... no longer: the tab was written to its file
  // Live Tail off with its whole state cleared and its file watch closed; keepTrimmed keeps the
  // mark that the tab holds only the end of its file (switching off keeps it, a load clears it).
  void (*stop)(EditorSession*, int keepTrimmed) = nullptr;
  // The bytes of a split UTF-8 sequence carried to the next read are dropped (new text came in).
  void (*dropCarriedBytes)(EditorSession*) = nullptr;
};
inline LiveTailSlots G_LiveTailSlots;

inline int IsLiveTailOn(EditorSession* s) {
  return s && G_LiveTailSlots.following ? G_LiveTailSlots.following(s) : 0;
}
inline int HoldsOnlyFileEnd(EditorSession* s) {
  return s && G_LiveTailSlots.holdsOnlyFileEnd ? G_LiveTailSlots.holdsOnlyFileEnd(s) : 0;
}
inline void StopSessionLiveTail(EditorSession* s, int keepTrimmed) {
  if (s && G_LiveTailSlots.stop) G_LiveTailSlots.stop(s, keepTrimmed);
}
