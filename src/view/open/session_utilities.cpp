// Session utility operations; see session_utilities.h.
#include "view/open/session_utilities.h"

#include "core/buffer/undo/undo_history.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/text/encodings/text_encodings.h"
#include "core/work/background_op.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_slots.h"
#include "view/carets/word_motion.h"
#include "search/state/find_marks_state.h"

int ClearAllBookmarks(EditorSession* s) {
  if (!s) return 0;
  FindMarksOf(s).bookmarks.clear();
  AddSessionDirtyFlags(s, kDirtyContent | kDirtyRepaint);
  RefreshActiveEditor();
  return 1;
}

std::u16string GetSessionEncodingName(EditorSession* s) {
  // Without a session the id is 0, and the name is whatever NormalizeEncodingId makes of that.
  const int64_t id = s ? s->encoding.decodedEncoding : 0;
  return EncodingDisplayName(NormalizeEncodingId(TextEncodingId(id), 1));
}

int CancelAsyncOpen(EditorSession* s, int resetSession) {
  TabContext* tab = G_ActiveTab;
  // Taken before the reset below, and kept for the rest of the function: the document is touched
  // only if an open was really running in the active tab. Otherwise the token stays 0.
  const bool running = tab && tab->runningKind.load() == kOpAsyncOpen;
  const int64_t token = running ? tab->tokenCounter.load() : 0;
  if (G_ViewPendingSlots.resetAsyncOpenState) G_ViewPendingSlots.resetAsyncOpenState();
  if (s) s->source.opensUntitled = 0;  // the next open into this tab is an ordinary one
  if (running && s) {
    // The text read so far came in through ordinary inserts, so the history starts afresh to keep
    // them from being undone step by step.
    Document_Core::StartFreshHistory(s->text, 1);
    s->language.requestGeneration = 0;
  }
  EndBackgroundOp(running ? token : 0);
  if (running) Document_Core::ShowStatusText(u"");
  if (running && s) {
    if (resetSession) ResetSessionToNewDocument(s);
    else SetSessionModified(0, s);
    UpdateCommandStates();
  }
  return 0;
}

int IsAsciiDigitCode(int64_t code) { return code >= '0' && code <= '9' ? 1 : 0; }
// Any code from 128 up counts as part of an identifier. Negative codes are refused before the
// cast, which would turn -1 into 65535.
int IsSqlIdentCharCode(int64_t code) { return code >= 128 || (code >= 0 && IsIdentChar(char16_t(code))) ? 1 : 0; }
