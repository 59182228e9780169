// The Document End command on the active tab. In a mapped large file whose background index is
// not complete it waits for the index:
//
//   MoveCaretToDocumentEnd --(index incomplete)--> pending flag + "Indexing file... 0%"
//        ^                                                  |
//        |                      indexing thread ... 0x1000d (done)
//        +---- worker-event handler (active session only) <-+
//
// The worker-event handler is the core's: it asks through CaretSlots
// (core/document/session/caret_slots.h), which this library fills when it loads. GUI thread only.
#pragma once

// Moves the active tab's caret to the end of its text (extending the stream selection when asked).
void MoveCaretToDocumentEnd(bool extendSelection);
