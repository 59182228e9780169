// Shared pieces of the time-sliced searches; see search_session.h.
#include "search/search_session.h"

#include "core/buffer/buffer_find.h"
#include "core/document/editor_session.h"
#include "core/document/progress_status.h"
#include "core/work/background_op.h"
#include "view/view_calls.h"

// Gives the searches their options as bits, their session and a way to end a progress text.
// Without a session the options are 0; match case with regular expression gives 1 + 4 = 5.
int64_t SessionFindFlags(const EditorSession* s) {
  if (!s) return 0;
  return (s->find.matchCase ? Document_Core::kFindMatchCase : 0) |
         (s->find.wholeWord ? Document_Core::kFindWholeWord : 0) | (s->find.regex ? Document_Core::kFindRegex : 0);
}

// Null when no tab is active.
EditorSession* ActiveSearchSession() { return G_ActiveTab ? G_ActiveTab->activeSession : nullptr; }

void ClearTempStatusText() {
  G_StatusMessage.clear();
  UpdateStatusBar();
}
