// The Document End command on the active tab. In a mapped large file whose background index is
// not complete it waits for the index:
//
//   MoveCaretToDocumentEnd --(index incomplete)--> the caret record's pending flag
//        ^                                          + "Indexing file... N%"
//        |                      indexing thread ... 0x1000d (done)         |
//        +---- worker-event handler (active session only) <----------------+
//
// The worker-event handler is the core's: it tells the end of the index through CaretSlots
// (core/document/session/caret_slots.h), which this library fills when it loads; a failed index
// drops the pending move. GUI thread only.
#pragma once

// Moves the active tab's caret to the end of its text (extending the stream selection when asked).
void MoveCaretToDocumentEnd(bool extendSelection);
