// A paste too large to insert at once.
//
// Its line breaks are normalised to the document's and its lines found on a worker thread while
// the status line says "Pasting… N%" and Esc cancels; the text then goes into the document at the
// caret as one insert and one undo step, taken over by the text store without a copy. A canceled
// paste changes nothing. It runs as background operation kind 11 (core/work/background_op.h), so
// while it runs keys do nothing and Esc cancels it. The worker polls the operation's token and
// reports through worker events (core/document/background/worker_events.h): Event_PasteProgress (percent,
// at most every kPasteProgressMs), Event_PasteDone (the prepared text), Event_PasteCanceled.
// GUI thread, except the worker's body.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/buffer/clipboard_slot.h"
#include "core/document/background/worker_results.h"

struct EditorSession;
struct PasteResult;

// The running paste's job record (at most one runs): the status line's percent.
struct PasteProgress {           // kind 11: a paste too large to insert at once
  int64_t active = 0;
  int64_t token = 0;
  SessionRequestStamp stamp;     // the session the text goes into
  int64_t percent = 0;           // of the text prepared
};
inline PasteProgress G_PasteProgress;

// Pastes of at least this many units go to the worker; smaller ones are inserted at once. Tests
// lower it.
inline int64_t G_BackgroundPasteMinUnits = int64_t(1) << 20;
inline constexpr int64_t kPasteProgressMs = 50;
// Tests: runs on the worker before it looks at its token (empty: nothing).
inline std::function<void()> G_BackgroundPasteHold;

// Starts the paste of `text` (the clipboard's, read by the worker) at the session's caret, its
// breaks made CR LF when crlf, else LF. 1 when the worker runs; 0 when no thread could start.
int StartBackgroundPaste(EditorSession* session, const Document_Core::SharedText& text, bool crlf);
// The prepared paste's arrival: inserted unless the paste was canceled meanwhile.
void ApplyPastedText(EditorSession* session, PasteResult& result);
// The paste with this token ends without an insert ("Paste canceled.").
void EndPasteUnapplied(int64_t token);
// Takes the paste's worker events from the core's dispatch and gives the status line its text
// ("Pasting… N%"), at start-up.
void RegisterBackgroundPaste();
